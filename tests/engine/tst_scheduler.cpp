/*
 * Tests Scheduler, which turns six text boxes (start hour and minute, cycle duration, interval)
 * into recording cycles. The cycles begin at the start time and repeat at the interval, and each
 * one writes a text file and a pair of WAV files named after the day and a cycle number. Rig
 * builds a RecordingControl and a Scheduler over the SessionRig fakes and logs every cycleStarted
 * and cycleEnded with the fake clock's time. It drives time itself: goTo jumps the clock and polls
 * once, while run advances in small steps and polls around each session step. The tests check
 * validation, first-start timing, cycle files and bytes, and how the scheduler's Stop differs from
 * the main window's.
 */
#include "engine/live/RecordingControl.h"
#include "fakes/DefaultLocale.h"
#include "fakes/SessionRig.h"
#include "engine/schedule/Scheduler.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace zelvane;
using namespace zelvane::test;

namespace {

// The fake clock starts on 11 December 2026 at 10:15:31.
struct Rig : SessionRig
{
    QTemporaryDir dir;
    // Members are built after the SessionRig base in declaration order, so control must be
    // declared before scheduler, which takes a reference to it.
    RecordingControl control{settings, recorder, clock, prompts};
    Scheduler scheduler{activity, recorder, clock, prompts, session, control};
    // What the window would show: every cycle start and end with its time.
    QStringList events;

    Rig()
    {
        record(control);
        QObject::connect(&scheduler, &Scheduler::cycleStarted, [this](int n, const QString &path) {
            // Each event logs the cycle number, the file name without its directory, and the fake
            // time when the signal fires. An end and a start in the same pass therefore carry the
            // same stamp.
            events << QStringLiteral("start %1 %2 %3").arg(n).arg(QFileInfo(path).fileName(), now());
        });
        QObject::connect(&scheduler, &Scheduler::cycleEnded, [this](int n, const QString &path) {
            events << QStringLiteral("end %1 %2 %3").arg(n).arg(QFileInfo(path).fileName(), now());
        });
    }
    // The stamp includes the day of the month so that cycles on either side of midnight can be
    // told apart, and milliseconds so that starts like 11:00:00.500 show.
    QString now() const { return clock.localNow().toString(QStringLiteral("dd HH:mm:ss.zzz")); }
    QString path(const QString &name) const { return dir.filePath(name); }
    // The recordings' ledgers aside: tests/engine/tst_ledger.cpp looks at them.
    QStringList files() const
    {
        // Sorted by name, which is the order the expected file lists are written in.
        QStringList names = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
        names.removeIf([](const QString &name) { return name.endsWith(QLatin1String(".ledger")); });
        return names;
    }

