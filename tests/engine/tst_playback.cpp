#include "PlayRig.h"
#include "Version.h"
#include "engine/live/RecordingControl.h"
#include "engine/schedule/Scheduler.h"
#include "engine/live/StartDialogs.h"

#include <QSignalSpy>
#include <QTest>

using namespace zelvane;
using namespace zelvane::test;

class TestPlayback : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void headerOnlyEndsAtOnce();
    void threeRecordsDrawEverySampleDecoded();
    void zoomPicksSamples_data();
    void zoomPicksSamples();
    void paceIsTwoVMillisecondsPerPoint();
    void speedZeroRunsInSlices();
    void wrapStartsNextRecordAndClearsScreenLamps();
    void jumpsAndScrollBar();
    void pauseHoldsAndStopEnds();
    void replayAndPlayDialog();
    void playDuringPlaybackEndsItSilently();
    void knobSettings();
    void badInput_data();
    void badInput();
    void fileShrinksWhilePlaying();
    void longRecordingSeeks();
    void durationLimitCountsMinutes();
    void cycleEndsAPlaybackBesideTheWait();
    void aScheduleLeavesPlaybacksWhole();
};

void TestPlayback::headerOnlyEndsAtOnce()
{
    PlayRig p;
    p.use(headerBytes("  il mio commento  "));
    p.r.trace.look().triggerEnabled = true; // the end then also clears the pause and hides the wait window
    QSignalSpy start(&p.play, &Playback::startTimeChanged);
    QSignalSpy wait(&p.play, &Playback::waitWindowChanged);
    p.play.playRecording();
    QVERIFY(p.play.isPlaying());
    QCOMPARE(start.value(0).value(0).toString(), QStringLiteral("10:15:30"));
    QCOMPARE(p.control.current().description(), QStringLiteral("Nome del file:rec.txt\r\ndata e ora creazione file: "
                                                "11/12/2026 10:15:30:100:0:20\r\ncommento: il mio commento"));
    p.play.step();
    QVERIFY(!p.play.isPlaying());
    QCOMPARE(p.r.prompts.shown, QStringList{kEnd});
    QVERIFY(p.r.activity.stopRequested());
    QCOMPARE(p.play.recordCount(), 1);
    QVERIFY(!p.r.activity.isPaused());
    QCOMPARE(wait.size(), 1);
    QCOMPARE(wait[0].value(0).toBool(), false);
    // The spectrum is fed once, at the start, from the last record (the header).
    QCOMPARE(p.spectra, QList<QByteArray>{QByteArray("11/1-")});
}

void TestPlayback::threeRecordsDrawEverySampleDecoded()
{
    PlayRig p;
    // Bytes a foreign file may hold: 0, 9, 10, 26 and 255 read as 1, 8, 11, 27, 254.
    const auto incr = [](int pos) {
        switch (pos) {
        case 1: return 0;
        case 2: return 9;
        case 3: return 10;
        case 4: return 26;
        case 5: return 255;
        default: return (pos * 7) % 200 + 30;
        }
    };
    p.use(headerBytes() + dataBytes(incr, incr, "10:15:35") + dataBytes(incr, incr, "10:15:40")
          + dataBytes(incr, incr, "10:15:46"));
    QSignalSpy times(&p.play, &Playback::recordTimeChanged);
    QSignalSpy scroll(&p.play, &Playback::scrollMoved);
    p.play.playRecording();
    p.run();

    QCOMPARE(p.r.prompts.shown, QStringList{kEnd});
    const QList<double> ys = p.traceYs();
    QCOMPARE(ys.size(), 3 * 512);
    const int expectedFirst[] = {1, 8, 11, 27, 254};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(ys[i], screenY(expectedFirst[i]));
    for (int k = 0; k < ys.size(); ++k) {
        const int pos = k % 512 + 1;
        if (pos > 5)
            QCOMPARE(ys[k], screenY((pos * 7) % 200 + 30));
    }
    QCOMPARE(p.play.sampleCount(), 3 * 512);
    QCOMPARE(times.last().value(0).toString(), QStringLiteral("10:15:46"));
    // After the last record is drawn to its end the bar's maximum is the count + 1.
    QCOMPARE(scroll.last().value(0).toInt(), 5);
    QCOMPARE(scroll.last().value(1).toInt(), 5);
    QCOMPARE(p.play.recordNumber(), 5);
    QCOMPARE(p.screens, QList<int>{1});
    // Records read after a record drawn to its end feed the spectrum with both channels.
    QCOMPARE(p.spectra.size(), 3);
    QVERIFY(p.spectra[1].endsWith('+') && p.spectra[2].endsWith('+'));
}

