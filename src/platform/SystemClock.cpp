/*
 * Clocks that count milliseconds from their own construction. SystemClock reads the monotonic
 * steady clock minus its starting reading. ScaledClock multiplies that elapsed time by a speed and
 * adds it to a chosen start date. ClockTimer divides intervals in clock time by the clock's speed
 * to arm a real Qt timer.
 */
#include "platform/Clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

namespace zelvane {

static std::int64_t steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

SystemClock::SystemClock()
    : m_origin(steadyMs())
{
}

std::int64_t SystemClock::nowMs() const
{
    return steadyMs() - m_origin;
}

QDateTime SystemClock::localNow() const
{
    return QDateTime::currentDateTime();
}

// A speed that is zero, negative, NaN or infinite falls back to 1.
ScaledClock::ScaledClock(double speed, QDateTime start)
    : m_speed(speed > 0 && std::isfinite(speed) ? speed : 1.0)
    , m_start(std::move(start))
{
}

std::int64_t ScaledClock::nowMs() const
{
    // Real elapsed time times the speed, truncated: at speed 4, 250 real ms read as 1000.
    return static_cast<std::int64_t>(static_cast<double>(m_real.nowMs()) * m_speed);
}

QDateTime ScaledClock::localNow() const
{
    return m_start.addMSecs(nowMs());
}

ClockTimer::ClockTimer(const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ClockTimer::timeout);
}

// Rounds up, so the timer never fires before the clock interval has passed: 1000 clock ms at speed
// 3 gives 333.3, so 334 real ms. Any positive interval waits at least 1 ms.
int ClockTimer::realMs(const Clock &clock, std::int64_t clockMs)
{
    if (clockMs <= 0)
        return 0;
    const double speed = clock.speed() > 0 ? clock.speed() : 1.0;
    const double real = std::ceil(static_cast<double>(clockMs) / speed);
    return static_cast<int>(std::clamp(real, 1.0, double(std::numeric_limits<int>::max())));
}

void ClockTimer::start(std::int64_t clockMs)
{
    m_intervalMs = std::max<std::int64_t>(0, clockMs);
    m_timer.start(realMs(m_clock, m_intervalMs));
}

} // namespace zelvane
