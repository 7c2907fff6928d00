// The MQTT publisher's figures, against Debian's mosquitto on a free
// loopback port. Prints:
//  - bytes a second per recorder on the wire (topics, payloads and MQTT
//    framing; the broker's acknowledgements not counted), with 100 readings a
//    second flowing through a publisher that follows the real clock;
//  - the CPU time 8 recorders' publishers cost, as a share of one core: the
//    same run once with and once without publishers, the difference over the
//    wall time;
//  - a 600-second recording's summaries with the way to the broker cut for
//    300 of them (summaries handed over directly, so it runs in seconds):
//    how many arrived, how many once, in order, with their own times.
//
//   bench_fleet [seconds of the real-time run]   (default 20)

#include "fleet/BrokerProcess.h"
#include "fleet/TcpProxy.h"
#include "fleet/TestSubscriber.h"

#include "fleet/FleetPublisher.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

using namespace zelvane;
using namespace zelvane::fleet;

namespace {
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Runs the event loop for `ms` without spinning.
void sleepInLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Fixed header, topic length, packet id and (MQTT 5) property length of a QoS 1 PUBLISH.
constexpr int kFramingBytes = 2 + 2 + 2 + 1;

FleetPublisher::Setup setupFor(const QString &recorder, int port, const QString &queue)
{
    FleetPublisher::Setup s;
    s.settings.enabled = true;
    s.settings.retryMinMs = 100;
    s.settings.retryMaxMs = 400;
    s.settings.queueFolder = queue;
    s.address.host = QStringLiteral("127.0.0.1");
    s.address.port = port;
    s.machine = QStringLiteral("banco");
    s.recorder = recorder;
    s.version = QStringLiteral("bench");
    return s;
}

// Runs `seconds` of 100 readings a second into `count` publishers (none: the
// feeding loop alone). Returns CPU seconds used; fills the bytes per recorder.
double run(int count, int port, int seconds, const QString &queue, double *bytesPerSecond)
{
    SystemClock clock;
    std::vector<std::unique_ptr<FleetPublisher>> publishers;
    for (int i = 0; i < count; ++i) {
        auto p = std::make_unique<FleetPublisher>(setupFor(QStringLiteral("r%1").arg(i), port, queue), clock);
        QString error;
        if (!p->start(&error)) {
            std::fprintf(stderr, "bench_fleet: %s\n", qPrintable(error));
            return -1;
        }
        p->setRecordingFile(QStringLiteral("/srv/banco/prova_13-12-2026@%1.txt").arg(i));
        p->setRunning(true);
        publishers.push_back(std::move(p));
    }
    QElapsedTimer wall;
    // Waits out the connection, so the figures are of publishing.
    sleepInLoop(1000);
    std::vector<std::int64_t> bytesBefore;
    for (const auto &p : publishers)
        bytesBefore.push_back(p->link()->bytesSent() + p->link()->delivered() * kFramingBytes);
    const double cpu0 = cpuSeconds();
    wall.restart();
    std::int64_t taken = 0;
    QTimer feed;
    feed.setTimerType(Qt::PreciseTimer);
    QObject::connect(&feed, &QTimer::timeout, [&] {
        const std::int64_t due = wall.elapsed() / 10;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (; taken < due; ++taken) {
            const int v = int(128 + 100 * std::sin(double(taken) / 50));
            for (const auto &p : publishers)
                p->reading(v, 255 - v, now, 0);
        }
    });
    feed.start(10);
    sleepInLoop(seconds * 1000);
    feed.stop();
    const double cpu = cpuSeconds() - cpu0;
    double bytes = 0;
    for (std::size_t i = 0; i < publishers.size(); ++i)
        bytes += double(publishers[i]->link()->bytesSent() + publishers[i]->link()->delivered() * kFramingBytes
                        - bytesBefore[i]);
    if (bytesPerSecond)
        *bytesPerSecond = publishers.empty() ? 0 : bytes / double(publishers.size()) / (wall.elapsed() / 1000.0);
    for (auto &p : publishers)
        p->stop(2000);
    return cpu / (wall.elapsed() / 1000.0);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(2, atoi(argv[1])) : 20;
    test::BrokerProcess broker;
    if (!broker.setUp()) {
        std::fprintf(stderr, "bench_fleet: mosquitto did not start (bash scripts/setup.sh installs it)\n");
        return 1;
    }
    QTemporaryDir dir;

    double perRecorder = 0;
    const double base = run(0, broker.port, seconds, dir.filePath("q"), nullptr);
    const double eight = run(8, broker.port, seconds, dir.filePath("q"), &perRecorder);
    std::printf("wire_bytes_per_second_per_recorder\t%.0f\t(limit 1000)\n", perRecorder);
    std::printf("cpu_share_of_a_core_8_recorders\t%.3f %%\t(feeding alone %.3f %%, with publishers %.3f %%; limit 1 %%)\n",
                (eight - base) * 100, base * 100, eight * 100);

    // Ten minutes of summaries, the way to the broker cut for the middle five.
    test::TcpProxy proxy(broker.port);
    proxy.open();
    test::TestSubscriber sub(QStringLiteral("bench-outage"), broker.port, QStringLiteral("zelvane/banco/outage/#"));
    QElapsedTimer t;
    t.start();
    while (!sub.subscribed() && t.elapsed() < 5000)
        QTest::qWait(20);
    SystemClock clock;
    FleetPublisher p(setupFor(QStringLiteral("outage"), proxy.port, dir.filePath("q")), clock);
    QString error;
    if (!p.start(&error)) {
        std::fprintf(stderr, "bench_fleet: %s\n", qPrintable(error));
        return 1;
    }
    const QDateTime start(QDate(2026, 12, 13), QTime(6, 0), Qt::UTC);
    const auto wait = [&](auto done, int ms) {
        QElapsedTimer w;
        w.start();
        while (!done() && w.elapsed() < ms)
            QTest::qWait(20);
    };
    wait([&] { return p.linkState() == LinkState::Connected; }, 5000);
    for (int i = 0; i < 600; ++i) {
        if (i == 150) {
            wait([&] { return p.link()->pending() == 0; }, 10000);
            proxy.cut();
        }
        if (i == 450)
            proxy.restore();
        SecondSummary s;
        s.second = start.addSecs(i);
        s.count = 100;
        p.publishSummary(s);
    }
    wait([&] { return sub.messages("/summary").size() >= 600; }, 30000);
    const QList<test::Received> got = sub.messages("/summary");
    int inOrder = 0;
    for (int i = 0; i < got.size(); ++i) {
        if (i < 600 && got[i].json().value("time").toString() == start.addSecs(i).toString(Qt::ISODate))
            ++inOrder;
    }
    std::printf("outage_summaries_arrived\t%lld\t(of 600)\n", static_cast<long long>(got.size()));
    std::printf("outage_summaries_once_in_order_with_own_time\t%d\t(of 600)\n", inOrder);
    p.stop(2000);
    return 0;
}