    // Moves the clock to the next time `t` of the day.
    void goTo(QTime t)
    {
        // Adding a full day before the modulo keeps the result non-negative, so a time already
        // past today falls tomorrow. At 10:15:31, going to 14:30 gives (52200000 − 36931000 +
        // 86400000) % 86400000 = 15269000 ms. Going to 10:00 gives 85469000 ms, almost a day
        // ahead, and the current time itself gives 0.
        const std::int64_t ms = (t.msecsSinceStartOfDay() - clock.localNow().time().msecsSinceStartOfDay()
                                 + 86400000LL) % 86400000LL;
        clock.advance(ms);
        // One poll after the jump lets the scheduler react to the new time, as its timer would.
        scheduler.poll();
    }
    static ScheduleBoxes boxes(QString h, QString m, QString dh, QString dm, QString ih, QString im)
    {
        // Order: start hours, start minutes, duration hours, duration minutes, interval hours,
        // interval minutes.
        return {h, m, dh, dm, ih, im};
    }
    bool start(const ScheduleBoxes &b, const QString &name = QStringLiteral("serra.txt"))
    {
        // The dialog answer is queued before the click because clickStart asks for the name only
        // after the boxes pass. The FileChoice carries the full path and the bare name.
        prompts.answers.push_back(QVariant::fromValue(FileChoice{path(name), name}));
        return clickStart(b);
    }
    // Click of the scheduler's Start, as the window runs it.
    bool clickStart(const ScheduleBoxes &b)
    {
        // prepareStart checks the boxes and refuses before any dialog, which is why a validation
        // failure records no filter. Only after it passes is the name asked, using the control's
        // current recording and the scheduler's chosenName, and the answer goes to start.
        return scheduler.prepareStart(b) && scheduler.start(askScheduleName(control.current(), prompts, scheduler.chosenName()));
    }
    // The session's and the scheduler's timers, as the event loop runs them:
    // the scheduler's wake may come first, and the wake a cycle's end asks
    // for comes at once.
    void run(std::int64_t ms, std::int64_t stepMs = 10)
    {
        // With the default 10 ms step, run(60 * 1000) is 6000 passes. Each pass advances the
        // clock, polls, steps the session and polls again, so a wake requested during the step is
        // served in the same pass.
        for (std::int64_t t = 0; t < ms; t += stepMs) {
            clock.advance(stepMs);
            scheduler.poll();
            session.step();
            scheduler.poll();
        }
    }
    static QByteArray bytesOf(const QString &file)
    {
        QFile f(file);
        // An unreadable file gives an empty array, so the size checks fail instead of reading out
        // of range.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

quint32 le32(const QByteArray &b, int at)
{
    // Reads the little-endian 32-bit field at byte offset at, as WAV headers store them; the array
    // must hold four bytes from there.
    return qFromLittleEndian<quint32>(b.constData() + at);
}

// The byte a reading becomes in the file: codes that the file format keeps
// for itself are moved one step.
quint8 stored(int v)
{
    // For example, a reading of 0 is stored as 1 and 9 as 8, while 128 is stored unchanged.
    switch (v) {
    case 0: return 1;
    case 9: return 8;
    case 10: return 11;
    case 26: return 27;
    case 255: return 254;
    default: return quint8(v);
    }
}

// A recording of `records` data records and its pair: sizes and header
// fields read straight from the bytes.
void verifyCycleFiles(const QString &txt, const QString &incr, const QString &marea, int records)
{
    // The text file has one 2052-byte record per data record plus one for the header, so 11
    // records give 24624 bytes. Each WAV has a 44-byte header and 512 bytes per record. The RIFF
    // size at offset 4 excludes the first 8 bytes, and the data size at offset 40 counts only
    // samples. For 11 records that makes 5676, 5668 and 5632.
    QCOMPARE(QFileInfo(txt).size(), qint64(2052) * (records + 1));
    for (const QString &wav : {incr, marea}) {
        const QByteArray b = Rig::bytesOf(wav);
        QCOMPARE(b.size(), 44 + 512 * records);
        QCOMPARE(b.left(4), QByteArray("RIFF"));
        QCOMPARE(le32(b, 4), quint32(36 + 512 * records));
        QCOMPARE(le32(b, 40), quint32(512 * records));
    }
}

} // namespace

// Lets ScheduleBoxes be a QTest data column read with QFETCH.
Q_DECLARE_METATYPE(zelvane::ScheduleBoxes)

class TestScheduler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the boxes, the one message expected, and the box whose reset is expected, or
    // None when the refusal names no box.
    void validation_data()
    {
        QTest::addColumn<ScheduleBoxes>("boxes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("reset");

        const int none = int(ScheduleBox::None);
        QTest::newRow("start hour empty") << Rig::boxes("", "30", "01", "00", "24", "00")
                                          << "Inserire ora e minuti inizio" << none;
        QTest::newRow("start minute blank") << Rig::boxes("14", " ", "01", "00", "24", "00")
                                            << "Inserire ora e minuti inizio" << none;
        // Hours are checked before minutes, so 24 hours with 99 minutes shows only the hours
        // message.
        QTest::newRow("start hour 24") << Rig::boxes("24", "99", "01", "00", "24", "00")
                                       << "Le ore vanno da 0 a 23" << int(ScheduleBox::OreInizio);
        QTest::newRow("start minute 60") << Rig::boxes("23", "60", "01", "00", "24", "00")
                                         << "I minuti vanno da 0 a 59" << int(ScheduleBox::MinInizio);
        // A start of exactly midnight is refused even though both fields are in range.
        QTest::newRow("start 00:00") << Rig::boxes("00", "0", "01", "00", "24", "00")
                                     << "Inserire ora e minuti maggiore di 0 " << none;
        QTest::newRow("duration empty") << Rig::boxes("14", "30", "01", "", "24", "00")
                                        << "Inserire ora e minuti durata acquisizione" << none;
        QTest::newRow("duration hours 24") << Rig::boxes("14", "30", "24", "00", "24", "00")
                                           << "Le ore vanno da 0 a 23" << int(ScheduleBox::OreDurata);
        QTest::newRow("duration minutes 75") << Rig::boxes("14", "30", "00", "75", "24", "00")
                                             << "I minuti vanno da 0 a 59" << int(ScheduleBox::MinDurata);
        QTest::newRow("duration 0:00") << Rig::boxes("14", "30", "00", "00", "24", "00")
                                       << "Inserira una durata maggiore di 0 ore e minuti" << none;
        QTest::newRow("interval empty") << Rig::boxes("14", "30", "01", "30", "", "00")
                                        << "Inserire ora e minuti intervallo schdeulazione" << none;
        // The interval hours accept 24, while start and duration hours stop at 23.
        QTest::newRow("interval 25 hours") << Rig::boxes("14", "30", "01", "30", "25", "00")
                                           << "Le ore schedulazione vanno fino ad un massimo di 24 ore"
                                           << int(ScheduleBox::OreIntervallo);
        // An interval one minute shorter than the duration is refused; an equal one is accepted
        // below.
        QTest::newRow("interval shorter than duration")
            << Rig::boxes("14", "30", "01", "30", "01", "29")
            << "L'intervallo di schedulazione non può essere inferiore alla durata del ciclo!!" << none;
    }
    // Every refusal shows exactly one message, opens no save dialog, and emits boxReset at most
    // once, carrying the offending box. The scheduler stays Idle with Start still usable.
    void validation()
    {
        QFETCH(ScheduleBoxes, boxes);
        QFETCH(QString, message);
        QFETCH(int, reset);
        Rig r;
        QSignalSpy resets(&r.scheduler, &Scheduler::boxReset);
        QVERIFY(!r.clickStart(boxes));
        QCOMPARE(r.prompts.shown, QStringList{message});
        QVERIFY(r.prompts.filters.isEmpty()); // no save dialog
        QCOMPARE(resets.size(), reset == int(ScheduleBox::None) ? 0 : 1);
        if (!resets.isEmpty())
            QCOMPARE(int(resets.first().first().value<ScheduleBox>()), reset);
        QCOMPARE(r.scheduler.phase(), Scheduler::Phase::Idle);
        QVERIFY(r.scheduler.isStartEnabled());
    }

    void acceptedLimits_data()
    {
        QTest::addColumn<ScheduleBoxes>("boxes");
        QTest::newRow("interval equal to duration") << Rig::boxes("14", "30", "01", "30", "01", "30");
        // The interval minutes are not held to 0..59 the way the start and duration minutes are.
        QTest::newRow("interval minutes beyond 59") << Rig::boxes("14", "30", "01", "30", "00", "99");
        QTest::newRow("24 hours and 23:59") << Rig::boxes("23", "59", "23", "59", "24", "00");
    }
    // checkSchedule is the box check on its own, with no clicks, dialogs or prompts.
    void acceptedLimits()
    {
        QFETCH(ScheduleBoxes, boxes);
        QVERIFY(checkSchedule(boxes).ok());
    }

    // Every row uses one-minute cycles once a day. pressed is the clock time of the Start click,
    // and firstFile names the day on which the first cycle falls.
    void startWindow_data()
    {
        QTest::addColumn<QTime>("pressed");
        QTest::addColumn<ScheduleBoxes>("boxes");
        QTest::addColumn<bool>("atOnce");
        QTest::addColumn<QString>("firstFile");
        const ScheduleBoxes at1430 = Rig::boxes("14", "30", "00", "01", "24", "00");
        // A press 70 seconds after the start time still starts a cycle at once, on the same day.
        QTest::newRow("14:31:10 for 14:30") << QTime(14, 31, 10) << at1430 << true << "serra_11-12-2026@1.txt";
        // Three minutes late is too late, so the first cycle waits for the next day.
        QTest::newRow("14:33 for 14:30") << QTime(14, 33) << at1430 << false << "serra_12-12-2026@1.txt";
        // One second early waits for today's start.
        QTest::newRow("14:29:59 for 14:30") << QTime(14, 29, 59) << at1430 << false << "serra_11-12-2026@1.txt";
        // Two minutes after 23:59 lie in the next day.
        QTest::newRow("00:00:30 for 23:59") << QTime(0, 0, 30) << Rig::boxes("23", "59", "00", "01", "24", "00")
                                            << true << "serra_12-12-2026@1.txt";
    }
    // For a waiting schedule, the clock first moves to one millisecond before the start, where
    // nothing may begin yet. A single 10 ms pass then crosses the start, and a cycle must be
    // running.
    void startWindow()
    {
        QFETCH(QTime, pressed);
        QFETCH(ScheduleBoxes, boxes);
        QFETCH(bool, atOnce);
        QFETCH(QString, firstFile);
        Rig r;
        r.goTo(pressed);
        QVERIFY(r.start(boxes));
        if (!atOnce) {
            QCOMPARE(r.scheduler.phase(), Scheduler::Phase::Waiting);
            QVERIFY(r.files().isEmpty());
            const QTime start(boxes.oreInizio.toInt(), boxes.minInizio.toInt());
            r.goTo(start.addMSecs(-1));
            QCOMPARE(r.scheduler.phase(), Scheduler::Phase::Waiting);
            r.run(10, 10);
        }
        QCOMPARE(r.scheduler.phase(), Scheduler::Phase::Running);
        QVERIFY(r.session.isRunning());
        QCOMPARE(r.control.current().title(), firstFile);
        QVERIFY(r.files().contains(firstFile));
    }

    // One-minute cycles every two minutes, pressed at 23:58:05. The first cycle starts at the
    // press, not at 23:58, and the next keeps that offset. The run ends 10 ms before the third
    // start. Cycle numbers continue across midnight while the day in the names changes.
    void cyclesCrossMidnight()
    {
        Rig r;
        QSignalSpy captions(&r.control, &RecordingControl::captionChanged);
        r.goTo(QTime(23, 58, 5));
        QVERIFY(r.start(Rig::boxes("23", "58", "00", "01", "00", "02")));
        r.run(4 * 60 * 1000 - 10);
        QCOMPARE(r.events, QStringList({"start 1 serra_11-12-2026@1.txt 11 23:58:05.000",
                                        "end 1 serra_11-12-2026@1.txt 11 23:59:05.000",
                                        "start 2 serra_12-12-2026@2.txt 12 00:00:05.000",
                                        "end 2 serra_12-12-2026@2.txt 12 00:01:05.000"}));
        // Each cycle leaves a text file plus Increspatura and Marea WAVs, all with the same day
        // and cycle number.
        QCOMPARE(r.files(), QStringList({"serra_11-12-2026@1.txt", "serra_11-12-2026_Increspatura@1.wav",
                                         "serra_11-12-2026_Marea@1.wav", "serra_12-12-2026@2.txt",
                                         "serra_12-12-2026_Increspatura@2.wav", "serra_12-12-2026_Marea@2.wav"}));
        // The caption follows the file of the cycle started last.
        QCOMPARE(captions.last().first().toString(), kTitleText + " [serra_12-12-2026@2.txt]");

        // 6000 readings a cycle: 11 whole records, the last 368 readings are
        // the record being filled when the time was up.
        for (const QString &day : {QStringLiteral("11-12-2026@1"), QStringLiteral("12-12-2026@2")}) {
            // Each entry is split at the @ into its day part and its cycle number.
            const QString base = r.path("serra_") + day.left(10);
            const QString n = day.mid(11);
            verifyCycleFiles(base + "@" + n + ".txt", base + "_Increspatura@" + n + ".wav",
                             base + "_Marea@" + n + ".wav", 11);
        }
        RecordingFileReader reader;
        QVERIFY(reader.open(r.path("serra_12-12-2026@2.txt")));
        RecordingRecord header;
        // Record 1 is the file's header record.
        QVERIFY(reader.read(1, header));
        const RecordingHeader h = decodeHeader(header);
        QCOMPARE(h.comment, QStringLiteral("File creato da scheduler il 12/12/2026"));
        // The header carries the second cycle's own start time. Its third and fifth fields come
        // from the settings' nsampleSec and secondsPerScreen, as the locale test shows with 12.5
        // and 2.5.
        QCOMPARE(h.headerInfo, QStringLiteral("12/12/2026 00:00:05:100:60:20"));

        // The WAV pair holds the recorded readings in order; reading 0 only
        // placed the chart's first segment, and cycle 2 went on from 6001.
        const QByteArray incr = Rig::bytesOf(r.path("serra_11-12-2026_Increspatura@1.wav"));
        const QByteArray marea = Rig::bytesOf(r.path("serra_11-12-2026_Marea@1.wav"));
        // WAV samples begin at byte 44, so reading k sits at 43 + k. The expected bytes are k and
        // 7k modulo 256, passed through stored; for k = 256 the value is 0, which is stored as 1.
        for (int k = 1; k <= 11 * 512; ++k) {
            QCOMPARE(quint8(incr[43 + k]), stored(k % 256));
            QCOMPARE(quint8(marea[43 + k]), stored((k * 7) % 256));
        }
    }

    void intervalEqualToDurationFollowsOnWithoutOverlap()
    {
        Rig r;
        // Pressed half a second after 11:00, for one-minute cycles every minute.
        r.goTo(QTime(11, 0, 0, 500));
        QVERIFY(r.start(Rig::boxes("11", "00", "00", "01", "00", "01")));
        // 18000 passes of 10 ms.
        r.run(3 * 60 * 1000);
        // Each cycle ends at the pass its minute is up and the next starts
        // in the same moment, never inside the running one.
        QCOMPARE(r.events.mid(0, 6), QStringList({"start 1 serra_11-12-2026@1.txt 11 11:00:00.500",
                                                  "end 1 serra_11-12-2026@1.txt 11 11:01:00.500",
                                                  "start 2 serra_11-12-2026@2.txt 11 11:01:00.500",
                                                  "end 2 serra_11-12-2026@2.txt 11 11:02:00.500",
                                                  "start 3 serra_11-12-2026@3.txt 11 11:02:00.500",
                                                  "end 3 serra_11-12-2026@3.txt 11 11:03:00.500"}));
        // The last pass reaches 11:03:00.500 and starts cycle 4 in the same pass that ended cycle
        // 3, so there are seven events and no readings yet.
        QCOMPARE(r.events.size(), 7);
        QVERIFY(r.events[6].startsWith("start 4 "));
        QCOMPARE(r.session.sampleCount(), std::int64_t(0)); // cycle 4 has just begun
        for (int n = 1; n <= 3; ++n) {
            const QString base = r.path("serra_11-12-2026");
            verifyCycleFiles(QStringLiteral("%1@%2.txt").arg(base).arg(n),
                             QStringLiteral("%1_Increspatura@%2.wav").arg(base).arg(n),
                             QStringLiteral("%1_Marea@%2.wav").arg(base).arg(n), 11);
        }
    }

    void cycleFilesAreCompleteBeforeTheNextCycle()
    {
        Rig r;
        r.goTo(QTime(16, 0, 1));
        QVERIFY(r.start(Rig::boxes("16", "00", "00", "01", "03", "00")));
        // Sixty seconds covers the whole first cycle; the next is due three hours after it.
        r.run(60 * 1000);
        QCOMPARE(r.events.size(), 2);
        // Hours before the next cycle: already closed, whole and sized.
        QVERIFY(!r.control.isFileOpen());
        QVERIFY(!r.control.wavPair().isOpen());
        QVERIFY(!r.control.isWavRecording());
        verifyCycleFiles(r.path("serra_11-12-2026@1.txt"), r.path("serra_11-12-2026_Increspatura@1.wav"),
                         r.path("serra_11-12-2026_Marea@1.wav"), 11);
        // The scheduler still holds the recording indicator and the lamp.
        QVERIFY(r.control.isRecording());
        // The fake recorder logs its calls, and the last LED call shows the lamp was left on.
        QCOMPARE(r.recorder.calls.filter("LED").last(), QStringLiteral("LEDon"));
    }

    // A cycle's header holds its numbers as every recording file does: ASCII
    // digits and a point, whatever the user's decimal separator.
    void cycleHeaderNumbersIgnoreTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("C") << QStringLiteral("C");
        QTest::newRow("Italian") << QStringLiteral("it_IT");
        QTest::newRow("German") << QStringLiteral("de_DE");
    }
    void cycleHeaderNumbersIgnoreTheLocale()
    {
        QFETCH(QString, locale);
        // A locale with a decimal comma must not turn 12.5 into 12,5 in the header.
        const DefaultLocale guard{QLocale(locale)};
        Rig r;
        r.settings.nsampleSec = 12.5;
        r.settings.secondsPerScreen = 2.5;
        r.goTo(QTime(16, 0, 1));
        QVERIFY(r.start(Rig::boxes("16", "00", "00", "01", "03", "00")));
        r.run(1000);
        // The header record's second field starts at byte 513 and is padded with spaces to 513
        // bytes.
        const QByteArray header = Rig::bytesOf(r.path("serra_11-12-2026@1.txt")).mid(513, 513);
        QCOMPARE(header, QByteArray("11/12/2026 16:00:01:12.5:60:2.5").leftJustified(513, ' '));
        // Ends the schedule before the rig goes out of scope.
        r.scheduler.stopClicked();
    }

