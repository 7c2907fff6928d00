#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <cstdint>

namespace zelvane {

// Time as the loops see it: a monotonic millisecond counter for schedules and a
// local date and time for what is shown and stamped into files. A device read
// on a thread of its own reads nowMs() there too.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual std::int64_t nowMs() const = 0;
    virtual QDateTime localNow() const = 0;
    // How many of this clock's milliseconds pass in one real millisecond. A
    // wait in clock time lasts that much less in real time (ClockTimer), so
    // a clock that runs faster speeds the timers too.
    virtual double speed() const { return 1.0; }
};

class SystemClock : public Clock
{
public:
    SystemClock();
    std::int64_t nowMs() const override;
    QDateTime localNow() const override;

private:
    std::int64_t m_origin;
};

// The real clock run `speed` times faster from `start`: the command-line
// tool's tests see minutes of recording, or a day of schedule, in seconds.
class ScaledClock : public Clock
{
public:
    ScaledClock(double speed, QDateTime start);
    std::int64_t nowMs() const override;
    QDateTime localNow() const override;
    double speed() const override { return m_speed; }

private:
    SystemClock m_real;
    double m_speed;
    QDateTime m_start;
};

// A timer armed in clock milliseconds. It wakes after the real time that
// the clock's speed makes of the wait (at least 1 ms for any wait above 0,
// so a fast clock does not turn a wait into a busy loop).
class ClockTimer : public QObject
{
    Q_OBJECT

public:
    explicit ClockTimer(const Clock &clock, QObject *parent = nullptr);

    void setSingleShot(bool singleShot) { m_timer.setSingleShot(singleShot); }
    void start(std::int64_t clockMs);
    void stop() { m_timer.stop(); }
    bool isActive() const { return m_timer.isActive(); }
    // The wait last armed, in clock milliseconds.
    std::int64_t intervalMs() const { return m_intervalMs; }
    // The real milliseconds a wait of `clockMs` on `clock` lasts.
    static int realMs(const Clock &clock, std::int64_t clockMs);

Q_SIGNALS:
    void timeout();

private:
    const Clock &m_clock;
    QTimer m_timer;
    std::int64_t m_intervalMs = 0;
};

} // namespace zelvane
