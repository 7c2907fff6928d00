// A device on a pseudo-terminal with faults put in on purpose, recorded by
// `zelvane-cli record`: does `zelvane-cli check` report every fault at its
// place, with nothing missed and nothing made up, and does it measure the
// device's drift? And does `zelvane-cli events` find the lamp switched beside
// the plant?
//
// The device (a socat pair, a thread of this bench writing into FEED) sends
// numbered lines "k:a,b" at 0.5 % above the rate set, paced on the monotonic
// clock, and once a second "E T=21.5 H=55 L=x", x 20 lx with the lamp off and
// 830 lx with it on. It starts when the tool first writes to it. Over the run
// of M minutes, at fixed shares of it:
//   0.10 skipped numbers: 37 lines lost on the way (their time goes by)
//   0.20 garbage: five lines that are not readings
//   0.30 silence: nothing sent for 3 s (the numbers go on from where they were)
//   0.40 unplug: the device's pty is gone for 10 s (the numbers run on)
//   0.60 Pause: SIGUSR1 to the tool, and again 5 s later
//   0.70 SIGSTOP of the tool for 3 s, then SIGCONT
//   the lamp is switched every M / 2 minutes, from M / 4 on.
// Afterwards `check` and `events` are run on the recording. Printed: each
// fault with the entries of `check` that fall in its window (from its start
// less 1 s to its end plus a record's time and 1 s, as skipped lines are told
// with the record they came in) and their offsets, the entries in no window
// (false), the faults with none (missed), the drift measured against the
// 5000 ppm the device ran at, and each lamp switch with the light step found
// for it and the offset.
//
//   build/bench/bench_faults [--minutes M] [--rate R] [--keep]
//
// M is 20 unless given (at least 2), R 100; --keep leaves the recording and
// its ledger where the first line says.

#include "PtyDevice.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <signal.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

qint64 nowUtcMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// The pty pair with the faults this bench puts in; its feeder is feed() below.
struct Device : zelvane::bench::PtyDevice
{
    std::atomic<bool> started{false}; // the tool has written to it
    std::atomic<int> skip{0};         // lines lost on the way: their numbers go by unsent
    std::atomic<int> garbage{0};      // lines to send that are no readings
    std::atomic<bool> silent{false};
    std::atomic<bool> lampOn{false};
};