    // An existing text file numbered 1 and a Marea WAV numbered 2 push the first cycle to number
    // 3, and both old files stay byte for byte.
    void earlierRecordingsAreNeverWrittenOver()
    {
        Rig r;
        const QByteArray old("a recording of this morning");
        for (const QString name : {"serra_11-12-2026@1.txt", "serra_11-12-2026_Marea@2.wav"}) {
            QFile f(r.path(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        r.goTo(QTime(16, 0, 1));
        QVERIFY(r.start(Rig::boxes("16", "00", "00", "01", "00", "02")));
        r.run(2 * 60 * 1000);
        // The next cycle takes number 4, following the last number used.
        QCOMPARE(r.events, QStringList({"start 3 serra_11-12-2026@3.txt 11 16:00:01.000",
                                        "end 3 serra_11-12-2026@3.txt 11 16:01:01.000",
                                        "start 4 serra_11-12-2026@4.txt 11 16:02:01.000"}));
        QCOMPARE(Rig::bytesOf(r.path("serra_11-12-2026@1.txt")), old);
        QCOMPARE(Rig::bytesOf(r.path("serra_11-12-2026_Marea@2.wav")), old);
    }

    void pauseDoesNotHoldAScheduledSession()
    {
        Rig r;
        r.goTo(QTime(16, 0, 1));
        QVERIFY(r.start(Rig::boxes("16", "00", "00", "01", "03", "00")));
        r.run(1000);
        // A pause during a scheduled cycle does not last: after two seconds at 100 readings a
        // second the count is 200.
        r.activity.setPaused(true);
        r.run(1000);
        QVERIFY(!r.activity.isPaused());
        QCOMPARE(r.session.sampleCount(), std::int64_t(200));
    }

    void stopDuringTheWait_data()
    {
        QTest::addColumn<bool>("mainWindowStop");
        QTest::newRow("scheduler Stop") << false;
        QTest::newRow("main window Stop") << true;
    }
    // Only the scheduler's own Stop ends a waiting schedule; the main
    // window's Stop (which ends a playback beside the wait) leaves it waiting.
    void stopDuringTheWait()
    {
        QFETCH(bool, mainWindowStop);
        Rig r;
        r.goTo(QTime(14, 33));
        QVERIFY(r.start(Rig::boxes("14", "30", "00", "01", "24", "00")));
        // Ten 100 ms passes while the schedule waits for the next day's 14:30.
        r.run(1000, 100);
        if (mainWindowStop)
            r.session.stopAction();
        else
            r.scheduler.stopClicked();
        // The main window's Stop leaves the schedule waiting, the control recording, and the lamp
        // on; the scheduler's Stop ends all three.
        QCOMPARE(r.scheduler.phase(), mainWindowStop ? Scheduler::Phase::Waiting : Scheduler::Phase::Idle);
        // The lamp and "REC on" are the schedule's for as long as it waits.
        QCOMPARE(r.control.isRecording(), mainWindowStop);
        QCOMPARE(r.recorder.calls.filter("LED").last(), mainWindowStop ? QStringLiteral("LEDon") : QStringLiteral("LEDoff"));
        // goTo lands on the next 14:30:30, the following day, where a surviving schedule starts
        // its cycle at once.
        r.goTo(QTime(14, 30, 30));
        r.run(1000, 100);
        QCOMPARE(r.files().isEmpty(), !mainWindowStop);
        QCOMPARE(r.events, mainWindowStop ? QStringList{"start 1 serra_12-12-2026@1.txt 12 14:30:30.000"} : QStringList{});
        // Start stays disabled while the schedule lives and is usable again after the scheduler's
        // Stop.
        QCOMPARE(r.scheduler.isStartEnabled(), !mainWindowStop);
        // The cycle length is the cycles' own: nothing later is limited by it.
        QVERIFY(!r.settings.durationEnabled);
    }

    void stopDuringACycle_data()
    {
        QTest::addColumn<bool>("mainWindowStop");
        QTest::newRow("scheduler Stop") << false;
        QTest::newRow("main window Stop") << true;
    }
    void stopDuringACycle()
    {
        QFETCH(bool, mainWindowStop);
        Rig r;
        r.goTo(QTime(19, 0, 1));
        // Cycles of 1:30 every 2:00; Stop comes 30 seconds into the first one.
        QVERIFY(r.start(Rig::boxes("19", "00", "01", "30", "02", "00")));
        r.run(30 * 1000); // 3000 readings: 5 whole records
        QCOMPARE(r.activity.state(), SessionActivity::State::Recording);
        if (mainWindowStop)
            r.session.stopAction();
        else
            r.scheduler.stopClicked();
        // Either Stop closes the cycle's files at once with the 5 whole records. The 440 readings
        // of the unfinished sixth record are not written.
        verifyCycleFiles(r.path("serra_11-12-2026@1.txt"), r.path("serra_11-12-2026_Increspatura@1.wav"),
                         r.path("serra_11-12-2026_Marea@1.wav"), 5);
        r.run(100);
        // A Stop during a cycle still emits that cycle's end, giving a start and an end.
        QCOMPARE(r.events.size(), 2);
        QVERIFY(!r.session.isRunning());
        QCOMPARE(r.activity.state(),
                 mainWindowStop ? SessionActivity::State::WaitingForSchedule : SessionActivity::State::Stopped);
        // The main window's Stop ends the cycle, the scheduler's the schedule.
        r.goTo(QTime(21, 0, 30));
        // 21:00:30 is 29 seconds after the second cycle's due time, so only a surviving schedule
        // starts it here.
        r.run(100);
        QCOMPARE(r.events.size(), mainWindowStop ? 3 : 2);
        QVERIFY(!r.settings.durationEnabled);
    }

    // However a schedule ends, the engines leave the window as the main Stop
    // leaves it after a live session: Start, Play and the jumps usable (the
    // session not running), Pause up, "REC off" and the lamp off.
    void everyEndLeavesTheWindowAsAfterStop_data()
    {
        QTest::addColumn<int>("runMs"); // from the first cycle's start to the Stop
        QTest::addColumn<bool>("mainStopFirst");
        QTest::newRow("during the wait") << -1 << false;
        QTest::newRow("during a cycle") << 30 * 1000 << false;
        QTest::newRow("between cycles") << 90 * 1000 << false;
        QTest::newRow("after the main Stop of a cycle") << 30 * 1000 << true;
    }
    // Each row ends the schedule with the scheduler's Stop at a different point. The spies keep
    // the last value of each signal.
    void everyEndLeavesTheWindowAsAfterStop()
    {
        QFETCH(int, runMs);
        QFETCH(bool, mainStopFirst);
        Rig r;
        QSignalSpy running(&r.session, &LiveSession::runningChanged);
        QSignalSpy paused(&r.session, &LiveSession::pauseChanged);
        QSignalSpy indicator(&r.control, &RecordingControl::recIndicatorChanged);
        // At 18:00 the 19:00 start is still ahead, so the schedule waits. The other rows press at
        // 19:00:01 and start at once.
        r.goTo(runMs < 0 ? QTime(18, 0) : QTime(19, 0, 1));
        // One-minute cycles every two hours.
        QVERIFY(r.start(Rig::boxes("19", "00", "00", "01", "02", "00")));
        if (runMs >= 0)
            r.run(runMs);
        if (mainStopFirst) {
            r.session.stopAction();
            r.run(100);
        }
        // Ninety seconds is after the first one-minute cycle ended and before the second, due at
        // 21:00:01.
        if (runMs == 90 * 1000) {
            // A cycle that ended by itself has given the controls back already;
            // the schedule still holds "REC on".
            QVERIFY(!r.session.isRunning());
            QCOMPARE(r.activity.state(), SessionActivity::State::WaitingForSchedule);
            QCOMPARE(running.last().at(0).toBool(), false);
            QCOMPARE(indicator.last().at(0).toBool(), true);
        }
        r.scheduler.stopClicked();
        r.run(100);

        // Together these checks are the window state the main Stop leaves after a live session.
        QCOMPARE(r.scheduler.phase(), Scheduler::Phase::Idle);
        QVERIFY(r.scheduler.isStartEnabled());
        QVERIFY(!r.session.isRunning());
        QCOMPARE(r.activity.state(), SessionActivity::State::Stopped);
        QVERIFY(!r.control.isRecording());
        QVERIFY(!running.isEmpty());
        QCOMPARE(running.last().at(0).toBool(), false);
        QCOMPARE(paused.last().at(0).toBool(), false);
        QCOMPARE(indicator.last().at(0).toBool(), false);
        QCOMPARE(r.recorder.calls.filter("LED").last(), QStringLiteral("LEDoff"));
        QVERIFY(!r.control.isFileOpen());
        QVERIFY(!r.control.wavPair().isOpen());
        // Nothing runs on: no cycle starts later.
        const int events = r.events.size();
        // A cycle would start here if anything were still scheduled.
        r.goTo(QTime(21, 0, 30));
        r.run(100);
        QCOMPARE(r.events.size(), events);
    }

    // Start again after a run offers the name chosen before, not the last
    // cycle's file, whose name a new run would nest into its own.
    void startAgainOffersTheChosenName()
    {
        Rig r;
        // The control's current recording is prima.txt, which the first dialog is offered.
        r.control.current().setPath(r.path("prima.txt"));
        r.goTo(QTime(19, 0, 1));
        QVERIFY(r.start(Rig::boxes("19", "00", "00", "01", "00", "02")));
        // After 90 seconds the first cycle has ended, and the control's current recording is its
        // file.
        r.run(90 * 1000);
        r.scheduler.stopClicked();
        QCOMPARE(r.control.current().path(), r.path("serra_11-12-2026@1.txt"));
        QVERIFY(r.start(Rig::boxes("19", "00", "00", "01", "00", "02")));
        // The first dialog opened at the control's file and the second at the name chosen for the
        // first run, not at the cycle's file.
        QCOMPARE(r.prompts.initialPaths, QStringList({r.path("prima.txt"), r.path("serra.txt")}));
    }

    void saveDialogRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("cancelled") << QString() << QStringList();
        // A 45-character name is refused with the length message; a cancel shows nothing.
        QTest::newRow("45 characters") << QString(41, 'a') + ".txt"
                                       << QStringList{"Attenzione nome del file troppo lungo, massimo 50 caratteri consentiti"};
    }
    void saveDialogRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, shown);
        Rig r;
        r.goTo(QTime(14, 30, 30));
        r.prompts.answers.push_back(QVariant::fromValue(name.isEmpty() ? FileChoice{} : FileChoice{r.path(name), name}));
        // The boxes are valid, so the dialog is reached, and its refusal makes the click fail.
        QVERIFY(!r.clickStart(Rig::boxes("14", "30", "00", "01", "24", "00")));
        QCOMPARE(r.prompts.filters, QStringList{"Text files (*.txt)|*.txt"});
        QCOMPARE(r.prompts.shown, shown);
        QCOMPARE(r.scheduler.phase(), Scheduler::Phase::Idle);
        QVERIFY(r.control.current().path().isEmpty());
        QVERIFY(!r.control.isRecording());
        r.run(1000, 100);
        QVERIFY(r.files().isEmpty());
        // After a refused dialog, Start stays unavailable until the scheduler's Stop.
        QVERIFY(!r.scheduler.isStartEnabled());
        r.scheduler.stopClicked();
        QVERIFY(r.scheduler.isStartEnabled());
        // A live session may start again.
        startClicked(r.session, &r.scheduler, r.control.current(), r.prompts);
        // The live Start reaches its own question, so the refused schedule no longer blocks it.
        QCOMPARE(r.prompts.shown.last(), QStringLiteral("Vuoi attivare la registrazione? (lunghezza max nome file è di 45 caratteri) "));
    }

