/*
 * Wraps another recorder and counts readings down. Both read paths forward to it, and once m_left
 * is zero the next request runs the armed callback one time. A negative count, the default, lets
 * every reading through.
 */
#include "engine/live/ReadingLimit.h"

#include <algorithm>
#include <utility>

namespace zelvane {

void ReadingLimit::arm(std::int64_t readings, std::function<void()> onLimit)
{
    m_left = readings;
    m_onLimit = std::move(onLimit);
}

void ReadingLimit::ReadData(SampleSlots &buffer)
{
    m_inner.ReadData(buffer);
    if (m_left == 0 && m_onLimit)
        std::exchange(m_onLimit, nullptr)();
    else if (m_left > 0)
        --m_left;
}

void ReadingLimit::takeReadings(std::vector<TimedReading> &out)
{
    if (m_left == 0 && m_onLimit) {
        std::exchange(m_onLimit, nullptr)();
        return;
    }
    const std::size_t before = out.size();
    m_inner.takeReadings(out);
    if (m_left < 0)
        return;
    // Trims the new part of the batch to what is left: 5 new readings with 3 left keeps 3 and
    // leaves 0.
    const auto taken = std::min<std::int64_t>(m_left, static_cast<std::int64_t>(out.size() - before));
    out.resize(before + static_cast<std::size_t>(taken));
    m_left -= taken;
}

} // namespace zelvane
