#include "engine/live/RecordingControl.h"
#include "fakes/SessionRig.h"
#include "platform/Colours.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace zelvane;
using namespace zelvane::test;

class TestLiveSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startSetsGainsAndDrawsGrid()
    {
        SessionRig r;
        r.recorder.calls.clear();
        QVERIFY(r.session.start(std::nullopt));
        // The device is (re)opened before its gains are set.
        QCOMPARE(r.recorder.calls.mid(0, 5),
                 QStringList({"StartDevice", "SetGain 1 5", "SetGain 2 5", "SetGain 3 5", "SetGain 4 5"}));
        QVERIFY(!r.activity.stopRequested());
        QCOMPARE(r.settings.playbackSpeed, 20.0);
        QCOMPARE(r.trace.xStep(), std::int16_t(6));
        QCOMPARE(r.session.period(), std::int64_t(10));
        QCOMPARE(r.scale.captionScreen(), QStringLiteral("20 Secondi per grafico"));
        QCOMPARE(r.scale.captionSquare(), QStringLiteral("1 Secondi per quadretto"));
        // One reading is taken at the start to place the first segment.
        QCOMPARE(r.recorder.reads, 1LL);
    }

    void sweepHolds2001Readings()
    {
        SessionRig r;
        r.session.start(std::nullopt);
        const int clearsAtStart = r.chart.clears;
        const QColor ripples = colourFromValue(r.trace.look().colourIncrespature);
        r.runFor(2000 * 10);
        QCOMPARE(r.session.sampleCount(), std::int64_t(2000));
        QCOMPARE(r.chart.linesIn(ripples).size(), 2000);
        QCOMPARE(r.chart.linesIn(ripples).last().x2(), 12000.0);
        QCOMPARE(r.chart.clears, clearsAtStart);
        r.runFor(10);
        QCOMPARE(r.session.sampleCount(), std::int64_t(2001));
        // The reading drawn from x = 12000 ends the sweep; the next pass wraps.
        QCOMPARE(r.chart.clears, clearsAtStart + 1);
        QVERIFY(r.chart.linesIn(ripples).isEmpty());
        // The new sweep starts at the left edge, one step wide.
        r.runFor(10);
        QCOMPARE(r.chart.linesIn(ripples).size(), 1);
        QCOMPARE(r.chart.linesIn(ripples)[0].x1(), 0.0);
        QCOMPARE(r.chart.linesIn(ripples)[0].x2(), 6.0);
    }

    // Each reading reaches every subscriber once, in the order taken, with
    // its place in the session and the time it was taken; the writer has it
    // before an outlet connected after it.
    void readingsAreHandedOutOnceInOrder()
    {
        QTemporaryDir dir;
        SessionRig r;
        RecordingControl control(r.settings, r.recorder, r.clock, r.prompts);
        r.record(control);
        r.recorder.source = [](long long k) { return std::pair<int, int>{int(k % 256), int(255 - k % 256)}; };
        QList<TakenReading> taken;
        QList<std::int64_t> writtenWhenOutletHadIt;
        QObject::connect(&r.session, &LiveSession::readingTaken, [&](const TakenReading &t) {
            taken << t;
            writtenWhenOutletHadIt << control.writer().posInRecord();
        });
        RecordingRequest request;
        request.path = dir.filePath("pianta.txt");
        QVERIFY(r.session.start(request));
        r.runFor(50, 10);
        // One late step catches up 30 readings, all taken at its time.
        r.runFor(300, 300);
        QCOMPARE(taken.size(), 35);
        const QDateTime start = r.clock.localNow().addMSecs(-350);
        for (int i = 0; i < taken.size(); ++i) {
            QCOMPARE(taken[i].index, std::int64_t(i));
            // Reading 0 of the recorder placed the first segment at the start.
            QCOMPARE(taken[i].reading, (Reading{(i + 1) % 256, 255 - (i + 1) % 256}));
            QCOMPARE(taken[i].taken, start.addMSecs(i < 5 ? 10 * (i + 1) : 350));
            QCOMPARE(taken[i].missedBefore, std::int64_t(0));
            QCOMPARE(writtenWhenOutletHadIt[i], std::int64_t(i + 1));
        }
        QCOMPARE(r.session.lastReadingTime(), start.addMSecs(350));
        r.session.stopAction();
        r.session.step();
    }

    void firstSegmentStartsAtTheFirstReading()
    {
        SessionRig r;
        r.recorder.source = [](long long k) { return std::pair<int, int>{k == 0 ? 200 : 100, 50}; };
        r.session.start(std::nullopt);
        r.runFor(10);
        const QList<QLineF> incr = r.chart.linesIn(colourFromValue(r.trace.look().colourIncrespature));
        QCOMPARE(incr.size(), 1);
        // 200 is 4687.5 units up (4688, half to even), 100 is 2343.75.
        QCOMPARE(incr[0].p1(), QPointF(0, 6000 - 4688));
        QCOMPARE(incr[0].p2(), QPointF(6, 6000 - 2344));
        const QList<QLineF> marea = r.chart.linesIn(colourFromValue(r.trace.look().colourMarea));
        QCOMPARE(marea[0].p1().y(), marea[0].p2().y());
    }

    void wrapShowsTheRecordTheRecordingReached()
    {
        QTemporaryDir dir;
        SessionRig r;
        r.settings.secondsPerScreen = 1; // a wrap every 101 readings
        RecordingControl control(r.settings, r.recorder, r.clock, r.prompts);
        r.record(control);
        RecordingRequest request;
        request.path = dir.filePath("pianta.txt");
        QVERIFY(r.session.start(request));
        // Wraps at readings 101 ... 505 come before record 2 is complete
        // (reading 513); the one at reading 606 after it.
        r.runFor(5100);
        QCOMPARE(control.writer().recordNumber(), 1);
        QCOMPARE(r.trace.displayedRecord(), 1);
        r.runFor(1500);
        QCOMPARE(control.writer().recordNumber(), 2);
        QCOMPARE(r.trace.displayedRecord(), 2);
        r.session.stopAction();
        r.session.step();
    }

    void wrapShowsTheLatestRecordAndClearsTheLamps()
    {
        SessionRig r;
        r.settings.secondsPerScreen = 1; // 101 readings per sweep at x step 120
        // A peak beyond every threshold early in the sweep, then the centre line.
        r.recorder.source = [](long long k) { return std::pair<int, int>{k == 3 ? 250 : 128, 128}; };
        QSignalSpy lamps(&r.session, &LiveSession::lampsChanged);
        r.session.start(std::nullopt);
        QCOMPARE(r.trace.displayedRecord(), 1);
        const QColor ripples = colourFromValue(r.trace.look().colourIncrespature);
        const int clears = r.chart.clears;
        r.runFor(100 * 10);
        QCOMPARE(r.chart.linesIn(ripples).last().x2(), 12000.0);
        QCOMPARE(r.trace.alertLit(), (std::array<bool, 5>{true, true, true, true, true}));

        lamps.clear();
        r.runFor(10);
        QCOMPARE(r.chart.clears, clears + 1);
        QVERIFY(r.chart.linesIn(ripples).isEmpty());
        QCOMPARE(r.trace.displayedRecord(), 1); // nothing recorded
        QCOMPARE(r.trace.alertLit(), (std::array<bool, 5>{}));
        // The lamps that keep a peak stay lit until the user clears them.
        QCOMPARE(r.trace.alertPermLit(), (std::array<bool, 5>{true, true, true, true, true}));
        QVERIFY(!lamps.isEmpty());
    }

    void durationZeroEndsBeforeAnyReading()
    {
        SessionRig r;
        r.settings.durationEnabled = true;
        r.settings.durationMinutes = 0;
        QSignalSpy ended(&r.session, &LiveSession::sessionEnded);
        r.session.start(std::nullopt);
        // The first pass comes at once, not when the first reading is due.
        QCOMPARE(r.session.pendingWakeMs(), 0);
        r.session.step();
        QCOMPARE(ended.size(), 1);
        QCOMPARE(r.session.sampleCount(), std::int64_t(0));
        QVERIFY(r.activity.stopRequested());
        QVERIFY(!r.session.isRunning());
    }

    void durationLimitCountsFromTheStart()
    {
        SessionRig r;
        r.settings.durationEnabled = true;
        r.settings.durationMinutes = 0.5;
        r.session.start(std::nullopt);
        r.runFor(29999);
        QVERIFY(r.session.isRunning());
        r.runFor(1);
        QVERIFY(!r.session.isRunning());
        QCOMPARE(r.session.sampleCount(), std::int64_t(3000));
    }

    void lateTickPullsTheNextOneEarlier()
    {
        SessionRig r;
        r.session.start(std::nullopt);
        const std::int64_t t0 = r.clock.nowMs();
        // The first tick is due at t0 + 10 and comes 25 ms late: the next
        // deadline lies 15 ms in the past, so readings follow at once until
        // the schedule is kept again.
        r.clock.setMs(t0 + 35);
        r.session.step();
        QCOMPARE(r.session.sampleCount(), std::int64_t(3));
        QCOMPARE(r.session.deadline(), t0 + 40);
        r.runFor(5);
        QCOMPARE(r.session.sampleCount(), std::int64_t(4));
    }

    void pauseGoesOnFromNow()
    {
        SessionRig r;
        r.session.start(std::nullopt);
        r.runFor(50);
        QCOMPARE(r.session.sampleCount(), std::int64_t(5));
        r.activity.setPaused(true);
        r.runFor(200);
        QCOMPARE(r.session.sampleCount(), std::int64_t(5));
        r.activity.setPaused(false);
        r.session.step();
        // The 20 readings the pause missed are not made up: one now, the
        // next a period later.
        QCOMPARE(r.session.sampleCount(), std::int64_t(6));
        QCOMPARE(r.session.deadline(), r.clock.nowMs() + 10);
        r.runFor(10);
        QCOMPARE(r.session.sampleCount(), std::int64_t(7));
        QCOMPARE(r.recorder.reads, 8LL); // and each was read once
    }

    void stallCatchesUpAtMostASecond_data()
    {
        QTest::addColumn<std::int64_t>("lateMs");
        QTest::addColumn<std::int64_t>("readings");
        // The first reading is due 10 ms after the start.
        QTest::newRow("a second late") << std::int64_t(1000) << std::int64_t(101);
        QTest::newRow("just over a second") << std::int64_t(1001) << std::int64_t(1);
        QTest::newRow("stopped for 30 s") << std::int64_t(30000) << std::int64_t(1);
    }
    void stallCatchesUpAtMostASecond()
    {
        QFETCH(std::int64_t, lateMs);
        QFETCH(std::int64_t, readings);
        SessionRig r;
        r.session.start(std::nullopt);
        const std::int64_t due = r.session.deadline();
        r.clock.setMs(due + lateMs);
        r.session.step();
        QCOMPARE(r.session.sampleCount(), readings);
        // On schedule from here.
        r.runFor(10);
        QCOMPARE(r.session.sampleCount(), readings + 1);
    }

    void durationIsNotTestedWhilePaused()
    {
        SessionRig r;
        r.settings.durationEnabled = true;
        r.settings.durationMinutes = 0.002; // 120 ms
        r.session.start(std::nullopt);
        r.runFor(50);
        r.activity.setPaused(true);
        r.runFor(200);
        QVERIFY(r.session.isRunning());
        r.activity.setPaused(false);
        r.session.step();
        // The first pass after the pause takes its reading, then the limit ends it.
        QCOMPARE(r.session.sampleCount(), std::int64_t(6));
        QVERIFY(!r.session.isRunning());
    }

    void bothChannelsOffStillAdvance()
    {
        SessionRig r;
        r.trace.look().channelEnabled = {false, false};
        r.session.start(std::nullopt);
        const int gridLines = r.chart.lines.size();
        const int clears = r.chart.clears;
        r.runFor(2001 * 10);
        QCOMPARE(r.session.sampleCount(), std::int64_t(2001));
        QCOMPARE(r.chart.clears, clears + 1); // wrapped on time
        QCOMPARE(r.chart.lines.size(), gridLines);
    }

    void tideChartTakesTheMareaTrace()
    {
        SessionRig r;
        r.trace.toggleTideChart();
        r.session.start(std::nullopt);
        r.runFor(30);
        QCOMPARE(r.tide.linesIn(colourFromValue(r.trace.look().colourMarea)).size(), 3);
        QCOMPARE(r.chart.linesIn(colourFromValue(r.trace.look().colourMarea)).size(), 0);
    }

    void badRatesNeverTick_data()
    {
        QTest::addColumn<double>("rate");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative") << -5.0;
    }
    void badRatesNeverTick()
    {
        QFETCH(double, rate);
        SessionRig r;
        r.settings.nsampleSec = rate;
        QVERIFY(r.session.start(std::nullopt));
        r.runFor(100);
        QCOMPARE(r.session.sampleCount(), std::int64_t(0));
        QCOMPARE(r.trace.xStep(), std::int16_t(0));
        r.session.stopAction();
        r.session.step();
        QVERIFY(!r.session.isRunning());
    }

    void rateChangeAppliesAtTheNextTick()
    {
        SessionRig r;
        r.session.start(std::nullopt);
        r.runFor(10);
        r.settings.secondsPerScreen = 0.1; // ten points per screen
        r.runFor(10);
        QCOMPARE(r.trace.xStep(), std::int16_t(1200));
    }

    void stopWhilePausedEndsTheSession()
    {
        SessionRig r;
        QSignalSpy running(&r.session, &LiveSession::runningChanged);
        r.session.start(std::nullopt);
        r.runFor(20);
        r.activity.setPaused(true);
        r.session.stopAction();
        QVERIFY(!r.activity.isPaused());
        r.session.step();
        QVERIFY(!r.session.isRunning());
        QCOMPARE(running.last().at(0).toBool(), false);
        const std::int64_t count = r.session.sampleCount();
        r.runFor(50);
        QCOMPARE(r.session.sampleCount(), count);
    }

    void timeTexts_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("text");
        QTest::newRow("short") << QTime(9, 5, 7, 45) << "9:5:7:45";
        QTest::newRow("long") << QTime(14, 30, 12, 512) << "14:30:12:512";
    }
    void timeTexts()
    {
        QFETCH(QTime, time);
        QFETCH(QString, text);
        QCOMPARE(LiveSession::systemTimeText(QDateTime(QDate(2026, 1, 1), time)), text);
    }

    // The start time is shown whole, with its leading zeros.
    void startTimeIsPadded()
    {
        SessionRig r;
        r.clock = FakeClock(QDateTime(QDate(2026, 12, 11), QTime(6, 28, 0)));
        QSignalSpy start(&r.session, &LiveSession::startTimeChanged);
        QVERIFY(r.session.start(std::nullopt));
        QCOMPARE(start.size(), 1);
        QCOMPARE(LiveSession::clockText(start.first().first().toDateTime()), QStringLiteral("06:28:01"));
    }

    void elapsedGoesPastOneDay()
    {
        QCOMPARE(LiveSession::elapsedText(0), QStringLiteral("00:00:00"));
        QCOMPARE(LiveSession::elapsedText((27 * 3600 + 3 * 60 + 10) * 1000LL + 999), QStringLiteral("27:03:10"));
    }
};

QTEST_MAIN(TestLiveSession)
#include "tst_livesession.moc"