    void startsThatWouldClashAreRefused()
    {
        Rig r;
        // A live session runs: the scheduler does not start.
        QVERIFY(r.session.start(std::nullopt));
        // While a live session runs, the scheduler refuses before any dialog with
        // kSessionBusyText, and its Start stays usable.
        QVERIFY(!r.clickStart(Rig::boxes("14", "30", "00", "01", "24", "00")));
        QCOMPARE(r.prompts.shown, QStringList{kSessionBusyText});
        QVERIFY(r.scheduler.isStartEnabled());
        r.session.stopAction();
        // One step lets the stopped session finish before the next part.
        r.session.step();

        // The scheduler waits: the main window's Start does not start a session.
        r.prompts.shown.clear();
        r.goTo(QTime(14, 33));
        QVERIFY(r.start(Rig::boxes("14", "30", "00", "01", "24", "00")));
        // While the schedule waits, the main window's Start shows kSchedulerBusyText and starts no
        // session, and the schedule keeps "REC on".
        startClicked(r.session, &r.scheduler, r.control.current(), r.prompts);
        QCOMPARE(r.prompts.shown, QStringList{kSchedulerBusyText});
        QVERIFY(!r.session.isRunning());
        QVERIFY(r.control.isRecording());
    }
};

QTEST_MAIN(TestScheduler)
#include "tst_scheduler.moc"
