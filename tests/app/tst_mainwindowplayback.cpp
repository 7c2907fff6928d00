// The playback, time-scale and peak frames of the main window, driven
// through their widgets offscreen on the fake clock.

#include "fakes/MainWindowRig.h"
#include "platform/AppPaths.h"
#include "engine/RecordingBytes.h"
#include "core/Database.h"
#include "render/TestSpectrum.h"
#include "app/MainWindow.h"
#include "engine/schedule/Scheduler.h"
#include "app/KnobsWindow.h"
#include "app/WaitWindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace zelvane;
using namespace zelvane::test;

namespace {

// Lamp colours compared below: orange for a lit lamp, white for one started afresh.
const QColor kLampOrange(255, 128, 0);
const QColor kLampWhite(255, 255, 255);

// Adds to the shared main-window rig helpers that start and run a playback and read lamp colours.
struct Harness : MainWindowRig
{
    // Writes the bytes under the title, queues that file as the answer to Play's file choice, then
    // clicks Play. The title is the name the window shows.
    void play(const QString &title, const QByteArray &bytes)
    {
        prompts.answers.push_back(QVariant::fromValue(FileChoice{write(title, bytes), title}));
        child(QStringLiteral("playButton"))->click();
    }

    // Advances the fake clock by 10 before each step until the playback ends. The step cap keeps a
    // playback that never ends from hanging the test.
    void runPlayback(int steps = 100000)
    {
        for (int i = 0; i < steps && form->playback().isPlaying(); ++i) {
            clock.advance(10);
            form->playback().step();
        }
    }

    // Lamps are labels named by a prefix and an index, for example "alertLamp0" to "alertLamp4".
    // Their colour is the Window role of the palette.
    QColor lamp(const QString &name, int i) const
    {
        return child<QLabel>(name + QString::number(i))->palette().color(QPalette::Window);
    }
};

} // namespace

class TestMainWindowPlayback : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void playShowsTheRecordingAndEnds();
    void liveSessionLeavesScrollMinimumAndLamps();
    void timeScaleButtonsRewriteCaptions();
    void searchShowsWaitWindowForFourSquares();
    void playbackFeedsMarkNotesAndSpectrum();
    void playAndReplayBesideAWaitingSchedule();
};

