/*
 * Exercises the WAV windows through Qt Test: the conversion window with its wait window, the main
 * window's menu actions, waveform viewers opened by the analyzer frame, the frequency plot,
 * playback with both a fake and the multimedia player, and the wave drawing routine called
 * directly. Each test writes synthetic WAV or recording bytes into a temporary folder. It then
 * drives the widgets with simulated mouse events or direct viewer calls, and reads results back
 * from labels found by object name. Prompts are scripted, so each dialog takes the next queued
 * answer, and the fake players run on a fake clock that the test advances by hand.
 */
#include "fakes/FakeClock.h"
#include "fakes/FakeWavePlayer.h"
#include "fakes/ScriptedPrompts.h"
#include "fakes/ScriptedRecorder.h"
#include "fakes/WavBytes.h"
#include "platform/AppPaths.h"
#include "platform/MultimediaWavePlayer.h"
#include "app/ConvertWindow.h"
#include "app/MainWindow.h"
#include "app/WavAnalyzerWindow.h"
#include "app/FrequencyPlotWindow.h"
#include "app/WaveformWindow.h"
#include "app/WaitWindow.h"
#include "render/WaveDrawing.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace zelvane;
using namespace zelvane::test;

namespace {

// Looks a label up by object name and returns its text; a missing label yields "<no name>"
// instead, so a comparison fails showing which label was absent rather than dereferencing null.
QString text(QWidget *w, const char *name)
{
    auto *l = w->findChild<QLabel *>(QLatin1String(name));
    return l ? l->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

// Returns null when the widget has no button with that object name.
QPushButton *button(QWidget *w, const char *name)
{
    return w->findChild<QPushButton *>(QLatin1String(name));
}

// A 16-bit stereo file: a 440 Hz sine on the left, silence on the right.
QByteArray stereoSine(int rate, int frames)
{
    QByteArray samples;
    // Each frame appends a left and a right 16-bit sample, four bytes in all, so 16384 frames give
    // 65536 data bytes, the 44 + 16384 * 4 size the viewer test expects. The & 0xFFFF keeps the
    // low 16 bits so negative sine values go in as two's complement; the amplitude of 8000 is why
    // the left channel's extremes are checked against 7900 and -7900.
    for (int i = 0; i < frames; ++i)
        samples += le16(int(std::lround(8000 * std::sin(2 * M_PI * 440.0 * i / rate))) & 0xFFFF) + le16(0);
    return simpleWav(2, rate, 16, samples);
}

// Under Xvfb (QT_QPA_PLATFORM=xcb) a run with ZELVANE_SCREENSHOT set saves
// the screen there, to look at the windows as a user sees them.
void screenshot(const char *suffix)
{
    const QByteArray path = qgetenv("ZELVANE_SCREENSHOT");
    if (path.isEmpty())
        return;
    // The 300 ms wait lets pending repaints reach the screen before it is grabbed; window id 0
    // grabs the whole screen, saved as the variable's value followed by the suffix and ".png".
    QTest::qWait(300);
    QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(path) + suffix + ".png");
}

// Members are declared in dependency order: the folder, clock, prompts and players list are built
// before the frame and destroyed after it, since the frame's player factory captures this and uses
// clock and players. The factory hands each new FakeWavePlayer to the frame as a unique_ptr and
// keeps only a raw pointer in players, so the list owns nothing.
struct Analyzer
{
    QTemporaryDir dir;
    FakeClock clock;
    ScriptedPrompts prompts;
    QList<FakeWavePlayer *> players;
    WavAnalyzerWindow frame{prompts, [this] {
                      auto p = std::make_unique<FakeWavePlayer>(clock);
                      players << p.get();
                      return p;
                  }};
    QString write(const QString &name, const QByteArray &bytes)
    {
        // Returns the full path inside the temporary folder whether or not writeFile succeeded.
        const QString path = dir.filePath(name);
        writeFile(path, bytes);
        return path;
    }
};

} // namespace

class TestWavWindows : public QObject
{
    Q_OBJECT

private slots:
    void conversionWindow();
    void menuEntriesOfTheMainWindow();
    void viewerShowsAStereoFile();
    void sameFileTwiceGivesTwoViewers();
    void notAWavLeavesAnEmptyViewer();
    void analyzeShowsTheSpectrumAndReadout();
    void playsWithTheRealPlayerAndEnds();
    void playCursorShowsOverANarrowSelection();
    void channelNamesShowOverALoudWave();
};