void TestPlayback::zoomPicksSamples_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QList<int>>("positions"); // drawn per record
    QTest::addColumn<double>("zoomAfter");

    QList<int> even;
    for (int p = 2; p <= 512; p += 2)
        even << p;
    QList<int> third;
    for (int p = 3; p <= 510; p += 3)
        third << p;
    third << 512;
    QList<int> all;
    for (int p = 1; p <= 512; ++p)
        all << p;
    QTest::newRow("2") << 2.0 << even << 2.0;
    QTest::newRow("3 ends on 512") << 3.0 << third << 3.0;
    QTest::newRow("1000 draws only 512") << 1000.0 << QList<int>{512} << 1000.0;
    QTest::newRow("0.5 becomes 1") << 0.5 << all << 1.0;
    QTest::newRow("not a number counts as 0, becomes 1") << 0.0 << all << 1.0;
}

void TestPlayback::zoomPicksSamples()
{
    QFETCH(double, zoom);
    QFETCH(QList<int>, positions);
    QFETCH(double, zoomAfter);
    PlayRig p;
    const auto value = [](int pos) { return pos % 200 + 30; };
    p.use(headerBytes() + dataBytes(value, value));
    p.r.settings.xZoom = zoom;
    QSignalSpy settings(&p.play, &Playback::settingsChanged);
    p.play.playRecording();
    p.run();
    QList<double> expected;
    for (int pos : positions)
        expected << screenY(value(pos));
    QCOMPARE(p.traceYs(), expected);
    QCOMPARE(p.r.settings.xZoom, zoomAfter);
    QCOMPARE(settings.isEmpty(), zoom >= 1);
}

void TestPlayback::paceIsTwoVMillisecondsPerPoint()
{
    PlayRig p;
    p.use(headerBytes() + records(3));
    p.r.settings.playbackSpeed = 4; // 8 ms per point
    p.play.playRecording();
    p.play.step();
    QCOMPARE(p.play.sampleCount(), 1);
    p.r.clock.advance(7);
    p.play.step();
    QCOMPARE(p.play.sampleCount(), 1);
    p.r.clock.advance(1);
    p.play.step();
    QCOMPARE(p.play.sampleCount(), 2);
    // A step that comes late draws the points that fell due, back to back.
    p.r.clock.advance(80);
    p.play.step();
    QCOMPARE(p.play.sampleCount(), 12);
    // Uneven wake-ups do not make the pace drift: 1 s later, 125 more points.
    for (int t = 0; t < 1000; t += 3) {
        p.r.clock.advance(3);
        p.play.step();
    }
    QCOMPARE(p.play.sampleCount(), 12 + 125);
    // A new speed applies to the next point.
    p.r.settings.playbackSpeed = 20;
    p.r.clock.advance(8);
    p.play.step();
    const auto before = p.play.sampleCount();
    p.r.clock.advance(37);
    p.play.step();
    QCOMPARE(p.play.sampleCount(), before);
    p.r.clock.advance(1);
    p.play.step();
    QCOMPARE(p.play.sampleCount(), before + 1);
}

void TestPlayback::speedZeroRunsInSlices()
{
    PlayRig p;
    p.use(headerBytes() + records(20));
    p.play.playRecording();
    // The clock stands still: one step still ends, after a bounded number of points.
    p.play.step();
    const auto first = p.play.sampleCount();
    QVERIFY(first > 100);
    QVERIFY(first < 20 * 512);
    QVERIFY(p.play.isPlaying());
    p.run();
    // A screen holds 2001 points (x 6 to 12006); the wrap skips the rest of
    // its last record, so each screen takes four records: five screens.
    QCOMPARE(p.play.sampleCount(), 5 * 2001);
}

