/*
 * Scans a ledger's entries in order for sudden changes of the light value and returns them as
 * steps. Only "env" entries with a numeric L value take part, and a deque of recent (time, lux)
 * pairs holds the values each new one is compared against.
 */
#include "engine/overview/LightSteps.h"

#include <QJsonObject>

#include <deque>

namespace zelvane {

std::vector<LightStep> LightStep::find(const LedgerContents &ledger)
{
    std::vector<LightStep> steps;
    std::deque<std::pair<qint64, double>> recent; // (UTC ms, lux)
    for (const LedgerEntry &e : ledger.entries) {
        if (e.event != QLatin1String("env"))
            continue;
        const QJsonValue value = e.fields.value(QStringLiteral("values")).toObject().value(QStringLiteral("L"));
        if (!value.isDouble())
            continue;
        const double lux = value.toDouble();
        const qint64 ms = e.time.toMSecsSinceEpoch();
        // The last value stays however old: a sensor slower than the window
        // is compared with the value before.
        while (recent.size() > 1 && recent.front().first < ms - kWindowMs)
            recent.pop_front();
        if (!recent.empty()) {
            const double before = recent.front().second;
            // With the 10 lx floor, a dark room going from 0 to 3 lx gives 13/10 = 1.3, no step,
            // while a lamp going from 2 to 60 lx gives 70/12 ≈ 5.8 ≥ 4, a step on.
            const double ratio = (lux + kFloorLux) / (before + kFloorLux);
            if (ratio >= kFactor || ratio <= 1.0 / kFactor) {
                steps.push_back({e.time, ratio > 1, before, lux});
                recent.clear();
            }
        }
        recent.emplace_back(ms, lux);
    }
    return steps;
}

} // namespace zelvane
