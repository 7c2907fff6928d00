// Live session timing and cost on the real clock.
//
// For each rate it runs a session for a while in the main window (offscreen
// when there is no display) and prints:
//  - the readings taken against elapsed time x rate, counted as they stand
//    when the run ends (no step is forced first, so a loop that lets readings
//    pile up and takes them in bunches shows here too);
//  - the largest gap between two consecutive readings, against the period;
//  - the share of readings taken more than 2 ms after they were due on the
//    session's own schedule (first deadline + k x period);
//  - the CPU time the process used as a share of the wall time.
//
//   bench_session [seconds at 100/s] [seconds at 1000/s]   (defaults 60 and 20)

#include "engine/live/TimeScale.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/DialogPrompts.h"
#include "platform/SimulatedRecorder.h"
#include "app/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace zelvane;

namespace {
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// The simulated recorder, noting when each reading is taken: on the session's
// own millisecond clock for lateness, and in microseconds for the gaps.
class TimingRecorder : public SimulatedRecorder
{
public:
    explicit TimingRecorder(const Clock &clock) : m_clock(clock) {}
    void ReadData(SampleSlots &buffer) override
    {
        SimulatedRecorder::ReadData(buffer);
        if (!m_on)
            return;
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        micros.push_back(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
        millis.push_back(m_clock.nowMs());
    }
    // Readings count from here on; the one taken at the start only places
    // the first segment.
    void start(std::size_t expected)
    {
        micros.reserve(expected);
        millis.reserve(expected);
        m_on = true;
    }
    std::vector<std::int64_t> micros;
    std::vector<std::int64_t> millis;

private:
    const Clock &m_clock;
    bool m_on = false;
};

// Measures one session at `rate` on the main window, shown on whatever
// display there is, so the repaints of the chart count too.
void runAt(double rate, double seconds)
{
    SystemClock clock;
    TimingRecorder recorder(clock);
    DialogPrompts prompts;
    MainWindow window(recorder, clock, prompts);
    window.timeScale().applyDefaults();
    window.show();
    QCoreApplication::processEvents();
    window.timeScale().settings().nsampleSec = rate;
    LiveSession &session = window.session();

    QEventLoop loop;
    QObject::connect(&session, &LiveSession::sessionEnded, &loop, &QEventLoop::quit);

    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    session.start(std::nullopt);
    recorder.start(static_cast<std::size_t>(seconds * rate * 1.2) + 16);
    // Reading k (from 1) is due at the first deadline + (k - 1) periods.
    const std::int64_t period = session.period();
    const std::int64_t firstDue = session.deadline();
    const std::int64_t t0 = firstDue - period;
    std::int64_t stopMs = 0;
    long long count = 0;
    double cpu = 0;
    double wallS = 0;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &session, [&] {
        // Counted as the loop left them: no step is run first.
        stopMs = clock.nowMs();
        count = window.session().sampleCount();
        cpu = cpuSeconds() - cpu0;
        wallS = wall.elapsed() / 1000.0;
        session.stopAction();
    });
    loop.exec();
    const double elapsed = (stopMs - t0) / 1000.0;

    const double expected = elapsed * rate;
    // Readings whose deadline had come by the time of counting.
    const long long due = period > 0 && stopMs >= firstDue ? (stopMs - firstDue) / period + 1 : 0;
    std::printf("session %5.0f/s: %lld readings in %.3f s (elapsed x rate %.1f), %lld due, off by %lld (%s)\n",
                rate, count, elapsed, expected, due, count - due,
                std::llabs(count - due) <= 1 ? "within 1" : "NOT within 1");

    const std::vector<std::int64_t> &us = recorder.micros;
    const std::vector<std::int64_t> &ms = recorder.millis;
    double largestGap = 0;
    for (std::size_t k = 1; k < us.size(); ++k)
        largestGap = std::max(largestGap, (us[k] - us[k - 1]) / 1000.0);
    long long late = 0;
    std::int64_t worst = 0;
    for (std::size_t k = 0; k < ms.size(); ++k) {
        const std::int64_t lateness = ms[k] - (firstDue + static_cast<std::int64_t>(k) * period);
        worst = std::max(worst, lateness);
        late += lateness > 2;
    }
    const double share = ms.empty() ? 0 : 100.0 * late / ms.size();
    std::printf("session %5.0f/s: largest gap between readings %.2f ms against a period of %lld ms\n", rate,
                largestGap, static_cast<long long>(period));
    std::printf("session %5.0f/s: %lld of %zu readings more than 2 ms late (%.2f%%), worst %lld ms\n", rate, late,
                ms.size(), share, static_cast<long long>(worst));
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