void TestWavWindows::conversionWindow()
{
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    WaitWindow wait;
    ConvertWindow window(prompts, &wait);
    window.show();
    QCOMPARE(window.windowTitle(), QString("Zelvane - conversione registrazione in file WAV"));
    for (const char *name : {"rateFrame", "channelsFrame", "bitsFrame"})
        QVERIFY(!window.findChild<QGroupBox *>(name)->isEnabled());
    for (const char *name : {"rate8000", "mono", "bits8"})
        QVERIFY(window.findChild<QRadioButton *>(name)->isChecked());

    // Cancelling converts nothing and leaves the button enabled.
    QTest::mouseClick(window.startButton(), Qt::LeftButton);
    // The click opened the file dialog with the recordings filter; no answer was queued, so
    // nothing starts and no message is shown.
    QCOMPARE(prompts.filters, QStringList{"Text files (*.TXT)|*.txt"});
    QVERIFY(window.startButton()->isEnabled());
    QVERIFY(prompts.shown.isEmpty());

    // A recording of one data record.
    const QString recording = dir.filePath("prova.txt");
    // Two 2052-byte records: a header of spaces and one data record of 'a' bytes, whose conversion
    // yields the 512-sample WAV checked below.
    QVERIFY(writeFile(recording, QByteArray(2052, ' ') + QByteArray(2052, 'a')));
    prompts.answers.push_back(QVariant::fromValue(FileChoice{recording, "prova.txt"}));
    // The spy is attached before the click so a finished signal emitted during it is still caught;
    // the later check accepts an emission already recorded or waits up to 5 s.
    QSignalSpy finished(&window.engine(), &ConversionEngine::finished);
    QTest::mouseClick(window.startButton(), Qt::LeftButton);
    // While the conversion runs the start button is disabled and the wait window is shown; both
    // are undone once finished is emitted.
    QVERIFY(!window.startButton()->isEnabled());
    QVERIFY(wait.isVisible());
    QCOMPARE(wait.windowTitle(), QString("Zelvane - attendere elaborazione in corso"));
    screenshot("-convertwindow");
    QVERIFY(!finished.isEmpty() || finished.wait(5000));
    QVERIFY(!wait.isVisible());
    QVERIFY(window.startButton()->isEnabled());
    // The WAV is named after the input with "_Increspatura.wav" and holds a 44-byte header plus
    // 512 bytes from the single data record.
    QCOMPARE(QFileInfo(dir.filePath("prova_Increspatura.wav")).size(), 44 + 512);
    QVERIFY(prompts.shown.last().startsWith("Registrazione file wav completa: output wav files => \n"));
}

void TestWavWindows::menuEntriesOfTheMainWindow()
{
    QTemporaryDir dir;
    // Points the program folder at the temporary one before the main window is built, so its load
    // runs against an empty folder.
    setProgramFolder(dir.path());
    FakeClock clock;
    ScriptedRecorder recorder;
    ScriptedPrompts prompts;
    prompts.answers.push_back(false); // no update check
    MainWindow form(recorder, clock, prompts);
    form.load();
    form.findChild<QAction *>("convertToWavAction")->trigger();
    QVERIFY(form.conversionWindow()->isVisible());
    form.findChild<QAction *>("convertToWavAction")->trigger(); // the same window again
    // Triggering the action a second time must reuse the existing window instead of creating
    // another ConvertWindow.
    QCOMPARE(form.findChildren<ConvertWindow *>().size(), 1);

    // The analyzer: cancelling the dialog opens nothing.
    form.findChild<QAction *>("wavAnalyzerAction")->trigger();
    // The analyzer asks for a WAV file first; no answer is left queued, so the dialog gives
    // nothing and no WavAnalyzerWindow is created.
    QCOMPARE(prompts.filters.last(), QString("Wave Files (*.wav)|*.wav"));
    QVERIFY(form.findChildren<WavAnalyzerWindow *>().isEmpty());
}

