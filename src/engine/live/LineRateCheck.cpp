/*
 * Each reading's offset is its real elapsed time minus the time the set rate expects for its
 * index. The lowest offset in the first 2 s and in the last 2 s of a 20-s window are kept, and the
 * slope between them gives the device's true period.
 */
#include "engine/live/LineRateCheck.h"

#include <cmath>

namespace zelvane {

std::optional<double> LineRateCheck::add(std::int64_t arrivedMs, std::int64_t missedBefore, double setRate)
{
    if (!(setRate > 0) || !std::isfinite(setRate))
        return std::nullopt;
    // An unknown loss (negative count) or a gap over 1000 ms restarts the window from this
    // reading.
    if (m_started && (missedBefore < 0 || arrivedMs - m_lastMs > kLongestWaitMs))
        m_started = false;
    if (!m_started) {
        m_started = true;
        m_firstMs = m_lastMs = arrivedMs;
        m_index = 0;
        m_head = {0.0, 0, true};
        m_tail = {};
        return std::nullopt;
    }
    // Lost readings still count, so a loss does not shift where later readings are expected.
    m_index += 1 + (missedBefore > 0 ? missedBefore : 0);
    m_lastMs = arrivedMs;
    const std::int64_t since = arrivedMs - m_firstMs;
    const double offset = double(since) - double(m_index) * 1000.0 / setRate;
    Lowest &edge = since < kEdgeMs ? m_head : m_tail;
    // Readings between 2 s and 18 s touch neither edge.
    if (since < kEdgeMs || since >= kWindowMs - kEdgeMs) {
        if (!edge.set || offset < edge.offset)
            edge = {offset, m_index, true};
    }
    if (since < kWindowMs || !m_tail.set || m_tail.index == m_head.index)
        return std::nullopt;
    // Between the two, each reading took this many milliseconds.
    const double periodMs =
        (m_tail.offset - m_head.offset) / double(m_tail.index - m_head.index) + 1000.0 / setRate;
    // The window ends here, and the next reading starts a new one.
    m_started = false;
    if (!(periodMs > 0))
        return std::nullopt;
    const double measured = 1000.0 / periodMs;
    m_windowRate = measured;
    // At 100 per second, with a head at offset 0 (index 0) and a tail at offset 200 (index 2000):
    // 200 / 2000 + 10 = 10.1 ms, about 99.01 per second. That is under 1 % away, so nothing is
    // returned, but the rate is kept for takeWindowRate().
    if (std::abs(measured - setRate) <= kTolerance * setRate)
        return std::nullopt;
    return measured;
}

} // namespace zelvane
