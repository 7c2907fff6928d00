#pragma once

#include "platform/Clock.h"

#include <atomic>

namespace zelvane::test {

// A clock that moves only when the test says so. A serial device's thread
// reads it while the test moves it.
class FakeClock : public Clock
{
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 12, 11), QTime(10, 15, 30)))
        : m_start(start)
    {
    }
    FakeClock(const FakeClock &other) : m_start(other.m_start), m_ms(other.m_ms.load()) {}
    FakeClock &operator=(const FakeClock &other)
    {
        m_start = other.m_start;
        m_ms = other.m_ms.load();
        return *this;
    }
    std::int64_t nowMs() const override { return m_ms; }
    QDateTime localNow() const override { return m_start.addMSecs(m_ms); }
    void advance(std::int64_t ms) { m_ms += ms; }
    void setMs(std::int64_t ms) { m_ms = ms; }

private:
    QDateTime m_start;
    std::atomic<std::int64_t> m_ms{1000};
};

} // namespace zelvane::test