void TestPlayback::wrapStartsNextRecordAndClearsScreenLamps()
{
    PlayRig p;
    // Record 2 starts with a peak of four squares; the others lie on the centre line.
    p.use(headerBytes() + dataBytes([](int pos) { return pos == 1 ? 240 : 128; }, [](int) { return 128; })
          + records(3));
    p.r.settings.secondsPerScreen = 0.1; // xStep 1200: a screen holds eleven points
    // Lamps left lit from before (a peak far beyond four squares): a new
    // playback clears both columns.
    p.r.trace.plotReading({255, 128});
    QCOMPARE(p.r.trace.alertPermLit(), (std::array<bool, 5>{true, true, true, true, true}));
    p.play.playRecording();
    QCOMPARE(p.r.trace.alertPermLit(), (std::array<bool, 5>{}));
    QCOMPARE(p.r.trace.alertLit(), (std::array<bool, 5>{}));

    p.r.settings.playbackSpeed = 1000; // one point per step
    while (p.play.sampleCount() < 11) {
        p.r.clock.advance(2000);
        p.play.step();
    }
    QCOMPARE(p.play.sampleCount(), 11);
    QCOMPARE(p.r.trace.alertLit(), (std::array<bool, 5>{true, true, true, true, true}));
    QCOMPARE(p.r.trace.displayedRecord(), 1);
    // The next pass wraps: the rest of record 2 is skipped, record 3 begins the screen.
    p.r.clock.advance(2000);
    p.play.step();
    QCOMPARE(p.r.trace.displayedRecord(), 3);
    QCOMPARE(p.play.recordNumber(), 4);
    QCOMPARE(p.r.trace.alertLit(), (std::array<bool, 5>{}));
    QCOMPARE(p.r.trace.alertPermLit(), (std::array<bool, 5>{true, true, true, true, true}));
    QCOMPARE(p.screens, (QList<int>{1, 3}));
    // The new screen's trace starts one step in, at x 1200, with a dot at
    // its first reading's height: nothing joins it to the last screen.
    const QList<QLineF> trace = p.r.chart.linesIn(kYellow);
    QVERIFY(!trace.isEmpty());
    QCOMPARE(trace.last(), QLineF(1200, screenY(128), 1200, screenY(128)));
}

void TestPlayback::jumpsAndScrollBar()
{
    PlayRig p;
    p.use(headerBytes() + records(19)); // records 1..20
    p.r.settings.playbackSpeed = 1000;
    p.play.playRecording();
    p.play.step(); // reads record 2
    QCOMPARE(p.play.recordNumber(), 3);

    p.play.nextClicked(); // record on screen 2 -> next screen at 7
    QCOMPARE(p.play.recordNumber(), 7);
    p.r.clock.advance(2000);
    p.play.step();
    QCOMPARE(p.r.trace.displayedRecord(), 7);
    QCOMPARE(p.play.recordNumber(), 8);

    p.play.backClicked(); // 8 - 4
    QCOMPARE(p.play.recordNumber(), 4);
    QCOMPARE(p.play.posInRecord(), 0);
    p.play.backClicked(); // 4 or less: nothing
    QCOMPARE(p.play.recordNumber(), 4);

    // The last pass read a record that no bar has shown yet: a change then
    // is the loop's and only re-arms the flag; the user's next one seeks.
    QVERIFY(!p.play.scrollFromUser());
    p.play.scrollChanged(15);
    QCOMPARE(p.play.recordNumber(), 4);
    QVERIFY(p.play.scrollFromUser());
    p.play.scrollChanged(17);
    QCOMPARE(p.play.recordNumber(), 17);
    QVERIFY(p.play.jumpPending());
    p.play.nextClicked(); // 20 < 17 + 4: nothing
    QCOMPARE(p.play.recordNumber(), 17);
    p.r.clock.advance(2000);
    p.play.step();
    QCOMPARE(p.r.trace.displayedRecord(), 17);
    QCOMPARE(p.screens, (QList<int>{1, 7, 17}));
}

void TestPlayback::pauseHoldsAndStopEnds()
{
    PlayRig p;
    p.use(headerBytes() + records(3));
    QSignalSpy pause(&p.play, &Playback::pauseChanged);
    p.play.playRecording();
    p.r.settings.playbackSpeed = 5;
    p.play.step();
    p.play.pauseClicked();
    QCOMPARE(p.r.activity.state(), SessionActivity::State::Paused);
    QCOMPARE(pause.last().value(0).toBool(), true);
    const auto drawn = p.play.sampleCount();
    p.run(50);
    QCOMPARE(p.play.sampleCount(), drawn);
    p.play.pauseClicked();
    QCOMPARE(pause.last().value(0).toBool(), false);
    p.play.step();
    QCOMPARE(p.play.sampleCount(), drawn + 1);

    // Stop pressed while paused ends the playback with its message.
    p.play.pauseClicked();
    p.r.session.stopAction();
    QVERIFY(!p.r.activity.isPaused());
    p.run(3);
    QVERIFY(!p.play.isPlaying());
    QCOMPARE(p.r.prompts.shown, QStringList{kEnd});
}

