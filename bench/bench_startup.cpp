// Start-up time: from process start to the update question, plus from its
// answer (No, given at once) to the main window shown with its grid.
//
// Starts itself several times as a child process and reads the monotonic
// clock in milliseconds (not the kernel's 10 ms process ticks): the parent
// just before the start, the child at the question and when the window is
// shown. As a baseline, the same number of children that only construct the
// application object and end: what any Qt program here pays before its
// first line of its own. Prints minimum and median of each figure.
//
// Runs on the display it finds, offscreen when there is none.
//
//   bench_startup [runs]   (default 7)

#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "platform/SimulatedRecorder.h"
#include "app/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace zelvane;

namespace {
// Milliseconds on the system-wide monotonic clock, shared by parent and child.
double monotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// Answers No at once and notes when the question came.
class TimedPrompts : public Prompts
{
public:
    double questionAt = -1;
    void message(const QString &, const QString &, Icon) override {}
    bool askYesNo(const QString &, const QString &, Icon, bool) override
    {
        if (questionAt < 0)
            questionAt = monotonicMs();
        return false;
    }
    std::optional<QString> inputText(const QString &, const QString &, const QString &) override { return {}; }
    FileChoice saveFile(const QString &, const QString &) override { return {}; }
    FileChoice openFile(const QString &, const QString &) override { return {}; }
    std::optional<std::uint32_t> chooseColour(std::uint32_t) override { return {}; }
};

void useOffscreenWithoutDisplay()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Child: the program's own start-up; prints the two instants.
int runWindow(int argc, char **argv)
{
    useOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    QTemporaryDir folder;
    setProgramFolder(folder.path());

    SimulatedRecorder recorder;
    SystemClock clock;
    TimedPrompts prompts;
    MainWindow window(recorder, clock, prompts);
    window.load();
    window.show();
    QElapsedTimer guard;
    guard.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && guard.elapsed() < 5000)
        app.processEvents(QEventLoop::AllEvents, 5);
    window.repaint();
    const double shownAt = monotonicMs();
    std::printf("%.3f %.3f\n", prompts.questionAt, shownAt);
    return 0;
}

// Child: the baseline, the application object alone.
int runBare(int argc, char **argv)
{
    useOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    std::printf("%.3f\n", monotonicMs());
    return 0;
}

// Starts this program with `mode`; the instants it printed, less the start.
std::vector<double> child(const QString &mode)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const double start = monotonicMs();
    p.start(QCoreApplication::applicationFilePath(), {mode});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    std::vector<double> out;
    for (const QByteArray &field : p.readAllStandardOutput().simplified().split(' '))
        out.push_back(field.toDouble() - start);
    return out;
}

struct Figure
{
    std::vector<double> values;
    void print(const char *what) const
    {
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        const double median = v.empty() ? 0 : (v[(v.size() - 1) / 2] + v[v.size() / 2]) / 2;
        std::printf("startup: %-40s min %7.1f ms, median %7.1f ms over %zu runs\n", what, v.empty() ? 0 : v.front(),
                    median, v.size());
    }
    double min() const { return values.empty() ? 0 : *std::min_element(values.begin(), values.end()); }
};
} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--window") == 0)
        return runWindow(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--bare") == 0)
        return runBare(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = std::max(1, argc > 1 ? std::atoi(argv[1]) : 7);
    Figure bare, toQuestion, toWindow, total;
    for (int i = 0; i < runs; ++i) {
        // Alternate, so a busy moment of the machine weighs on both.
        const std::vector<double> b = child(QStringLiteral("--bare"));
        const std::vector<double> w = child(QStringLiteral("--window"));
        if (b.size() != 1 || w.size() != 2) {
            std::fprintf(stderr, "bench_startup: a child run failed\n");
            return 1;
        }
        bare.values.push_back(b[0]);
        toQuestion.values.push_back(w[0]);
        toWindow.values.push_back(w[1] - w[0]);
        total.values.push_back(w[1]);
    }
    bare.print("baseline: application object only");
    toQuestion.print("process start to update question");
    toWindow.print("answer No to main window with grid");
    total.print("total");
    std::printf("startup: total minimum %.1f ms (%s 500 ms), %.1f ms above the baseline\n", total.min(),
                total.min() < 500 ? "under" : "NOT under", total.min() - bare.min());
    return 0;
}
