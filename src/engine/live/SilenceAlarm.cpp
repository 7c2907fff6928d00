/*
 * Latches an alarm once check() sees kSilenceMs of quiet since the last reading or watch().
 * reading() and stopWatching() clear the latch and report whether it was set.
 */
#include "engine/live/SilenceAlarm.h"

#include <utility>

namespace zelvane {

void SilenceAlarm::watch(std::int64_t nowMs)
{
    m_watching = true;
    m_on = false;
    m_lastMs = nowMs;
}

bool SilenceAlarm::stopWatching()
{
    m_watching = false;
    return std::exchange(m_on, false);
}

bool SilenceAlarm::reading(std::int64_t nowMs)
{
    m_lastMs = nowMs;
    return std::exchange(m_on, false);
}

bool SilenceAlarm::check(std::int64_t nowMs)
{
    if (!m_watching || m_on || nowMs - m_lastMs < kSilenceMs)
        return false;
    m_on = true;
    return true;
}

} // namespace zelvane
