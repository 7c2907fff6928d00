#include "platform/Clock.h"

#include <chrono>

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

} // namespace zelvane