void TestPlayback::replayAndPlayDialog()
{
    PlayRig p;
    p.play.replayClicked();
    QCOMPARE(p.r.prompts.shown,
             QStringList{QStringLiteral("nessun file è stato già mandato in play, selezionare prima un file "
                                        "tramite il tasto play")});
    QVERIFY(!p.play.isPlaying());

    p.use(headerBytes() + records(1), QStringLiteral("l'orto.txt"));
    const QString path = p.control.current().path();
    // A cancelled dialog keeps the current recording; RePlay plays it.
    p.r.prompts.answers.push_back(QVariant::fromValue(FileChoice{}));
    QSignalSpy caption(&p.play, &Playback::captionChanged);
    playClicked(p.play, p.r.session, p.control.current(), p.r.prompts);
    QCOMPARE(p.r.prompts.filters, QStringList{QStringLiteral("Text files (*.TXT)|*.txt")});
    QVERIFY(!p.play.isPlaying());
    QCOMPARE(p.control.current().path(), path);
    QVERIFY(caption.isEmpty());

    QSignalSpy cleared(&p.play, &Playback::flyNoteCleared);
    p.play.replayClicked();
    QVERIFY(p.play.isPlaying());
    QCOMPARE(cleared.size(), 1);
    p.run();

    p.r.prompts.answers.push_back(QVariant::fromValue(FileChoice{path, QStringLiteral("l'orto.txt")}));
    playClicked(p.play, p.r.session, p.control.current(), p.r.prompts);
    QVERIFY(p.play.isPlaying());
    QCOMPARE(caption.value(0).value(0).toString(),
             QStringLiteral("Zelvane - Ver. %1 - Progetto per lo studio del comportamento delle piante  [l'orto.txt]")
                 .arg(QLatin1String(kVersionText)));
}

void TestPlayback::playDuringPlaybackEndsItSilently()
{
    PlayRig p;
    p.use(headerBytes() + records(4));
    p.r.settings.playbackSpeed = 1;
    p.play.playRecording();
    p.run(3);
    QVERIFY(p.play.recordNumber() > 2);
    p.play.playRecording();
    QVERIFY(p.play.isPlaying());
    QCOMPARE(p.play.recordNumber(), 2);
    QCOMPARE(p.play.sampleCount(), 0);
    p.run();
    QCOMPARE(p.r.prompts.shown, QStringList{kEnd});
    // One screen of 2001 points; its wrap lands past the last record.
    QCOMPARE(p.play.sampleCount(), 2001);
}

void TestPlayback::knobSettings()
{
    PlayRig p;
    QSignalSpy knobs(&p.play, &Playback::knobSettingsLoaded);
    p.use(headerBytes(), QStringLiteral("senza manopole.txt"));
    p.play.playRecording();
    QCOMPARE(knobs.last().value(0).value<Playback::Knobs>(), (Playback::Knobs{0, 0, 0, 0}));
    QCOMPARE(knobs.last().value(1).toBool(), false);

    QVERIFY(p.db.insertKnobs(QStringLiteral("l'orto.txt"), 3, 5, 7, 11));
    p.use(headerBytes(), QStringLiteral("l'orto.txt"));
    p.play.playRecording();
    QCOMPARE(knobs.last().value(0).value<Playback::Knobs>(), (Playback::Knobs{3, 5, 7, 11}));
    QCOMPARE(knobs.last().value(1).toBool(), true);
}

void TestPlayback::badInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("drawn");
    QTest::addColumn<QString>("message"); // start of what is shown

    QTest::newRow("empty file") << QByteArray() << 0 << QStringLiteral("Il file ");
    QTest::newRow("shorter than a header") << QByteArray(1000, 'x') << 0 << QStringLiteral("Il file ");
    QTest::newRow("a part record at the end is left out")
        << headerBytes() + records(2) + QByteArray(2000, 'x') << 1024 << kEnd;
    QTest::newRow("not a recording: plays what it holds")
        << QByteArray(3 * 2052, 'A') << 1024 << kEnd;
    QTest::newRow("stamp that is not a time") << headerBytes() + flatRecord(128, "ab:cd:ef") << 512 << kEnd;
}