void TestMainWindowPlayback::playShowsTheRecordingAndEnds()
{
    Harness h;
    QByteArray bytes = headerBytes("serra");
    // Three records after the header, five, five and six seconds apart.
    for (const char *time : {"10:15:35", "10:15:40", "10:15:46"})
        bytes += flatRecord(128, time);
    // Set before Play, so the playback runs at this speed from its first step.
    h.form->timeScale().settings().playbackSpeed = 0;
    h.play(QStringLiteral("serra 1.txt"), bytes);

    MainWindow &form = *h.form;
    QVERIFY(form.playback().isPlaying());
    // The title ends with the file name in brackets after the window's own name.
    QVERIFY(form.windowTitle().endsWith(QStringLiteral("piante  [serra 1.txt]")));
    QCOMPARE(h.child<QLabel>(QStringLiteral("startTimeLabel"))->text(), QStringLiteral("10:15:30"));
    QVERIFY(h.child<QLabel>(QStringLiteral("elapsedLabel"))->isHidden());
    // Start is disabled while a playback runs and is enabled again once it ends, as checked below.
    QVERIFY(!h.child(QStringLiteral("startButton"))->isEnabled());
    auto *scroll = h.child<QScrollBar>(QStringLiteral("positionScrollBar"));
    QVERIFY(scroll->isEnabled());
    // The scroll bar is enabled for seeking and starts at 1; its maximum goes from 4 to 5 once the
    // playback has read to the end.
    QCOMPARE(scroll->minimum(), 1);
    QCOMPARE(scroll->maximum(), 4);
    // No knob settings saved for it: the knobs read 0 and their window stays shut.
    QCOMPARE(form.knobWindow()->knobs(), (KnobsWindow::Knobs{0, 0, 0, 0}));
    QVERIFY(!form.knobWindow()->isVisible());

    // At speed 0 a single step already reaches the last record, 10:15:46, with 5 in the record
    // box.
    form.playback().step();
    QCOMPARE(h.child<QLineEdit>(QStringLiteral("recordNumberBox"))->text(), QStringLiteral("5"));
    QCOMPARE(h.child<QLabel>(QStringLiteral("readingTimeLabel"))->text(), QStringLiteral("10:15:46"));
    h.runPlayback();
    QCOMPARE(h.prompts.shown.mid(1), QStringList{QStringLiteral("Fine della lettura")}); // after the update question
    // At the end the scroll bar sits on its new maximum.
    QCOMPARE(scroll->maximum(), 5);
    QCOMPARE(scroll->value(), 5);
    QVERIFY(h.child(QStringLiteral("startButton"))->isEnabled());

    // Pause and a click on the chart frame toggle the same pause.
    h.child(QStringLiteral("pauseButton"))->click();
    QVERIFY(form.activity().isPaused());
    // A paused Pause button turns yellow.
    QCOMPARE(h.child(QStringLiteral("pauseButton"))->palette().color(QPalette::Button), QColor(255, 255, 0));
    // The click lands inside the chart frame at (5, 5) and resumes the playback.
    QTest::mouseClick(h.child<QWidget>(QStringLiteral("chartFrame")), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!form.activity().isPaused());

    // A seek by the user moves the next record to read.
    scroll->setValue(2);
    // Seeking updates both the playback position and the record box at once, with no step in
    // between.
    QCOMPARE(form.playback().recordNumber(), 2);
    QCOMPARE(h.child<QLineEdit>(QStringLiteral("recordNumberBox"))->text(), QStringLiteral("2"));
}

void TestMainWindowPlayback::liveSessionLeavesScrollMinimumAndLamps()
{
    Harness h;
    MainWindow &form = *h.form;
    h.form->timeScale().settings().playbackSpeed = 0;
    // A playback lights every lamp; a live session's start leaves them lit.
    h.play(QStringLiteral("picchi.txt"),
           headerBytes() + dataBytes([](int p) { return p % 2 ? 250 : 5; }, [](int) { return 128; }));
    h.runPlayback();
    for (int i = 0; i < 5; ++i)
        QCOMPARE(h.lamp(QStringLiteral("alertLamp"), i), kLampOrange);

    // The live recorder returns a flat 128 on both channels, so nothing new is lit during the
    // session.
    h.recorder.source = [](long long) { return std::pair<int, int>{128, 128}; };
    h.prompts.answers.push_back(false); // no recording
    h.child(QStringLiteral("startButton"))->click();
    QVERIFY(form.session().isRunning());
    // Twenty steps of 10 on the fake clock, 200 in all.
    for (int t = 0; t < 200; t += 10) {
        h.clock.advance(10);
        form.session().step();
    }
    auto *scroll = h.child<QScrollBar>(QStringLiteral("positionScrollBar"));
    // During a live session the scroll bar is disabled but keeps its minimum of 1.
    QVERIFY(!scroll->isEnabled());
    QCOMPARE(scroll->minimum(), 1);
    // Both the alert lamps and the held lamps stay as the playback left them.
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(h.lamp(QStringLiteral("alertLamp"), i), kLampOrange);
        QCOMPARE(h.lamp(QStringLiteral("heldAlertLamp"), i), kLampOrange);
    }
    h.child(QStringLiteral("stopButton"))->click();
    // One step after Stop lets the session end before the minimum is checked again.
    form.session().step();
    QCOMPARE(scroll->minimum(), 1);

    // Playback starts the permanent lamps afresh.
    h.form->timeScale().settings().playbackSpeed = 1000;
    // A single flat record; right after Play the held lamps are white again.
    h.play(QStringLiteral("piatto.txt"), headerBytes() + flatRecord());
    for (int i = 0; i < 5; ++i)
        QCOMPARE(h.lamp(QStringLiteral("heldAlertLamp"), i), kLampWhite);
}

