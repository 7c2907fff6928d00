// Eight recorders on pseudo-terminals into one `zelvane-cli record` run,
// with both cores kept busy: does every recording hold every line of its
// own device exactly once, and does pulling one cable cost the others
// anything?
//
// Each device is a socat pair (PtyDevice.h): the recorder opens DEV (a link,
// as /dev/serial/by-id/ gives one), a thread of this bench writes line k of
// a counting ramp into FEED every 1/rate s, paced on the monotonic clock.
// A third of the way in, the last device is unplugged (its socat ends, so
// both ends of its pty go) for 10 s and plugged back in under the same link
// on a new pty. When the time is up the tool is stopped with SIGTERM and
// every recording is read back. Printed per recorder: the lines sent, the
// readings recorded, duplicates, jumps and the lines they left out; then how
// long the unplugged one took to record again and the tool's CPU time as a
// share of one core.
//
//   build/bench/bench_multi [--seconds S] [--recorders N] [--rate R] [--no-load] [--no-unplug]
//
// S is 600 unless given, N 8, R 100.

#include "PtyBench.h"
#include "fakes/Ramp.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <memory>
#include <signal.h>
#include <unistd.h>
#include <vector>

using namespace zelvane;
using namespace zelvane::test;
using zelvane::bench::PtyDevice;

namespace {

double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    zelvane::bench::PtyBench bench;
    if (!bench.parse(app.arguments(), "bench_multi"))
        return 2;
    const double seconds = bench.seconds;
    const int count = bench.count;
    const double rate = bench.rate;
    const bool load = bench.load;
    const bool unplugOne = bench.unplugOne;

    if (!QFileInfo(QStringLiteral(ZELVANE_CLI)).isExecutable()) {
        std::fprintf(stderr, "bench_multi: build %s first\n", ZELVANE_CLI);
        return 1;
    }
    QTemporaryDir dir;
    // Whatever happens, no device, feeder or spinner outlives the bench.
    const auto cleanUp = [&bench] { bench.cleanUp(); };
    const auto &devices = bench.devices;
    if (!bench.plugAll(dir.path(), "bench_multi"))
        return 1;
    QStringList toolArgs{QStringLiteral("record"), QStringLiteral("--seconds"), QStringLiteral("1e9"),
                         QStringLiteral("--rate"), QString::number(rate), QStringLiteral("--out"),
                         dir.filePath(QStringLiteral("rampa.txt"))};
    for (int i = 0; i < count; ++i)
        toolArgs << QStringLiteral("--recorder") << QStringLiteral("P%1=serial:%2").arg(i + 1).arg(devices[i]->dev);
    bench.startRamps();
    bench.spin();

    QProcess tool;
    tool.start(QStringLiteral(ZELVANE_CLI), toolArgs);
    if (!tool.waitForStarted()) {
        std::fprintf(stderr, "bench_multi: %s did not start\n", ZELVANE_CLI);
        cleanUp();
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    QByteArray err;
    PtyDevice &last = *devices.back();
    const QByteArray backLine = QStringLiteral("P%1: warning: the recorder on").arg(count).toUtf8();
    qint64 unpluggedAt = -1;
    qint64 pluggedAt = -1;
    qint64 backAt = -1;
    const qint64 endMs = static_cast<qint64>(seconds * 1000);
    while (clock.elapsed() < endMs && tool.state() == QProcess::Running) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
        err += tool.readAllStandardError();
        if (unplugOne && unpluggedAt < 0 && clock.elapsed() >= endMs / 3) {
            last.unplug();
            unpluggedAt = clock.elapsed();
        }
        if (unpluggedAt >= 0 && pluggedAt < 0 && clock.elapsed() >= unpluggedAt + 10000) {
            last.plug();
            pluggedAt = clock.elapsed();
        }
        if (pluggedAt >= 0 && backAt < 0 && err.contains(backLine + ' ' + QFile::encodeName(last.dev) + " responds again"))
            backAt = clock.elapsed();
    }
    const double cpu = cpuSeconds(tool.processId());
    const double ran = static_cast<double>(clock.elapsed()) / 1000.0;
    ::kill(static_cast<pid_t>(tool.processId()), SIGTERM);
    tool.waitForFinished(30000);
    err += tool.readAllStandardError();
    cleanUp();

    const QStringList paths = QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    std::printf("recorders: %d at %g lines/s for %.1f s%s\n", count, rate, ran, load ? ", both cores kept busy" : "");
    std::printf("exit_status: %d\n", tool.exitCode());
    // The lines sent before the tool opened a port, and those of the record
    // still being filled at the end, are in no recording: first and last
    // are the ramp's line numbers (modulo 63001) that the recording holds.
    std::printf("recorder\tlines_sent\treadings\tfirst\tlast\tduplicates\tjumps\tmissing\tstrangers\n");
    bool othersWhole = true;
    for (int i = 0; i < count; ++i) {
        RampCheck ramp;
        if (i >= paths.size() || !ramp.addRecording(paths[i])) {
            std::printf("P%d\tno recording\n", i + 1);
            othersWhole = false;
            continue;
        }
        std::printf("P%d\t%lld\t%lld\t%lld\t%lld\t%lld\t%lld\t%lld\t%lld\n", i + 1, devices[i]->sent.load(),
                    ramp.readings, ramp.first, ramp.last, ramp.duplicates, ramp.jumps, ramp.missing, ramp.strangers);
        if (i < count - 1 || !unplugOne)
            othersWhole = othersWhole && ramp.clean() && ramp.missing == 0;
    }
    std::printf("%s: %s\n", unplugOne ? "others_whole" : "all_whole", othersWhole ? "yes" : "no");
    if (unplugOne)
        std::printf("unplugged_for_s: %.1f\nrecords_again_after_s: %s\n",
                    static_cast<double>(pluggedAt - unpluggedAt) / 1000.0,
                    backAt < 0 ? "never" : qPrintable(QString::number(static_cast<double>(backAt - pluggedAt) / 1000.0, 'f', 2)));
    std::printf("tool_cpu_share_of_one_core: %.1f %%\n", cpu / ran * 100.0);
    if (tool.exitCode() != 0)
        std::printf("tool_stderr:\n%s", err.constData());
    return 0;
}
