#pragma once

// A recorder on a pseudo-terminal for the benches: a socat pair, of which
// the recorder opens DEV (a link, as /dev/serial/by-id/ gives one) and the
// bench writes into FEED. Unplugging ends socat, so both ends of the pty
// go; plugging in again makes a new pty under the same links.
//
// feedRamp() writes line k of the counting ramp (fakes/Ramp.h) into FEED
// every 1/rate s, paced on the monotonic clock, on a thread of its own;
// benches that send something else run their own feeder on `feeder`.

#include "fakes/Ramp.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QThread>

#include <atomic>
#include <fcntl.h>
#include <memory>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace zelvane::bench {

struct PtyDevice
{
    QString dev;
    QString feed;
    std::unique_ptr<QProcess> socat;
    std::atomic<bool> running{true};
    std::atomic<bool> plugged{true};
    std::atomic<long long> sent{0}; // lines that reached the port
    std::atomic<long long> lost{0}; // lines written while unplugged
    std::atomic<long long> latestNs{0}; // the latest a line went out after its time
    std::thread feeder;

    // False when socat did not start or its links did not show within 5 s.
    bool plug()
    {
        socat = std::make_unique<QProcess>();
        socat->start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + dev,
                                               QStringLiteral("pty,raw,echo=0,link=") + feed});
        if (!socat->waitForStarted())
            return false;
        QElapsedTimer waited;
        waited.start();
        while (!(QFile::exists(dev) && QFile::exists(feed))) {
            if (waited.elapsed() > 5000)
                return false;
            QThread::msleep(10);
        }
        plugged = true;
        return true;
    }

    void unplug()
    {
        plugged = false;
        socat->terminate();
        socat->waitForFinished();
    }

    // Ends the feeder and the pty; no process or thread outlives the bench.
    void stop()
    {
        running = false;
        if (feeder.joinable())
            feeder.join();
        if (socat) {
            socat->terminate();
            socat->waitForFinished();
        }
    }
};

// The ramp's feeder: `sent` counts the lines that reached the port, `lost`
// those written while the device was unplugged.
inline void feedRamp(PtyDevice &d, double rate)
{
    int fd = -1;
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    const long long stepNs = static_cast<long long>(1e9 / rate);
    char drain[256];
    for (long long k = 0; d.running; ++k) {
        if (fd < 0 && d.plugged)
            fd = ::open(QFile::encodeName(d.feed).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        const QByteArray line = zelvane::test::Ramp::line(k, false);
        bool ok = fd >= 0 && d.plugged;
        if (ok) {
            while (::read(fd, drain, sizeof drain) > 0) {
            }
            ok = ::write(fd, line.constData(), static_cast<size_t>(line.size())) == line.size();
        }
        if (ok) {
            ++d.sent;
        } else {
            ++d.lost;
            if (fd >= 0 && !d.plugged) {
                ::close(fd);
                fd = -1;
            }
        }
        next.tv_nsec += stepNs;
        while (next.tv_nsec >= 1000000000) {
            next.tv_nsec -= 1000000000;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        // A machine too busy to wake the feeder holds the device up: a gap
        // the recorder did not make.
        timespec woke{};
        clock_gettime(CLOCK_MONOTONIC, &woke);
        const long long late = (woke.tv_sec - next.tv_sec) * 1000000000LL + (woke.tv_nsec - next.tv_nsec);
        if (late > d.latestNs)
            d.latestNs = late;
    }
    if (fd >= 0)
        ::close(fd);
}

inline void startRamp(PtyDevice &d, double rate)
{
    d.feeder = std::thread(feedRamp, std::ref(d), rate);
}

} // namespace zelvane::bench
