// The main window drawing several recorders side by side: how much of one
// core does it take to show eight simulated recorders at 100 readings a
// second each, every one drawing its own chart and strip, the chart showing
// one of them?
//
// The window is loaded with a list of N simulated recorders, shown, and
// started without recording (or recording into a temporary folder with
// --record). After a second to settle, the process's CPU time is measured
// over S seconds of the event loop. Printed: that time as a share of one
// core, the same for the window standing idle (the sessions stopped) over
// the same time, and the readings each recorder took, against the rate.
//
// Run it on a display, e.g. under Xvfb:
//   xvfb-run -a -s "-screen 0 1600x1000x24" build/bench/bench_multiwin [--seconds S] [--recorders N] [--record]
// S is 30 unless given, N 8.

#include "BenchPrompts.h"
#include "app/MainWindow.h"
#include "engine/live/RecorderSet.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/RecorderList.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <deque>
#include <time.h>

using namespace zelvane;
using zelvane::bench::BenchPrompts;

namespace {

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// CPU seconds the process spends over `seconds` of the event loop.
double cpuOver(double seconds)
{
    const double before = cpuSeconds();
    QTimer::singleShot(static_cast<int>(seconds * 1000), qApp, &QCoreApplication::quit);
    QApplication::exec();
    return cpuSeconds() - before;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    double seconds = 30;
    int recorders = 8;
    bool record = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--seconds") && i + 1 < args.size())
            seconds = args[++i].toDouble();
        else if (args[i] == QLatin1String("--recorders") && i + 1 < args.size())
            recorders = args[++i].toInt();
        else if (args[i] == QLatin1String("--record"))
            record = true;
        else {
            std::fprintf(stderr, "usage: bench_multiwin [--seconds S] [--recorders N] [--record]\n");
            return 2;
        }
    }
    if (seconds <= 0 || recorders < 2) {
        std::fprintf(stderr, "bench_multiwin: --seconds above 0 and --recorders from 2\n");
        return 2;
    }

    QTemporaryDir dir;
    setProgramFolder(dir.path());
    QList<NamedRecorder> list;
    for (int i = 0; i < recorders; ++i)
        list.append({QStringLiteral("Pianta %1").arg(QChar(u'A' + i)), RecorderChoice::simulated()});
    QString error;
    if (!writeRecorderList(programFile(kSettingsFileName), list, &error)) {
        std::fprintf(stderr, "bench_multiwin: %s\n", qPrintable(error));
        return 1;
    }

    SystemClock clock;
    BenchPrompts prompts;
    prompts.recordingPath = dir.filePath(QStringLiteral("bench.txt"));
    prompts.answers = {false}; // no update check
    std::unique_ptr<Recorder> single = makeRecorder(RecorderChoice::simulated(), clock);
    MainWindow window(*single, clock, prompts);
    window.load();
    window.show();
    RecorderSet &set = window.recorderSet();
    if (set.size() != recorders) {
        std::fprintf(stderr, "bench_multiwin: the window made %d sessions, not %d\n", set.size(), recorders);
        return 1;
    }

    cpuOver(1); // the window laid out and painted once
    const double idle = cpuOver(seconds);

    prompts.answers = {record};
    window.findChild<QPushButton *>(QStringLiteral("startButton"))->click();
    cpuOver(1);
    std::vector<long long> before;
    for (int i = 0; i < set.size(); ++i)
        before.push_back(set.at(i).readings());
    const double busy = cpuOver(seconds);

    std::printf("recorders: %d\nseconds: %g\nrecording: %s\n", recorders, seconds, record ? "yes" : "no");
    std::printf("cpu_idle_percent_of_one_core: %.1f\n", 100 * idle / seconds);
    std::printf("cpu_percent_of_one_core: %.1f\n", 100 * busy / seconds);
    for (int i = 0; i < set.size(); ++i)
        std::printf("%s\treadings_per_second\t%.1f\n", qPrintable(set.at(i).name()),
                    double(set.at(i).readings() - before[size_t(i)]) / seconds);
    window.findChild<QPushButton *>(QStringLiteral("stopButton"))->click();
    return 0;
}
