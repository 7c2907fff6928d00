#pragma once

#include <cstdint>
#include <optional>
#include <utility>

namespace zelvane {

// Whether a device that sends at its own pace keeps the rate the session was
// set to. Each reading's arrival is compared with where the set rate puts it;
// a device off the rate drifts away from that line. A reading that waited
// (a busy machine, a bunch of lines in one transfer) only arrives late, never
// early, so the drift is taken between the earliest arrivals at the start and
// at the end of a 20-second window, which a passing delay does not move.
class LineRateCheck
{
public:
    static constexpr std::int64_t kWindowMs = 20000;
    static constexpr std::int64_t kEdgeMs = 2000;
    // Arrivals further apart than this start a new window: the device paused.
    static constexpr std::int64_t kLongestWaitMs = 1000;
    static constexpr double kTolerance = 0.01;

    // Starts again from the next reading.
    void reset() { m_started = false; }
    // A reading arrived at `arrivedMs`, with `missedBefore` readings lost
    // just before it (-1: unknown). Gives the measured rate when a window
    // ends with it and the rate is more than 1 % away from `setRate`.
    std::optional<double> add(std::int64_t arrivedMs, std::int64_t missedBefore, double setRate);
    // The rate measured over the window that the last add() ended, once,
    // whatever its distance from the rate set.
    std::optional<double> takeWindowRate() { return std::exchange(m_windowRate, std::nullopt); }

private:
    struct Lowest
    {
        double offset = 0;
        std::int64_t index = 0;
        bool set = false;
    };

    bool m_started = false;
    std::int64_t m_firstMs = 0;
    std::int64_t m_lastMs = 0;
    std::int64_t m_index = 0; // readings since the first, the missed ones too
    Lowest m_head;
    Lowest m_tail;
    std::optional<double> m_windowRate;
};

} // namespace zelvane
