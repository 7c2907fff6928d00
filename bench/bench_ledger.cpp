// What the ledger costs a recording at 100 readings a second, in CPU time.
//
// 1. The ledger's own work for H hours of recording, done back to back in
//    this process by the writer the session uses: every second an "env" line,
//    every record (5.12 s) a "record" line and a flush (written and synced),
//    every 20 s a "rate" line, as a device that sends its surroundings gives.
//    Its CPU time (user and system, getrusage) per hour of recording.
// 2. A real `zelvane-cli record` of S seconds from a device on a
//    pseudo-terminal (socat) sending 100 numbered lines a second and an "E"
//    line a second: its CPU time (from /proc) per hour of recording, ledger
//    included.
// Printed: both, and the ledger's share as the CPU the recording would need
// more with the ledger than without it: ledger / (recording - ledger).
//
//   build/bench/bench_ledger [--hours H] [--seconds S]
//
// H is 24 unless given, S 120.

#include "core/Ledger.h"
#include "engine/live/LedgerWriter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <thread>
#include <time.h>
#include <unistd.h>

using namespace zelvane;

namespace {

double cpuOfThisProcess()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double cpuOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// The ledger of `hours` of recording, written as fast as it goes; its CPU
// seconds, or -1.
double ledgerAlone(const QString &path, double hours)
{
    LedgerWriter writer;
    QString error;
    if (!writer.open(path, &error)) {
        std::fprintf(stderr, "bench_ledger: %s\n", qPrintable(error));
        return -1;
    }
    QDateTime t = QDateTime::currentDateTimeUtc();
    const double before = cpuOfThisProcess();
    const qint64 readings = qint64(hours * 3600 * 100);
    qint64 record = 2;
    for (qint64 k = 1; k <= readings; ++k) {
        if (k % 100 == 0) {
            t = t.addMSecs(1000);
            QJsonObject values{{QStringLiteral("T"), 21.5}, {QStringLiteral("H"), 55}, {QStringLiteral("L"), 830}};
            writer.add({t, QStringLiteral("env"), {{QStringLiteral("values"), values}}});
        }
        if (k % 2000 == 0)
            writer.add({t, QStringLiteral("rate"),
                        {{QStringLiteral("lines_per_s"), 100.0}, {QStringLiteral("drift_ppm"), 0}}});
        if (k % 512 == 0) {
            writer.add({t, QStringLiteral("record"), {{QStringLiteral("record"), record++}, {QStringLiteral("skipped"), 0}}});
            if (!writer.flush(&error)) {
                std::fprintf(stderr, "bench_ledger: %s\n", qPrintable(error));
                return -1;
            }
        }
    }
    writer.close(&error);
    return cpuOfThisProcess() - before;
}

std::atomic<bool> g_running{true};

void feed(const QString &feedPath)
{
    const int fd = ::open(QFile::encodeName(feedPath).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return;
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    char drain[256];
    for (long long k = 0; g_running; ++k) {
        while (::read(fd, drain, sizeof drain) > 0) {
        }
        QByteArray line = QByteArray::number(k) + ':' + QByteArray::number(100 + k % 800) + ",512\n";
        if (k % 100 == 0)
            line += "E T=21.5 H=55 L=830\n";
        [[maybe_unused]] const ssize_t w = ::write(fd, line.constData(), size_t(line.size()));
        next.tv_nsec += 10000000;
        while (next.tv_nsec >= 1000000000) {
            next.tv_nsec -= 1000000000;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
    ::close(fd);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    double hours = 24;
    double seconds = 120;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--hours") && i + 1 < args.size())
            hours = args[++i].toDouble();
        else if (args[i] == QLatin1String("--seconds") && i + 1 < args.size())
            seconds = args[++i].toDouble();
        else {
            std::fprintf(stderr, "usage: bench_ledger [--hours H] [--seconds S]\n");
            return 2;
        }
    }
    const QString cli = QStringLiteral(ZELVANE_CLI);
    if (!QFileInfo(cli).isExecutable()) {
        std::fprintf(stderr, "bench_ledger: build %s first\n", ZELVANE_CLI);
        return 1;
    }
    QTemporaryDir dir;
    const double ledgerCpu = ledgerAlone(dir.filePath(QStringLiteral("solo.ledger")), hours);
    if (ledgerCpu < 0)
        return 1;

    const QString dev = dir.filePath(QStringLiteral("dev"));
    const QString feedPath = dir.filePath(QStringLiteral("feed"));
    QProcess socat;
    socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + dev,
                                          QStringLiteral("pty,raw,echo=0,link=") + feedPath});
    QElapsedTimer waited;
    waited.start();
    while (!(QFile::exists(dev) && QFile::exists(feedPath)) && waited.elapsed() < 5000)
        QThread::msleep(10);
    if (!QFile::exists(feedPath)) {
        std::fprintf(stderr, "bench_ledger: socat did not start (bash scripts/setup.sh installs it)\n");
        return 1;
    }
    std::thread feeder(feed, feedPath);
    QProcess tool;
    tool.start(cli, {QStringLiteral("record"), QStringLiteral("--seconds"), QString::number(seconds),
                     QStringLiteral("--out"), dir.filePath(QStringLiteral("prova.txt")), QStringLiteral("--recorder"),
                     QStringLiteral("serial:") + dev});
    tool.waitForStarted();
    const qint64 pid = tool.processId();
    // Read just before it ends, while /proc still has it.
    double recordCpu = -1;
    QElapsedTimer ran;
    ran.start();
    while (!tool.waitForFinished(50)) {
        const double cpu = cpuOf(pid);
        if (cpu >= 0)
            recordCpu = cpu;
    }
    const double ranS = double(ran.elapsed()) / 1000.0;
    g_running = false;
    feeder.join();
    socat.terminate();
    socat.waitForFinished();
    if (tool.exitCode() != 0) {
        std::fprintf(stderr, "bench_ledger: record failed: %s\n", tool.readAllStandardError().constData());
        return 1;
    }
    const double ledgerPerHour = ledgerCpu / hours;
    const double recordPerHour = recordCpu / (ranS / 3600.0);
    std::printf("ledger_alone: %g h of recording in %.3f s CPU: %.3f s per hour\n", hours, ledgerCpu, ledgerPerHour);
    std::printf("record: %.1f s at 100 lines/s in %.2f s CPU: %.1f s per hour (ledger included)\n", ranS, recordCpu,
                recordPerHour);
    std::printf("ledger_extra_cpu: %.2f %%\n", ledgerPerHour / (recordPerHour - ledgerPerHour) * 100.0);
    return 0;
}