void feed(Device &d, double linesPerSecond)
{
    int fd = -1;
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    const double stepNs = 1e9 / linesPerSecond;
    double owedNs = 0;
    char drain[256];
    long long k = 0;
    long long tick = 0;
    const long long perSecond = std::llround(linesPerSecond);
    while (d.running) {
        if (fd < 0 && d.plugged)
            fd = ::open(QFile::encodeName(d.feed).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd >= 0) {
            ssize_t n;
            while ((n = ::read(fd, drain, sizeof drain)) > 0)
                d.started = true;
        }
        if (fd >= 0 && !d.plugged) {
            ::close(fd);
            fd = -1;
        }
        if (d.started) {
            QByteArray out;
            // A lost line took its time on the device like any other.
            const bool lost = !d.silent && d.skip > 0;
            if (lost)
                --d.skip;
            if (!d.silent && !lost) {
                for (int g = d.garbage.exchange(0); g > 0; --g)
                    out += g % 2 ? QByteArray("#banner? 512;730\n") : QByteArray("512,,730\n");
                out += QByteArray::number(k) + ':' + QByteArray::number(100 + k % 800) + ','
                       + QByteArray::number(900 - k % 800) + '\n';
                if (tick % perSecond == 0)
                    out += d.lampOn ? QByteArray("E T=21.5 H=55 L=830\n") : QByteArray("E T=21.5 H=55 L=20\n");
                ++tick;
            }
            // A silent device counts on; an unplugged one too, as a board
            // with power of its own does.
            if (!d.silent)
                ++k;
            if (fd >= 0 && d.plugged && !out.isEmpty())
                [[maybe_unused]] const ssize_t w = ::write(fd, out.constData(), size_t(out.size()));
        }
        owedNs += stepNs;
        const long long whole = static_cast<long long>(owedNs);
        owedNs -= double(whole);
        next.tv_nsec += whole;
        while (next.tv_nsec >= 1000000000) {
            next.tv_nsec -= 1000000000;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
    if (fd >= 0)
        ::close(fd);
}

struct Fault
{
    QString name;
    QString expected; // the entries that name it
    qint64 fromMs = 0; // UTC
    qint64 toMs = 0;
    QStringList found;
};

struct Entry
{
    qint64 ms;
    QString text;
    bool placed = false;
};

QString run(const QString &program, const QStringList &args, int *code = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(600000);
    if (code)
        *code = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    double minutes = 20;
    double rate = 100;
    bool keep = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--minutes") && i + 1 < args.size())
            minutes = args[++i].toDouble();
        else if (args[i] == QLatin1String("--rate") && i + 1 < args.size())
            rate = args[++i].toDouble();
        else if (args[i] == QLatin1String("--keep"))
            keep = true;
        else {
            std::fprintf(stderr, "usage: bench_faults [--minutes M] [--rate R] [--keep]\n");
            return 2;
        }
    }
    if (minutes < 2) {
        std::fprintf(stderr, "bench_faults: the faults need --minutes 2 or more\n");
        return 2;
    }
    const QString cli = QStringLiteral(ZELVANE_CLI);
    if (!QFileInfo(cli).isExecutable()) {
        std::fprintf(stderr, "bench_faults: build %s first\n", ZELVANE_CLI);
        return 1;
    }
    QTemporaryDir dir;
    dir.setAutoRemove(!keep);
    Device device;
    device.dev = dir.filePath(QStringLiteral("by-id-pianta"));
    device.feed = dir.filePath(QStringLiteral("feed"));
    if (!device.plug()) {
        std::fprintf(stderr, "bench_faults: socat did not start (bash scripts/setup.sh installs it)\n");
        return 1;
    }
    constexpr double kFast = 1.005;
    device.feeder = std::thread(feed, std::ref(device), rate * kFast);

    QProcess tool;
    tool.start(cli, {QStringLiteral("record"), QStringLiteral("--seconds"), QStringLiteral("1e9"),
                     QStringLiteral("--rate"), QString::number(rate), QStringLiteral("--out"),
                     dir.filePath(QStringLiteral("guasti.txt")), QStringLiteral("--recorder"),
                     QStringLiteral("serial:") + device.dev});
    const auto cleanUp = [&] { device.stop(); };
    if (!tool.waitForStarted()) {
        std::fprintf(stderr, "bench_faults: %s did not start\n", ZELVANE_CLI);
        cleanUp();
        return 1;
    }
    const pid_t pid = static_cast<pid_t>(tool.processId());
    while (!device.started && tool.state() == QProcess::Running)
        QThread::msleep(10);
    // The device's first lines open the session: faults come after.
    QElapsedTimer clock;
    clock.start();
    const qint64 startedMs = nowUtcMs();
    const qint64 runMs = static_cast<qint64>(minutes * 60000);
    std::vector<Fault> faults;
    std::vector<std::pair<qint64, bool>> lamp; // UTC ms, on
    const auto at = [&](double share) { return static_cast<qint64>(share * double(runMs)); };
    const auto waitUntil = [&](qint64 ms) {
        while (clock.elapsed() < ms && tool.state() == QProcess::Running) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(20);
        }
    };
    // The lamp switches on its own schedule; the faults wait for it.
    const qint64 lampPeriod = runMs / 2;
    qint64 nextLamp = runMs / 4;
    const auto waitWithLamp = [&](qint64 ms) {
        while (nextLamp <= ms) {
            waitUntil(nextLamp);
            device.lampOn = !device.lampOn;
            lamp.emplace_back(nowUtcMs(), device.lampOn.load());
            nextLamp += lampPeriod;
        }
        waitUntil(ms);
    };
    const auto begin = [&](const char *name, const char *expected) {
        faults.push_back({QString::fromLatin1(name), QString::fromLatin1(expected), nowUtcMs(), 0, {}});
    };
    const auto end = [&] { faults.back().toMs = nowUtcMs(); };

    waitWithLamp(at(0.10));
    begin("skipped numbers (37)", "jump lost=37");
    device.skip = 37;
    QThread::msleep(400);
    end();
    waitWithLamp(at(0.20));
    begin("garbage lines (5)", "skipped lines=5");
    device.garbage = 5;
    QThread::msleep(100);
    end();
    waitWithLamp(at(0.30));
    begin("silence 3 s", "stall");
    device.silent = true;
    QThread::msleep(3000);
    device.silent = false;
    end();
    waitWithLamp(at(0.40));
    begin("unplug 10 s", "port_lost, port_back");
    device.unplug();
    QThread::msleep(10000);
    device.plug();
    end();
    waitWithLamp(at(0.60));
    begin("pause 5 s", "pause, resume");
    ::kill(pid, SIGUSR1);
    QThread::msleep(5000);
    ::kill(pid, SIGUSR1);
    end();
    waitWithLamp(at(0.70));
    begin("SIGSTOP 3 s", "stall");
    ::kill(pid, SIGSTOP);
    QThread::msleep(3000);
    ::kill(pid, SIGCONT);
    end();
    waitWithLamp(runMs);

    ::kill(pid, SIGTERM);
    tool.waitForFinished(60000);
    const QString path = QString::fromUtf8(tool.readAllStandardOutput()).trimmed().split(u'\n').last();
    const QByteArray toolErr = tool.readAllStandardError();
    cleanUp();
    const double ranS = static_cast<double>(clock.elapsed()) / 1000.0;

    int checkCode = 0;
    const QString check = run(cli, {QStringLiteral("check"), path}, &checkCode);
    const QString events = run(cli, {QStringLiteral("events"), path, QStringLiteral("--squares"), QStringLiteral("4")});

    std::printf("run: %.1f min at %g lines/s set, device %.1f %% fast, check exit %d\n", ranS / 60.0, rate,
                (kFast - 1) * 100, checkCode);
    std::printf("recording: %s\n", qPrintable(path));
    // The entries of check: "time\tevent\trecord\tdetail" after the totals.
    std::vector<Entry> entries;
    QString drift;
    for (const QString &line : check.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1String("drift_ppm: ")))
            drift = line.mid(11);
        const QStringList cells = line.split(u'\t');
        if (cells.size() < 4)
            continue;
        const QDateTime t = QDateTime::fromString(cells[0], Qt::ISODateWithMs);
        entries.push_back({t.toMSecsSinceEpoch(), cells.mid(1).join(u' ').trimmed()});
    }
    int missed = 0;
    std::printf("fault\tat_s\texpected\treported (offset from the fault's start, s)\n");
    // Skipped lines are counted per record and told with its completion, up
    // to a record's time after they came.
    const qint64 reachMs = std::max<qint64>(3000, std::llround(512 * 1000 / rate) + 1000);
    for (Fault &f : faults) {
        for (Entry &e : entries)
            if (e.ms >= f.fromMs - 1000 && e.ms <= f.toMs + reachMs) {
                f.found << QStringLiteral("%1 (%2)").arg(e.text).arg(double(e.ms - f.fromMs) / 1000.0, 0, 'f', 2);
                e.placed = true;
            }
        missed += f.found.isEmpty() ? 1 : 0;
        std::printf("%s\t%.1f\t%s\t%s\n", qPrintable(f.name), double(f.fromMs - startedMs) / 1000.0,
                    qPrintable(f.expected), f.found.isEmpty() ? "MISSED" : qPrintable(f.found.join(QStringLiteral("; "))));
    }
    int falseEntries = 0;
    for (const Entry &e : entries)
        if (!e.placed) {
            ++falseEntries;
            std::printf("false_entry\t%.1f\t%s\n", double(e.ms - startedMs) / 1000.0, qPrintable(e.text));
        }
    std::printf("faults: %zu\nmissed: %d\nfalse_entries: %d\n", faults.size(), missed, falseEntries);
    const double truth = (kFast - 1) * 1e6;
    std::printf("drift_ppm: %s\ndrift_truth_ppm: %.0f\ndrift_error_ppm: %s\n", qPrintable(drift), truth,
                drift.isEmpty() ? "none measured" : qPrintable(QString::number(drift.toDouble() - truth, 'f', 0)));

    // Light steps, in the stamps' local time.
    std::vector<qint64> steps;
    for (const QString &line : events.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList cells = line.split(u'\t');
        if (cells.size() >= 3 && cells[0] == QLatin1String("light"))
            steps.push_back(QDateTime::fromString(cells[1], QStringLiteral("dd/MM/yyyy HH:mm:ss.zzz")).toMSecsSinceEpoch());
    }
    std::printf("lamp\tat_s\tlight_step_offset_s\n");
    double worst = 0;
    int lampMissed = 0;
    for (const auto &[ms, on] : lamp) {
        qint64 best = -1;
        for (const qint64 s : steps)
            if (best < 0 || std::llabs(s - ms) < std::llabs(best - ms))
                best = s;
        if (best < 0 || std::llabs(best - ms) > 2000)
            ++lampMissed;
        if (best >= 0)
            worst = std::max(worst, std::abs(double(best - ms)) / 1000.0);
        std::printf("%s\t%.1f\t%s\n", on ? "on" : "off", double(ms - startedMs) / 1000.0,
                    best < 0 ? "none" : qPrintable(QString::number(double(best - ms) / 1000.0, 'f', 2)));
    }
    std::printf("lamp_switches: %zu\nlight_steps: %zu\nlamp_missed_beyond_2_s: %d\nlamp_worst_offset_s: %.2f\n",
                lamp.size(), steps.size(), lampMissed, worst);
    if (missed > 0 || falseEntries > 0) {
        std::printf("check:\n%s", qPrintable(check));
        std::printf("tool_stderr:\n%s", toolErr.constData());
    }
    return 0;
}
