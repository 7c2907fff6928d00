/*
 * Builds a Stepper around a single-shot ClockTimer whose timeout raises due(), and turns a typed
 * duration into an end time on the same clock. Wait lengths and pass counts are bounded here,
 * once.
 */
#include "engine/Stepper.h"

#include <algorithm>

namespace zelvane {

Stepper::Stepper(const Clock &clock, int maxPasses, std::int64_t longestWakeMs, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_timer(clock)
    , m_maxPasses(std::max(1, maxPasses))
    , m_longestWakeMs(longestWakeMs)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &ClockTimer::timeout, this, &Stepper::due);
}

void Stepper::wakeIn(std::int64_t clockMs)
{
    // A negative delay becomes "at the next turn"; anything longer than the limit is cut to the
    // limit.
    m_timer.start(std::clamp<std::int64_t>(clockMs, 0, m_longestWakeMs));
}

std::int64_t durationEndMs(std::int64_t startMs, double minutes)
{
    // The bound is 100 years of 366 days in minutes. For example, 1.5 minutes gives startMs +
    // 90000; anything below −1 becomes −60000, which is earlier than the start.
    const double ms = std::clamp(minutes, -1.0, 100.0 * 366 * 24 * 60) * 60.0 * 1000.0;
    return startMs + static_cast<std::int64_t>(ms);
}

} // namespace zelvane