void TestWavWindows::viewerShowsAStereoFile()
{
    Analyzer a;
    const QString path = a.write("stereo.wav", stereoSine(8000, 16384));
    WaveformWindow *form = a.frame.openViewer(path);
    QVERIFY(a.frame.isVisible());
    QCOMPARE(form->windowTitle(), "Waveform View - (" + path + ")");
    QCOMPARE(text(form, "fileLabel"), "File: " + path);
    QCOMPARE(text(form, "sizeLabel"), QString("Size: %1 Bytes").arg(44 + 16384 * 4));
    QCOMPARE(text(form, "rateLabel"), QString("8000"));
    QCOMPARE(text(form, "channelsLabel"), QString("Stereo"));
    QCOMPARE(text(form, "bitsLabel"), QString("16 bits"));
    // 16384 frames at 8000 per second last 16384 / 8000 = 2.048 s.
    QCOMPARE(text(form, "lengthLabel"), QString("Length: 2.048 seconds"));
    QCOMPARE(text(form, "frameCountLabel0"), QString("16384"));
    QVERIFY(form->picture(1)->isVisible());
    QVERIFY(form->findChild<QGroupBox *>("channelFrame")->isVisible());
    // The Channel buttons sit inside their frame, below its title and clear
    // of its border; "Samples Selected:" ends inside its own frame.
    const auto *channel = form->findChild<QGroupBox *>("channelFrame");
    for (const char *name : {"leftOption", "rightOption"}) {
        const QRect r = form->findChild<QRadioButton *>(name)->geometry();
        // Each button must start below one line of the frame's font, where the title sits, and end
        // more than 3 pixels above the frame's bottom edge.
        QVERIFY2(r.top() >= channel->fontMetrics().height() && r.bottom() < channel->height() - 3, name);
    }
    const auto *fft = form->findChild<QGroupBox *>("fftFrame");
    const auto *samples = form->findChild<QLabel *>("analysisFramesHeading");
    // The heading's drawn text width, not its widget width, must end 4 pixels short of the FFT
    // frame's right edge.
    QVERIFY(samples->x() + samples->fontMetrics().horizontalAdvance(samples->text()) < fft->width() - 4);
    QVERIFY(channel->geometry().bottom() < fft->height() - 3);
    // Both pictures are 1240 high for stereo.
    QCOMPARE(form->picture(0)->height(), form->picture(1)->height());

    // A press and a drag on the waveform make a selection.
    QWidget *wave = form->picture(0);
    // QTest::mouseMove reports no held button, so a hand-built move carrying LeftButton in its
    // buttons is sent as well; without it the viewer would see a hover, not a drag.
    QTest::mousePress(wave, Qt::LeftButton, {}, QPoint(102, 20));
    QTest::mouseMove(wave, QPoint(302, 20));
    QMouseEvent move(QEvent::MouseMove, QPointF(302, 20), wave->mapToGlobal(QPointF(302, 20)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(wave, &move);
    QTest::mouseRelease(wave, Qt::LeftButton, {}, QPoint(302, 20));
    // Pixels 102 and 302 are 100 and 300 past the picture's 2-pixel border, which at 15 twips a
    // pixel are 1500 and 4500 twips; frameAt turns those into the expected frames.
    const qint64 begin = form->viewer().frameAt(1500);
    const qint64 end = form->viewer().frameAt(4500);
    QCOMPARE(text(form, "selectionBeginFrame"), QString::number(begin));
    QCOMPARE(text(form, "selectionEndFrame"), QString::number(end));
    // The frame count includes both ends of the selection.
    QCOMPARE(text(form, "selectionFrames"), QString::number(end - begin + 1));
    QCOMPARE(text(form, "analysisFramesLabel"), QString("4096"));
    // Beside the waveform: the measurements of the selection, both channels
    // (the left one is the sine, the right one silent).
    QTRY_COMPARE(text(form, "measuresScopeLabel"), QString("Selezione"));
    // Duration in seconds is the inclusive frame count divided by the 8000 Hz rate.
    const QString seconds = QString::number((end - begin + 1) / 8000.0);
    QCOMPARE(text(form, "measureDuration0"), seconds);
    QCOMPARE(text(form, "measureDuration1"), seconds);
    QCOMPARE(text(form, "measureMaximum1"), QString("0"));
    QCOMPARE(text(form, "measureRms1"), QString("0"));
    QVERIFY(text(form, "measureMaximum0").toInt() > 7900);
    QVERIFY(text(form, "measureMinimum0").toInt() < -7900);
    screenshot("-viewer");
}

void TestWavWindows::sameFileTwiceGivesTwoViewers()
{
    Analyzer a;
    // 8001 unsigned 8-bit mono samples at 128, the midpoint, played at 8000 Hz and reported as 1
    // second long.
    const QString path = a.write("mono.wav", simpleWav(1, 8000, 8, QByteArray(8001, char(128))));
    WaveformWindow *first = a.frame.openViewer(path);
    WaveformWindow *second = a.frame.openViewer(path);
    QCOMPARE(a.frame.viewerCount(), 2);
    // Viewers are numbered from 1 in opening order, even when they show the same path.
    QCOMPARE(first->viewer().viewerNumber(), 1);
    QCOMPARE(second->viewer().viewerNumber(), 2);
    QCOMPARE(text(second, "lengthLabel"), QString("Length: 1 seconds"));
    // A click in the first viewer sets only its own selection; the second keeps an empty one.
    QTest::mouseClick(first->picture(0), Qt::LeftButton, {}, QPoint(100, 20));
    QVERIFY(!text(first, "selectionBeginFrame").isEmpty());
    QVERIFY(text(second, "selectionBeginFrame").isEmpty());
    // The second picture stays hidden for a mono file.
    QVERIFY(!second->picture(1)->isVisible());

    // Exit closes the frame with its viewers; numbers keep growing.
    a.frame.findChild<QAction *>("exitAction")->trigger();
    // Retries until neither viewer number resolves to a window.
    QTRY_VERIFY(!a.frame.viewer(1) && !a.frame.viewer(2));
    QVERIFY(!a.frame.isVisible());
    a.frame.openViewer(path);
    QCOMPARE(a.frame.viewerCount(), 3);
    QVERIFY(a.frame.isVisible());
}

void TestWavWindows::notAWavLeavesAnEmptyViewer()
{
    Analyzer a;
    const QString path = a.write("notes.wav", "this is a text file");
    WaveformWindow *form = a.frame.openViewer(path);
    QCOMPARE(a.prompts.shown, QStringList{"Error!!"});
    QVERIFY(text(form, "fileLabel").isEmpty());
    QVERIFY(text(form, "frameCountLabel0").isEmpty());
    QVERIFY(form->windowTitle().isEmpty());
}

void TestWavWindows::analyzeShowsTheSpectrumAndReadout()
{
    Analyzer a;
    // 440 Hz at 28160 per second: bin 512 of 32768 frames.
    const QString path = a.write("sine.wav", stereoSine(28160, 40000));
    WaveformWindow *form = a.frame.openViewer(path);
    QTest::mouseClick(button(form, "analyzeButton"), Qt::LeftButton);
    // Analyzing without a selection only shows a message; no plot window is made.
    QCOMPARE(a.prompts.shown, QStringList{"make a selection before Analyzing!"});
    QVERIFY(!a.frame.frequencyPlot());

    QTest::mouseClick(form->picture(0), Qt::LeftButton, {}, QPoint(2, 20)); // from the start to the end
    // A single click at the picture's left edge selects the whole file, and the analysis takes
    // 32768 of its 40000 frames, the count the plot's title quotes.
    QCOMPARE(text(form, "analysisFramesLabel"), QString("32768"));
    QTest::mouseClick(button(form, "analyzeButton"), Qt::LeftButton);
    FrequencyPlotWindow *plot = a.frame.frequencyPlot();
    QVERIFY(plot);
    QCOMPARE(plot->windowTitle(),
             "Frequency Analysis for first 32768 Samples of " + text(form, "selectionLength") + " Seconds Selected.");
    QCOMPARE(plot->scrollBar()->value(), 12500);

    // The pointer over 440 Hz, x = 15900 (pixel 1060).
    QWidget *canvas = plot->plot();
    // As in the viewer test, a hand-built move follows QTest's so that the canvas gets a move
    // event at pixel 1060; here no button is held.
    QTest::mouseMove(canvas, QPoint(1060, 100));
    QMouseEvent move(QEvent::MouseMove, QPointF(1060, 100), canvas->mapToGlobal(QPointF(1060, 100)), Qt::NoButton,
                     Qt::NoButton, {});
    QApplication::sendEvent(canvas, &move);
    QCOMPARE(text(plot, "frequencyLabel"), QString("440"));
    QCOMPARE(text(plot, "noteLabel"), QString("(A)"));
    QCOMPARE(text(plot, "octaveLabel"), QString("Octave: 4"));
    // The frequency readout is drawn in pure blue.
    QCOMPARE(plot->findChild<QLabel *>("frequencyLabel")->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    a.frame.resize(1600, 1000);
    screenshot("-spectrum");

    // The right channel is silent: a second analysis replaces the plot.
    form->findChild<QRadioButton *>("rightOption")->setChecked(true);
    QTest::mouseClick(button(form, "analyzeButton"), Qt::LeftButton);
    // Analyzing again, here on the silent right channel, reuses the same FrequencyPlotWindow
    // instead of opening another.
    QCOMPARE(a.frame.frequencyPlot(), plot);
}

void TestWavWindows::playsWithTheRealPlayerAndEnds()
{
    // The real player, whatever sound output this machine has: a short
    // selection plays (silently without a sound card) and the viewer is
    // idle again soon after its end.
    QTemporaryDir dir;
    const QString path = dir.filePath("short.wav");
    // 8000 unsigned 8-bit samples at 8000 Hz: one second of silence.
    QVERIFY(writeFile(path, simpleWav(1, 8000, 8, QByteArray(8000, char(128)))));
    ScriptedPrompts prompts;
    MultimediaWavePlayer player;
    WavViewer viewer(prompts, player);
    QVERIFY(viewer.loadFile(path, 1));
    viewer.mousePress(Qt::LeftButton, WavViewer::Surface::Wave, 0);
    // Dragging from 0 to three tenths of kWaveWidth selects the first 300 ms of the one-second
    // file.
    viewer.mouseMove(Qt::LeftButton, WavViewer::Surface::Wave, kWaveWidth * 3 / 10); // 300 ms
    viewer.play();
    QVERIFY(!viewer.isIdle());
    // Polls for up to 5 s, far longer than the 300 ms selection.
    QTRY_VERIFY_WITH_TIMEOUT(viewer.isIdle(), 5000);
    QVERIFY(viewer.playButtonsEnabled());
    // Any message is about the missing output, never an error left hanging.
    for (const QString &shown : prompts.shown)
        QVERIFY2(shown.contains("audio"), qPrintable(shown));
}

// A narrow selection of a long file (under 100 twips, over 500 ms) gets the
// plain cursor: over the navy selection it is drawn white, not black.
void TestWavWindows::playCursorShowsOverANarrowSelection()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("lunga.wav");
    // 60 seconds at 8000 Hz, long enough that the 90-twip selection below spans more than 500 ms.
    QVERIFY(writeFile(path, simpleWav(1, 8000, 8, QByteArray(60 * 8000, char(128)))));
    FakeClock clock;
    ScriptedPrompts prompts;
    auto player = std::make_unique<FakeWavePlayer>(clock);
    FakeWavePlayer *fake = player.get();
    WaveformWindow form(prompts, std::move(player));
    form.show();
    QVERIFY(form.loadFile(path, 1));
    WavViewer &viewer = form.viewer();
    viewer.mousePress(Qt::LeftButton, WavViewer::Surface::Wave, 3000);
    viewer.mouseMove(Qt::LeftButton, WavViewer::Surface::Wave, 3090);
    viewer.mouseRelease();
    viewer.play();
    QCOMPARE(viewer.cursorLines(), WavViewer::CursorLines::Plain);
    // Advancing the fake clock by 300 ms moves the play cursor into the selection without any real
    // waiting.
    fake->advance(300);
    const QImage shot = form.picture(0)->grab().toImage();
    // Example: a cursor at 3045 twips lands on pixel 2 + 203 = 205, between the bounds 202 and 208
    // checked next.
    const int x = 2 + viewer.cursorX() / 15; // the picture's border, then twips to pixels
    QVERIFY(x > 2 + 3000 / 15 && x < 2 + 3090 / 15);
    // Samples a quarter of the way down, over the selection, where the plain cursor must be white.
    const QColor at = shot.pixelColor(x, shot.height() / 4);
    QVERIFY2(at == QColor(Qt::white), qPrintable(at.name()));
}

// A stereo wave at full scale covers every pixel of its picture; the
// channel's name still stands out on its own patch of background.
void TestWavWindows::channelNamesShowOverALoudWave()
{
    WaveTrace trace;
    trace.stereo = true;
    trace.height = kWaveHeightStereo;
    // Every column spans from 0 to the full stereo height, so the wave alone would cover the whole
    // picture.
    for (auto &columns : trace.columns)
        columns.assign(size_t(kWaveWidth / kWaveTwipsPerPixel), WaveColumn{0, kWaveHeightStereo});
    for (const WavePicture which : {WavePicture::Plain, WavePicture::RightPlain}) {
        const QImage image = drawWavePicture(trace, which);
        int clear = 0;
        // Counts window-coloured pixels in the 24 by 12 corner where the channel name sits; more
        // than 20 of those 288 must stay background.
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 24; ++x)
                clear += image.pixelColor(x, y) == waveColours::window;
        QVERIFY2(clear > 20, qPrintable(QString::number(clear)));
    }
}

QTEST_MAIN(TestWavWindows)
#include "tst_wavwindows.moc"
