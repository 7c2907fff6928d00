#pragma once

#include <cstdint>

namespace zelvane {

// Whether a recording still gets readings: none for kSilenceMs while it is
// watched raises the alarm, the next reading ends it. Times are the
// session's clock in milliseconds; the owner calls check() as it steps, so
// the alarm needs no timer of its own and a sped-up or fake clock moves it.
class SilenceAlarm
{
public:
    static constexpr std::int64_t kSilenceMs = 10000;

    // Watching from `nowMs` on (a recording started or resumed): the silence
    // counts from then, as nothing could come before.
    void watch(std::int64_t nowMs);
    // Not recording, or paused: no alarm. True when one was on.
    bool stopWatching();
    bool watching() const { return m_watching; }
    // A reading came; true when it ends the alarm.
    bool reading(std::int64_t nowMs);
    // True when the alarm goes on now: kSilenceMs or more since the last
    // reading (or since watching began).
    bool check(std::int64_t nowMs);
    bool on() const { return m_on; }
    // The last reading's time, or when watching began if none came since.
    std::int64_t quietSinceMs() const { return m_lastMs; }

private:
    bool m_watching = false;
    bool m_on = false;
    std::int64_t m_lastMs = 0;
};

} // namespace zelvane