void TestMainWindowPlayback::timeScaleButtonsRewriteCaptions()
{
    Harness h;
    h.child(QStringLiteral("zoomInButton"))->click();
    h.child(QStringLiteral("zoomInButton"))->click();
    // The captions fit seconds per screen as the base times the zoom and seconds per square as a
    // twentieth of that: 20 × 4 = 80 and 80 / 20 = 4.
    QCOMPARE(h.child<QLineEdit>(QStringLiteral("zoomBox"))->text(), QStringLiteral("4"));
    QCOMPARE(h.child<QLineEdit>(QStringLiteral("secondsPerScreenCaption"))->text(), QStringLiteral("80 Secondi per grafico"));
    QCOMPARE(h.child<QLineEdit>(QStringLiteral("secondsPerSquareCaption"))->text(),
             QStringLiteral("4 Secondi per quadretto"));
    QCOMPARE(h.child<QLineEdit>(QStringLiteral("secondsPerSquareBox"))->text(), QStringLiteral("4"));

    for (int i = 0; i < 4; ++i)
        h.child(QStringLiteral("fewerSecondsButton"))->click(); // 20 -> 1 s per screen
    for (int i = 0; i < 3; ++i)
        h.child(QStringLiteral("zoomInButton"))->click(); // zoom 6, 8, 10
    h.child(QStringLiteral("zoomOutButton"))->click();  // back to 8
    // Base 1 and zoom 8 give 8 seconds per screen and 8 / 20 = 0.4 per square, written with a
    // decimal point.
    QCOMPARE(h.child<QLineEdit>(QStringLiteral("secondsPerScreenCaption"))->text(), QStringLiteral("8 Secondi per grafico"));
    QCOMPARE(h.child<QLineEdit>(QStringLiteral("secondsPerSquareCaption"))->text(),
             QStringLiteral("0.4 Secondi per quadretto"));

    h.child(QStringLiteral("speedSlowerButton"))->click(); // "-": 4 -> 5
    QCOMPARE(h.child<QLineEdit>(QStringLiteral("speedBox"))->text(), QStringLiteral("5"));
    // The speed box counts the other way from the button names: slower raises it and faster lowers
    // it by one per click.
    h.child(QStringLiteral("speedFasterButton"))->click();
    h.child(QStringLiteral("speedFasterButton"))->click(); // "+": 5 -> 3
    QCOMPARE(h.child<QLineEdit>(QStringLiteral("speedBox"))->text(), QStringLiteral("3"));
}

void TestMainWindowPlayback::searchShowsWaitWindowForFourSquares()
{
    Harness h;
    MainWindow &form = *h.form;
    form.timeScale().settings().playbackSpeed = 1000;
    QByteArray bytes = headerBytes();
    // Five flat records, then one whose first channel rises to 240 at reading 200 alone.
    for (int n = 0; n < 5; ++n)
        bytes += flatRecord();
    bytes += dataBytes([](int p) { return p == 200 ? 240 : 128; }, [](int) { return 128; });
    h.play(QStringLiteral("cerca.txt"), bytes);
    form.playback().step();

    // Row 3 is the fourth entry, "4" squares.
    h.child<QListWidget>(QStringLiteral("triggerSquaresList"))->setCurrentRow(3); // "4"
    h.child(QStringLiteral("peakSearchButton"))->click();
    // The wait window appears as soon as the search starts and hides when it ends.
    QVERIFY(form.waitWindow()->isVisible());
    // searchStep is called directly until the search stops, so the test waits on no timer.
    while (form.playback().isSearching())
        form.playback().searchStep();
    QVERIFY(!form.waitWindow()->isVisible());
    // The search ends with 7 in the record box and the playback not paused.
    QCOMPARE(h.child<QLineEdit>(QStringLiteral("recordNumberBox"))->text(), QStringLiteral("7"));
    QVERIFY(!form.activity().isPaused());
}

