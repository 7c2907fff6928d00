#pragma once

#include <QDateTime>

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

} // namespace zelvane
