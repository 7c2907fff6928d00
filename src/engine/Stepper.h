#pragma once

#include "platform/Clock.h"

#include <QObject>

#include <cstdint>

namespace zelvane {

// How an activity runs on the window's thread without holding it: in steps.
// A step runs passes back to back until a pass says to wait, a slice of time
// is used up or a number of passes is reached, then arms the next step in
// clock time and gives the event loop its turn. The live session, playback,
// peak search, export and scheduler each own one. Every wait goes through
// the Clock, so on a clock that runs faster the steps come faster too.
//
// A step that opens a message box runs that box's event loop, which may
// deliver the next wake; enter() tells that step to return at once.
class Stepper : public QObject
{
    Q_OBJECT

public:
    // Passes that have fallen behind run back to back for at most this many
    // real milliseconds (measured on the clock at its speed) before the
    // event loop gets a turn.
    static constexpr std::int64_t kSliceMs = 8;
    // A paused activity looks at its state this often.
    static constexpr std::int64_t kPausePollMs = 10;

    // At most `maxPasses` passes in one slice whatever the clock says, and
    // no wait longer than `longestWakeMs` of clock time.
    Stepper(const Clock &clock, int maxPasses, std::int64_t longestWakeMs, QObject *parent = nullptr);

    // Arms the next step `clockMs` from now (0: at the next turn of the
    // event loop); an armed step is moved.
    void wakeIn(std::int64_t clockMs);
    void stop() { m_timer.stop(); }
    bool isArmed() const { return m_timer.isActive(); }
    // The wait armed, in clock milliseconds; -1 when none is.
    int pendingWakeMs() const { return isArmed() ? static_cast<int>(m_timer.intervalMs()) : -1; }

    // Held for the length of a step; false when a step is in progress already.
    class Scope
    {
    public:
        explicit Scope(bool &busy) : m_busy(busy), m_entered(!busy) { m_busy = true; }
        ~Scope()
        {
            if (m_entered)
                m_busy = false;
        }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;
        explicit operator bool() const { return m_entered; }

    private:
        bool &m_busy;
        bool m_entered;
    };
    [[nodiscard]] Scope enter() { return Scope(m_busy); }
    bool inStep() const { return m_busy; }

    // Runs `pass` (returning true for "another one now") until it returns
    // false or the slice or the pass limit ends it. True when the slice or
    // the limit ended it: more is due at once.
    template <class Pass>
    bool runSlice(Pass &&pass)
    {
        const std::int64_t start = m_clock.nowMs();
        const double slice = static_cast<double>(kSliceMs) * m_clock.speed();
        for (int passes = 1;; ++passes) {
            if (!pass())
                return false;
            if (static_cast<double>(m_clock.nowMs() - start) >= slice || passes >= m_maxPasses)
                return true;
        }
    }

Q_SIGNALS:
    void due();

private:
    const Clock &m_clock;
    ClockTimer m_timer;
    int m_maxPasses;
    std::int64_t m_longestWakeMs;
    bool m_busy = false;
};

// When a run begun at `startMs` ends by the duration box, in clock
// milliseconds. Any number may be typed into the box; a century is as good
// as forever, and a negative one ends the run at once.
std::int64_t durationEndMs(std::int64_t startMs, double minutes);

} // namespace zelvane
