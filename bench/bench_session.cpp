// Live session timing and cost on the real clock.
//
// For each rate it runs a session for a while in the main window (offscreen
// when there is no display), and prints the readings taken against elapsed time x rate
// and the CPU time the process used as a share of the wall time.
//
//   bench_session [seconds at 100/s] [seconds at 1000/s]   (defaults 60 and 20)

#include "acquisition/TimeScale.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/DialogPrompts.h"
#include "platform/SimulatedRecorder.h"
#include "ui/Form1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <ctime>

using namespace zelvane;

namespace {
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Measures one session at `rate` on the main window, shown on whatever
// display there is, so the repaints of the chart count too.
void runAt(double rate, double seconds)
{
    SystemClock clock;
    SimulatedRecorder recorder;
    DialogPrompts prompts;
    Form1 window(recorder, clock, prompts);
    MainState &state = window.state();
    applyDefaults(state);
    window.show();
    QCoreApplication::processEvents();
    state.nsampleSec = rate;
    LiveSession &session = window.session();

    QEventLoop loop;
    QObject::connect(&session, &LiveSession::sessionEnded, &loop, &QEventLoop::quit);

    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    session.IniziaCampionamento(false);
    // Readings are scheduled from the end of the start steps.
    const std::int64_t t0 = clock.nowMs();
    std::int64_t stopMs = 0;
    long long count = 0;
    double cpu = 0;
    double wallS = 0;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &session, [&] {
        // Take the readings already due, as the loop's own timer would now.
        session.step();
        stopMs = clock.nowMs();
        count = state.sampleCount;
        cpu = cpuSeconds() - cpu0;
        wallS = wall.elapsed() / 1000.0;
        session.stopAction();
    });
    loop.exec();
    const double elapsed = (stopMs - t0) / 1000.0;

    const double expected = elapsed * rate;
    std::printf("session %5.0f/s: %lld readings in %.3f s, expected %.1f, off by %.1f (%s)\n", rate,
                count, elapsed, expected, count - expected,
                std::abs(count - expected) <= 1.0 ? "within 1" : "NOT within 1");
    std::printf("session %5.0f/s: cpu %.3f s over wall %.3f s = %.2f%% of one core\n", rate, cpu, wallS,
                100.0 * cpu / wallS);
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    setProgramFolder(folder.path());
    const double at100 = argc > 1 ? std::atof(argv[1]) : 60.0;
    const double at1000 = argc > 2 ? std::atof(argv[2]) : 20.0;
    runAt(100, at100);
    runAt(1000, at1000);
    return 0;
}
