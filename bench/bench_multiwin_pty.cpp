// Eight recorders on pseudo-terminals in the main window, recording, with
// both cores kept busy: does every recording hold every line of its own
// device exactly once, does pulling one cable cost the others anything, how
// soon does the one pulled record again, and how much of one core does the
// window take?
//
// Each device is a socat pair (PtyDevice.h) whose DEV is a by-id-style link
// named in the window's list of recorders; a thread of this bench writes a
// counting ramp into its FEED at the rate set. The window is loaded with the
// list, as at start-up, and Start is clicked as a user would: Yes to the
// recording, a file name, a comment, no WAV pair. A third of the way in, the
// last device is unplugged (its socat ends) for 10 s and plugged back in
// under the same link. When the time is up Stop is clicked and every
// recording is read back with the check of `zelvane-cli check` and walked
// with the ramp. Printed per recorder: lines sent, readings recorded,
// duplicates, jumps and the lines they left out, and what the check found
// (lost readings, stalls and the longest, port losses and returns) and the
// latest the feeder sent a line (a stall the machine made, not the window);
// then how long after the replug the unplugged one took its first reading
// again, and the window's CPU time over the run as a share of one core (the
// feeders' threads left out; socat and the spinners are processes of their
// own).
//
//   xvfb-run -a -s "-screen 0 1600x1000x24" build/bench/bench_multiwin_pty [--seconds S] [--recorders N] [--rate R] [--no-load] [--no-unplug]
//
// S is 600 unless given, N 8, R 100.

#include "PtyBench.h"
#include "BenchPrompts.h"
#include "app/MainWindow.h"
#include "engine/live/RecorderSet.h"
#include "engine/overview/RecordingCheck.h"
#include "fakes/Ramp.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/RecorderList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <memory>
#include <pthread.h>
#include <time.h>
#include <vector>

using namespace zelvane;
using zelvane::bench::BenchPrompts;
using namespace zelvane::test;
using zelvane::bench::PtyDevice;

