#pragma once

#include "fakes/PtyPair.h"
#include "fakes/Ramp.h"

#include <atomic>
#include <thread>
#include <time.h>

namespace zelvane::test {

// A device streaming a counting ramp at `rate` lines a second on its own
// thread, paced on the monotonic clock as a board's timer would pace it.
struct RampDevice
{
    PtyPair pty;
    std::atomic<bool> running{true};
    std::atomic<long long> failedWrites{0};
    std::thread feeder;

    // Lines lostFrom .. lostFrom + lost - 1 never reach the port.
    RampDevice(double rate, bool numbered, long long lostFrom = 0, long long lost = 0)
    {
        feeder = std::thread([this, rate, numbered, lostFrom, lost] {
            timespec next{};
            clock_gettime(CLOCK_MONOTONIC, &next);
            const long long stepNs = static_cast<long long>(1e9 / rate);
            for (long long k = 0; running; ++k) {
                if ((k < lostFrom || k >= lostFrom + lost) && !pty.write(Ramp::line(k, numbered)))
                    ++failedWrites;
                pty.readSent(); // the tool's commands
                next.tv_nsec += stepNs;
                while (next.tv_nsec >= 1000000000) {
                    next.tv_nsec -= 1000000000;
                    ++next.tv_sec;
                }
                clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
            }
        });
    }
    ~RampDevice() { stop(); }
    void stop()
    {
        running = false;
        if (feeder.joinable())
            feeder.join();
    }
    // The cable pulled: the lines stop and the port goes.
    void unplug()
    {
        stop();
        pty.hangUp();
    }
};

} // namespace zelvane::test