void TestPlayback::badInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, drawn);
    QFETCH(QString, message);
    PlayRig p;
    p.use(bytes);
    QSignalSpy times(&p.play, &Playback::recordTimeChanged);
    p.play.playRecording();
    p.run();
    QVERIFY(!p.play.isPlaying());
    QVERIFY(p.r.activity.stopRequested());
    QCOMPARE(p.play.sampleCount(), drawn);
    QCOMPARE(p.r.prompts.shown.size(), 1);
    QVERIFY2(p.r.prompts.shown[0].startsWith(message), qPrintable(p.r.prompts.shown[0]));
    for (const auto &call : times)
        QVERIFY(QTime::fromString(call.value(0).toString(), QStringLiteral("HH:mm:ss")).isValid());
}

void TestPlayback::fileShrinksWhilePlaying()
{
    PlayRig p;
    // Long enough that what is cut off lies beyond what has been read ahead.
    p.use(headerBytes() + records(39));
    p.play.playRecording();
    p.play.step();
    QFile::resize(p.control.current().path(), 20 * 2052);
    p.run();
    QVERIFY(!p.play.isPlaying());
    QCOMPARE(p.r.prompts.shown.size(), 1);
    QVERIFY2(p.r.prompts.shown[0].startsWith(QStringLiteral("Impossibile leggere il record ")),
             qPrintable(p.r.prompts.shown[0]));
    QVERIFY(p.r.activity.stopRequested());

    // A file removed before the start.
    p.r.prompts.shown.clear();
    QFile::remove(p.control.current().path());
    p.play.playRecording();
    QVERIFY(!p.play.isPlaying());
    QCOMPARE(p.r.prompts.shown.size(), 1);
    QVERIFY(p.r.prompts.shown[0].startsWith(QStringLiteral("Impossibile aprire il file")));
}

void TestPlayback::longRecordingSeeks()
{
    // 40 000 records, more than a 16-bit count holds; sparse, so quick to make.
    PlayRig p;
    p.useSparse(40000, 39999, flatRecord(128, "23:59:58"));

    QSignalSpy scroll(&p.play, &Playback::scrollMoved);
    p.r.settings.playbackSpeed = 1000;
    p.play.playRecording();
    QCOMPARE(p.play.recordCount(), 40000);
    QCOMPARE(scroll.first().value(0).toInt(), 40000);
    p.play.scrollChanged(39999);
    p.r.clock.advance(2000);
    p.play.step();
    QCOMPARE(p.r.trace.displayedRecord(), 39999);
    QCOMPARE(p.play.recordNumber(), 40000);
    QCOMPARE(scroll.last().value(1).toInt(), 40000);
    QCOMPARE(p.traceYs(), QList<double>{screenY(128)});
}

// The duration limit is in minutes: a one-minute limit still plays at
// 59.99 s and ends once 60 s have passed.
void TestPlayback::durationLimitCountsMinutes()
{
    PlayRig p;
    p.use(headerBytes() + records(50));
    p.r.settings.playbackSpeed = 100; // 200 ms a point: 50 records last far beyond a minute
    p.r.settings.durationEnabled = true;
    p.r.settings.durationMinutes = 1;
    p.play.playRecording();
    p.run(5999);
    QVERIFY(p.play.isPlaying());
    p.run(2);
    QVERIFY(!p.play.isPlaying());
}

