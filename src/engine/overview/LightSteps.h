#pragma once

#include "core/Ledger.h"

#include <QDateTime>

#include <vector>

namespace zelvane {

// A lamp switched on or off beside the plant, found in the light values
// ("L", lux) of a recording's ledger. A step is a change by a factor of
// kFactor or more within kWindowMs: each value is compared with the earliest
// one of the kWindowMs before it (or the one before, for a sensor slower
// than that), so a lamp that takes a few seconds to come
// up is one step, not none. kFloorLux is added to both sides, so that the
// flicker of a dark room (0 to 3 lx) is no step and a lamp in the dark is.
// After a step the comparison starts again from the new level: one switch,
// one step.
struct LightStep
{
    static constexpr double kFactor = 4.0;
    static constexpr qint64 kWindowMs = 3000;
    static constexpr double kFloorLux = 10.0;

    QDateTime time; // UTC, of the first value at the new level
    bool on = false;
    double fromLux = 0.0;
    double toLux = 0.0;

    static std::vector<LightStep> find(const LedgerContents &ledger);
};

} // namespace zelvane
