#pragma once

#include "core/Channels.h"

#include <QDateTime>
#include <QMetaType>

#include <cstdint>

namespace zelvane {

// One reading as a live session took it, handed to everything that follows
// the session (chart, recording, outlets) once, in the order taken.
struct TakenReading
{
    Reading reading{};
    // The local time it was taken: read on the clock for a polled recorder,
    // its arrival for a device that paces itself.
    QDateTime taken;
    // Readings taken before it since the session started: 0 for the first.
    std::int64_t index = 0;
    // Readings the device's numbering says never came before it: 0 none,
    // -1 unknown (the numbering went back).
    std::int64_t missedBefore = 0;
};

} // namespace zelvane

Q_DECLARE_METATYPE(zelvane::TakenReading)