// A recording plays while a schedule waits; the cycle that starts ends the
// playback first and records, and the user is told once it runs.
void TestPlayback::cycleEndsAPlaybackBesideTheWait()
{
    PlayRig p;
    RecordingControl &control = p.control;
    Scheduler scheduler{p.r.activity, p.r.recorder, p.r.clock, p.r.prompts, p.r.session, control};
    p.r.record(control);
    scheduler.setPlayback(&p.play);
    p.r.prompts.answers.push_back(QVariant::fromValue(FileChoice{p.dir.filePath("serra.txt"), "serra.txt"}));
    // The clock reads 10:15:30; the first cycle is due at 10:20.
    QVERIFY(scheduler.prepareStart({"10", "20", "00", "01", "24", "00"}));
    QVERIFY(scheduler.start(askScheduleName(p.control.current(), p.r.prompts)));
    QCOMPARE(scheduler.phase(), Scheduler::Phase::Waiting);

    p.use(headerBytes() + records(40));
    p.r.settings.playbackSpeed = 4; // a point every 8 ms
    p.play.replayClicked();
    QVERIFY(p.play.isPlaying());
    QSignalSpy playing(&p.play, &Playback::playingChanged);
    for (int i = 0; i < 200; ++i) {
        p.r.clock.advance(10);
        p.play.step();
    }
    QVERIFY(p.play.isPlaying());
    QCOMPARE(p.r.activity.state(), SessionActivity::State::Playback);
    QVERIFY(p.r.prompts.shown.isEmpty());

    p.r.clock.advance(4 * 60 * 1000 + 29 * 1000); // 10:20:01
    scheduler.poll();
    QVERIFY(!p.play.isPlaying());
    QCOMPARE(playing.size(), 1);
    QCOMPARE(playing.at(0).at(0).toBool(), false);
    QCOMPARE(scheduler.phase(), Scheduler::Phase::Running);
    QVERIFY(p.r.session.isRunning());
    QCOMPARE(p.r.activity.state(), SessionActivity::State::Recording);
    QCOMPARE(p.control.current().title(), QStringLiteral("serra_11-12-2026@1.txt"));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(p.r.prompts.shown, QStringList{kPlaybackEndedByCycleText});
    // The step the playback had due comes to nothing.
    p.play.step();
    QVERIFY(!p.play.isPlaying());
    scheduler.stopClicked();
}

// Arming the scheduler for one-minute cycles shortens no playback, during
// its wait or after its Stop, and a playback's end leaves the schedule's
// "REC on" and lamp alone.
void TestPlayback::aScheduleLeavesPlaybacksWhole()
{
    PlayRig p;
    RecordingControl &control = p.control;
    Scheduler scheduler{p.r.activity, p.r.recorder, p.r.clock, p.r.prompts, p.r.session, control};
    p.r.record(control);
    scheduler.setPlayback(&p.play);
    QSignalSpy indicator(&control, &RecordingControl::recIndicatorChanged);
    p.r.prompts.answers.push_back(QVariant::fromValue(FileChoice{p.dir.filePath("serra.txt"), "serra.txt"}));
    // The clock reads 10:15:30; the first cycle would be due at 22:00.
    QVERIFY(scheduler.prepareStart({"22", "00", "00", "01", "24", "00"}));
    QVERIFY(scheduler.start(askScheduleName(p.control.current(), p.r.prompts)));
    QCOMPARE(indicator.last().at(0).toBool(), true);

    p.use(headerBytes() + records(2));
    // A point every 200 ms: the two records' 1024 points last 204.8 s.
    const auto playWhole = [&p] {
        p.r.settings.playbackSpeed = 100;
        p.r.prompts.shown.clear();
        const std::int64_t started = p.r.clock.nowMs();
        p.play.playRecording();
        p.run(100000);
        QVERIFY(!p.play.isPlaying());
        QCOMPARE(p.play.sampleCount(), std::int64_t(1024));
        QVERIFY(p.r.clock.nowMs() - started >= 204800);
        QCOMPARE(p.r.prompts.shown, QStringList{kEnd});
    };

    playWhole();
    QCOMPARE(scheduler.phase(), Scheduler::Phase::Waiting);
    // The playback's end goes back to the wait.
    QCOMPARE(p.r.activity.state(), SessionActivity::State::WaitingForSchedule);
    QVERIFY(p.control.isRecording());
    QCOMPARE(indicator.last().at(0).toBool(), true);
    QCOMPARE(p.r.recorder.calls.filter("LED").last(), QStringLiteral("LEDon"));

    scheduler.stopClicked();
    QCOMPARE(indicator.last().at(0).toBool(), false);
    playWhole();
    QCOMPARE(p.r.activity.state(), SessionActivity::State::Stopped);
    QCOMPARE(p.r.recorder.calls.filter("LED").last(), QStringLiteral("LEDoff"));
}

QTEST_GUILESS_MAIN(TestPlayback)
#include "tst_playback.moc"