namespace {

double seconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// CPU time of the process less that of the feeders, which stand in for the
// devices and are no part of the window.
double windowCpuSeconds(const std::vector<std::unique_ptr<PtyDevice>> &devices)
{
    double cpu = seconds(CLOCK_PROCESS_CPUTIME_ID);
    for (const auto &d : devices) {
        clockid_t id;
        if (pthread_getcpuclockid(const_cast<std::thread &>(d->feeder).native_handle(), &id) == 0)
            cpu -= seconds(id);
    }
    return cpu;
}

// Runs the event loop for `ms`, calling `tick` about every 50 ms.
template <class Tick>
void runFor(qint64 ms, Tick tick)
{
    QElapsedTimer t;
    t.start();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        tick();
        if (t.elapsed() >= ms)
            QCoreApplication::quit();
    });
    timer.start(50);
    QApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    zelvane::bench::PtyBench bench;
    if (!bench.parse(app.arguments(), "bench_multiwin_pty"))
        return 2;
    const double runSeconds = bench.seconds;
    const int count = bench.count;
    const double rate = bench.rate;
    const bool load = bench.load;
    const bool unplugOne = bench.unplugOne;
    if (count < 2 || count > 26 || rate <= 0 || runSeconds <= 0) {
        std::fprintf(stderr, "bench_multiwin_pty: --recorders from 2 to 26, --rate and --seconds above 0\n");
        return 2;
    }

    QTemporaryDir dir;
    setProgramFolder(dir.path());
    const auto cleanUp = [&bench] { bench.cleanUp(); };
    const auto &devices = bench.devices;
    if (!bench.plugAll(dir.path(), "bench_multiwin_pty"))
        return 1;
    QList<NamedRecorder> list;
    for (int i = 0; i < count; ++i)
        list.append({QStringLiteral("Pianta %1").arg(QChar(u'A' + i)), RecorderChoice::serial(devices[i]->dev)});
    QString error;
    if (!writeRecorderList(programFile(kSettingsFileName), list, &error)) {
        std::fprintf(stderr, "bench_multiwin_pty: %s\n", qPrintable(error));
        cleanUp();
        return 1;
    }
    // The devices stream from before the window opens them, as plugged-in boards do.
    bench.startRamps();

    SystemClock clock;
    BenchPrompts prompts;
    prompts.text = QStringLiteral("rampa");
    prompts.recordingPath = dir.filePath(QStringLiteral("rampa.txt"));
    prompts.answers = {false}; // no update check
    std::unique_ptr<Recorder> single = makeRecorder(RecorderChoice::simulated(), clock);
    auto window = std::make_unique<MainWindow>(*single, clock, prompts);
    window->load();
    window->timeScale().settings().nsampleSec = rate;
    window->show();
    RecorderSet &set = window->recorderSet();
    if (set.size() != count) {
        std::fprintf(stderr, "bench_multiwin_pty: the window made %d sessions, not %d\n", set.size(), count);
        window.reset();
        cleanUp();
        return 1;
    }
    bench.spin();
    runFor(2000, [] {}); // laid out, painted, every port open

    prompts.answers = {true, false}; // record; no WAV pair
    window->findChild<QPushButton *>(QStringLiteral("startButton"))->click();
    int recording = 0;
    for (int i = 0; i < set.size(); ++i)
        recording += set.at(i).activity() == RecorderSession::Activity::Recording ? 1 : 0;

    PtyDevice &last = *devices.back();
    RecorderSession &lastSession = set.at(count - 1);
    QElapsedTimer elapsed;
    elapsed.start();
    qint64 unpluggedAt = -1;
    qint64 pluggedAt = -1;
    qint64 backAt = -1;
    qint64 rowBackAt = -1;
    QObject::connect(&lastSession.session(), &LiveSession::readingTaken, [&] {
        if (pluggedAt >= 0 && backAt < 0)
            backAt = elapsed.elapsed();
    });
    QObject::connect(&lastSession, &RecorderSession::activityChanged, [&](RecorderSession::Activity a) {
        if (pluggedAt >= 0 && rowBackAt < 0 && a == RecorderSession::Activity::Recording)
            rowBackAt = elapsed.elapsed();
    });
    std::vector<long long> sentBefore;
    for (auto &d : devices)
        sentBefore.push_back(d->sent);
    const double cpuBefore = windowCpuSeconds(devices);
    const qint64 endMs = static_cast<qint64>(runSeconds * 1000);
    runFor(endMs, [&] {
        if (unplugOne && unpluggedAt < 0 && elapsed.elapsed() >= endMs / 3) {
            last.unplug();
            unpluggedAt = elapsed.elapsed();
        }
        if (unpluggedAt >= 0 && pluggedAt < 0 && elapsed.elapsed() >= unpluggedAt + 10000) {
            last.plug();
            pluggedAt = elapsed.elapsed();
        }
    });
    const double cpu = windowCpuSeconds(devices) - cpuBefore;
    const double ran = static_cast<double>(elapsed.elapsed()) / 1000.0;

    window->findChild<QPushButton *>(QStringLiteral("stopButton"))->click();
    // A Stop takes effect at each session's next step.
    runFor(10000, [&] {
        if (!set.anyRunning())
            QCoreApplication::quit();
    });
    const bool stopped = !set.anyRunning();
    QStringList paths;
    std::vector<long long> readingsTaken;
    for (int i = 0; i < set.size(); ++i) {
        paths << set.at(i).filePath();
        readingsTaken.push_back(set.at(i).readings());
    }
    window.reset();
    std::vector<long long> sent;
    std::vector<long long> feederLatestNs;
    for (size_t i = 0; i < devices.size(); ++i) {
        sent.push_back(devices[i]->sent - sentBefore[i]);
        feederLatestNs.push_back(devices[i]->latestNs);
    }
    cleanUp();

    std::printf("recorders: %d at %g lines/s for %.1f s%s\n", count, rate, ran, load ? ", both cores kept busy" : "");
    std::printf("started_recording: %d\nall_stopped: %s\nmessages: %d\n", recording, stopped ? "yes" : "no",
                prompts.messages);
    // Lines sent before Start and those of the record still being filled at
    // Stop are in no recording.
    std::printf("recorder\tlines_sent\treadings_taken\treadings\tduplicates\tjumps\tmissing\tstrangers\tlost_readings"
                "\tstalls\tlongest_stall_s\tport_losses\treconnects\tfeeder_latest_s\n");
    bool othersWhole = true;
    for (int i = 0; i < count; ++i) {
        RampCheck ramp;
        RecordingCheck check;
        QString why;
        const QString label = list[i].name;
        if (paths[i].isEmpty() || !ramp.addRecording(paths[i]) || !RecordingCheck::run(paths[i], check, &why)) {
            std::printf("%s\tno recording %s\n", qPrintable(label), qPrintable(why));
            othersWhole = false;
            continue;
        }
        double longestStall = 0;
        for (const RecordingCheck::Item &item : check.items)
            if (item.event == QLatin1String("stall"))
                longestStall = std::max(longestStall, item.detail.section(u'=', 1).toDouble() / 1000.0);
        std::printf("%s\t%lld\t%lld\t%lld\t%lld\t%lld\t%lld\t%lld\t%lld\t%d\t%.2f\t%d\t%d\t%.2f\n", qPrintable(label),
                    sent[size_t(i)], readingsTaken[size_t(i)], ramp.readings, ramp.duplicates, ramp.jumps, ramp.missing,
                    ramp.strangers, check.lostReadings, check.stalls, longestStall, check.portLosses, check.reconnects,
                    double(feederLatestNs[size_t(i)]) / 1e9);
        if (i < count - 1 || !unplugOne)
            othersWhole = othersWhole && ramp.clean() && ramp.missing == 0 && !check.lostAny();
    }
    std::printf("%s: %s\n", unplugOne ? "others_whole" : "all_whole", othersWhole ? "yes" : "no");
    const auto after = [&](qint64 at) {
        return at < 0 ? QStringLiteral("never") : QString::number(double(at - pluggedAt) / 1000.0, 'f', 2);
    };
    if (unplugOne)
        std::printf("unplugged_for_s: %.1f\nfirst_reading_after_replug_s: %s\nrow_recording_after_replug_s: %s\n",
                    double(pluggedAt - unpluggedAt) / 1000.0, qPrintable(after(backAt)), qPrintable(after(rowBackAt)));
    std::printf("window_cpu_percent_of_one_core: %.1f\n", 100 * cpu / ran);
    return 0;
}
