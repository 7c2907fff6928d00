#pragma once

#include "platform/Clock.h"

namespace zelvane::test {

// A clock that moves only when the test says so.
class FakeClock : public Clock
{
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 12, 11), QTime(10, 15, 30)))
        : m_start(start)
    {
    }
    std::int64_t nowMs() const override { return m_ms; }
    QDateTime localNow() const override { return m_start.addMSecs(m_ms); }
    void advance(std::int64_t ms) { m_ms += ms; }
    void setMs(std::int64_t ms) { m_ms = ms; }

private:
    QDateTime m_start;
    std::int64_t m_ms = 1000;
};

} // namespace zelvane::test
