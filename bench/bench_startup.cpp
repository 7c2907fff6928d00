// Start-up time: from process start to the update question, plus from its
// answer (No, given at once) to the main window shown with its grid.
//
// Runs on the display it finds, offscreen when there is none. Prints the two
// parts and their sum.

#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "platform/SimulatedRecorder.h"
#include "ui/Form1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWindow>

#include "platform/AppPaths.h"

#include <cstdio>
#include <unistd.h>

using namespace zelvane;

namespace {
// Milliseconds since this process started, from the kernel's own record.
double msSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    QFile uptime(QStringLiteral("/proc/uptime"));
    if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray s = stat.readAll();
    const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble(); // field 22 overall
    const double up = uptime.readAll().split(' ').value(0).toDouble();
    return up * 1000.0 - startTicks * 1000.0 / sysconf(_SC_CLK_TCK);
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
            questionAt = msSinceProcessStart();
        return false;
    }
    std::optional<QString> inputText(const QString &, const QString &, const QString &) override { return {}; }
    FileChoice saveFile(const QString &, const QString &) override { return {}; }
    FileChoice openFile(const QString &, const QString &) override { return {}; }
    std::optional<QColor> chooseColour(const QColor &) override { return {}; }
};
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    setProgramFolder(folder.path());

    SimulatedRecorder recorder;
    SystemClock clock;
    TimedPrompts prompts;
    Form1 window(recorder, clock, prompts);
    window.load();
    window.show();
    QElapsedTimer guard;
    guard.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && guard.elapsed() < 5000)
        app.processEvents(QEventLoop::AllEvents, 5);
    window.repaint();
    const double shownAt = msSinceProcessStart();

    const double toQuestion = prompts.questionAt;
    // The answer comes at once, so everything after the question counts.
    const double toWindow = shownAt - toQuestion;
    std::printf("startup: process start to update question %.0f ms\n", toQuestion);
    std::printf("startup: answer No to main window with grid %.0f ms\n", toWindow);
    std::printf("startup: total %.0f ms (%s 500 ms)\n", toQuestion + toWindow,
                toQuestion + toWindow < 500 ? "under" : "NOT under");
    return 0;
}