// QTEST_MAIN needs only the class declared above; the two slots defined after it still belong to
// the test class.
QTEST_MAIN(TestMainWindowPlayback)
#include "tst_mainwindowplayback.moc"

void TestMainWindowPlayback::playbackFeedsMarkNotesAndSpectrum()
{
    Harness h;
    QByteArray bytes = headerBytes("serra");
    bytes += flatRecord(128, "10:15:35");
    bytes += flatRecord(200, "10:15:40");
    // The mark goes into the database in the program folder, on record 1 of "serra 2.txt", the
    // file played below.
    Database db(programFile(QStringLiteral("zelvane.mdb")));
    QVERIFY(db.connectDatabase());
    QVERIFY(db.insertMark(QStringLiteral("serra 2.txt"), 1));
    QVERIFY(db.updateMarkNote(QStringLiteral("serra 2.txt"), 1, QStringLiteral("foglia mossa")));
    db.release();
    // Checked before Play so that mark notes are shown from the first screen.
    h.child<QCheckBox>(QStringLiteral("showMarkNotesBox"))->setChecked(true);
    h.form->timeScale().settings().playbackSpeed = 0;
    h.play(QStringLiteral("serra 2.txt"), bytes);

    // At the start the spectrum takes the last record's increspature alone.
    const SpectrumData &spectrum = h.form->spectrum().data();
    QCOMPARE(spectrum.spectrumSamples(1, 1), toFixed(200));
    // The second slot stays at zero until a record has been played to its end.
    QCOMPARE(spectrum.spectrumSamples(1, 2), Fixed4(0));

    // The first screen shows the comment of its mark, headed by the time of
    // the record just read; each record played to its end feeds the spectrum.
    h.form->playback().step();
    QCOMPARE(h.child<QPlainTextEdit>(QStringLiteral("markNoteBox"))->toPlainText(),
             QStringLiteral("n° Record 1 alle 10:15:35\nfoglia mossa"));
    h.runPlayback();
    // After the whole playback the first slot still holds 200, and the second now holds 128, the
    // first record's level.
    QCOMPARE(spectrum.spectrumSamples(1, 1), toFixed(200));
    QCOMPARE(spectrum.spectrumSamples(1, 2), toFixed(128));
}

void TestMainWindowPlayback::playAndReplayBesideAWaitingSchedule()
{
    Harness h;
    // Start 23:58, cycle 00:01, interval 24:00; the phase check below confirms the schedule is
    // waiting, not running.
    QVERIFY(h.form->scheduler().prepareStart({"23", "58", "00", "01", "24", "00"}));
    QVERIFY(h.form->scheduler().start(h.dir.filePath("serra.txt")));
    QCOMPARE(h.form->scheduler().phase(), Scheduler::Phase::Waiting);
    // Play is accepted while the schedule waits.
    h.play(QStringLiteral("serra 3.txt"), headerBytes("serra") + flatRecord());
    QVERIFY(h.form->playback().isPlaying());
    // The main Stop ends the playback and leaves the schedule waiting.
    h.child(QStringLiteral("stopButton"))->click();
    // One step lets Stop take effect.
    h.form->playback().step();
    QVERIFY(!h.form->playback().isPlaying());
    QCOMPARE(h.form->scheduler().phase(), Scheduler::Phase::Waiting);
    h.prompts.shown.clear();
    // Replay raises no prompt and starts the playback again, while the schedule stays waiting
    // throughout.
    h.child(QStringLiteral("replayButton"))->click();
    QCOMPARE(h.prompts.shown, QStringList{});
    QVERIFY(h.form->playback().isPlaying());
    QCOMPARE(h.form->scheduler().phase(), Scheduler::Phase::Waiting);
}
