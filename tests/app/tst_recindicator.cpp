/*
 * Checks that the recording indicator keeps its colours although the button is never enabled. A
 * main window is built on a fake clock, a scripted recorder and scripted prompts, then loaded. The
 * button's grabbed face is counted pixel by pixel: yellow while idle, then red once Start begins a
 * recording.
 */
#include "fakes/FakeClock.h"
#include "fakes/ScriptedPrompts.h"
#include "fakes/ScriptedRecorder.h"
#include "platform/AppPaths.h"
#include "app/MainWindow.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace zelvane;
using namespace zelvane::test;

namespace {
// Pixels of exactly this colour on the button's face.
int pixelsOf(const QImage &image, QRgb colour)
{
    // Counts only pixels exactly equal to the colour, so antialiased text and edges never count;
    // the checks therefore ask for more than half of the face, not all of it.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}
} // namespace

// The recording indicator is a button that is never enabled; being disabled
// must not wash out its colours.
class TestRecIndicator : public QObject
{
    Q_OBJECT

private slots:
    void colours()
    {
        QTemporaryDir dir;
        // Settings and recordings go into the temporary folder, which is removed when the test
        // ends.
        setProgramFolder(dir.path());
        FakeClock clock;
        ScriptedRecorder recorder;
        ScriptedPrompts prompts;
        // One answer per prompt, in the order the load and Start raise them; the file choice puts
        // the recording p.txt inside the temporary folder.
        prompts.answers = {false, true, QVariant::fromValue(FileChoice{dir.filePath("p.txt"), "p.txt"}),
                           QString(), false};
        MainWindow form(recorder, clock, prompts);
        form.load();
        auto *indicator = form.findChild<QPushButton *>("recLamp");
        QVERIFY(indicator);
        QVERIFY(!indicator->isEnabled());
        // The conversion to RGB32 makes every pixel opaque, so pixel() can be compared with qRgb()
        // values whatever format the grab returns.
        const auto face = [&] { return indicator->grab().toImage().convertToFormat(QImage::Format_RGB32); };
        const int area = indicator->width() * indicator->height();

        QVERIFY(pixelsOf(face(), qRgb(255, 255, 0)) > area / 2); // "REC off" on yellow

        // Start is the main window's button; the indicator follows the recording control and never
        // takes a click itself.
        form.findChild<QPushButton *>("startButton")->click();
        QVERIFY(form.recordingControl().isRecording());
        QCOMPARE(indicator->text(), QStringLiteral("REC on"));
        const QImage on = face();
        QVERIFY2(pixelsOf(on, qRgb(255, 0, 0)) > area / 2, "REC on is not on plain red");
    }
};

QTEST_MAIN(TestRecIndicator)
#include "tst_recindicator.moc"
