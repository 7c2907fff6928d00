#include "engine/live/ChartTrace.h"
#include "engine/live/LiveSession.h"
#include "engine/live/RecorderFailure.h"
#include "engine/live/RecordingControl.h"
#include "core/Ledger.h"
#include "core/RecordingFile.h"
#include "engine/live/TimeScale.h"
#include "platform/SerialRecorder.h"
#include "fakes/FakeClock.h"
#include "fakes/PtyPair.h"
#include "fakes/Ramp.h"
#include "fakes/ScriptedPrompts.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace zelvane;
using namespace zelvane::test;

namespace {
// Line k of the device: readings that never hit the five codes a recording
// replaces, sent as 10-bit values with the two low bits varying.
std::pair<int, int> pattern(long long k)
{
    return {30 + static_cast<int>(k % 200), 220 - static_cast<int>(k % 150)};
}

QByteArray patternLine(long long k)
{
    static const char *separators[] = {",", " ", "\t", ", ", " ,\t"};
    const auto [a, b] = pattern(k);
    return QByteArray::number(a * 4 + k % 4) + separators[k % 5] + QByteArray::number(b * 4 + (k + 1) % 4)
           + (k % 2 ? "\r\n" : "\n");
}

// A recording session on the fake clock, read from a device on a
// pseudo-terminal that the test feeds line by line between ticks.
struct SerialRig
{
    QTemporaryDir dir;
    SessionActivity activity;
    FakeClock clock;
    PtyPair pty;
    SerialRecorder recorder{pty.path(), SerialRecorder::kDefaultBaud, clock};
    ScriptedPrompts prompts;
    TimeScale scale;
    ChartTrace trace{scale};
    LiveSession session{activity, scale.settings(), recorder, clock, trace};
    RecordingControl control{scale.settings(), recorder, clock, prompts};
    long long sent = 0; // lines sent, junk left out
    long long junk = 0;

    SerialRig()
    {
        session.setRecordingControl(&control);
        drawReadingsOn(session, trace);
        recordReadingsWith(session, control);
        endSessionOnRecorderFailure(recorder, session, prompts);
        recorder.StartDevice();
    }
    // Sends pattern lines up to line `last`, a junk line every seventh.
    bool sendUpTo(long long last)
    {
        QByteArray bytes;
        for (; sent <= last; ++sent) {
            bytes += patternLine(sent);
            if (sent % 7 == 3) {
                bytes += "ADC pronto\n";
                ++junk;
            }
        }
        return sendAndWait(bytes);
    }
    // Sends `bytes` and waits until the port's thread has read every line.
    bool sendAndWait(const QByteArray &bytes)
    {
        const long long lines = bytes.count('\n') + recorder.linesRead() + recorder.linesSkipped();
        return pty.write(bytes)
               && PtyPair::spinUntil([&] { return recorder.linesRead() + recorder.linesSkipped() == lines; });
    }
    bool start()
    {
        RecordingRequest request;
        request.path = dir.filePath("pianta.txt");
        return sendUpTo(0) && session.start(request);
    }
    // A step every 10 ms; before step t the device has sent line
    // floor(t × linesPerTick).
    bool ticks(int from, int to, double linesPerTick)
    {
        for (int t = from; t <= to; ++t) {
            if (!sendUpTo(static_cast<long long>(std::floor(t * linesPerTick))))
                return false;
            clock.advance(10);
            session.step();
        }
        return true;
    }
    int recordCount()
    {
        RecordingFileReader reader;
        return reader.open(control.current().path()) ? reader.recordCount() : -1;
    }
    // Positions 1..512 of data record `record` hold lines 512 × (record - 2)
    // + 1 and on, each once: line 0 only placed the first segment.
    bool recordHoldsPattern(int record)
    {
        RecordingFileReader reader;
        RecordingRecord rec;
        if (!reader.open(control.current().path()) || !reader.read(record, rec))
            return false;
        for (int p = 1; p <= 512; ++p) {
            const auto [a, b] = pattern(512LL * (record - 2) + p);
            if (rec.sample(fieldIncrespature, p) != a || rec.sample(fieldMarea, p) != b) {
                qWarning("record %d position %d: %d,%d instead of %d,%d", record, p, rec.sample(fieldIncrespature, p),
                         rec.sample(fieldMarea, p), a, b);
                return false;
            }
        }
        return true;
    }
};
} // namespace

class TestSerialSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordsEveryLineOnce_data()
    {
        QTest::addColumn<double>("linesPerTick");
        QTest::addColumn<int>("steps");
        QTest::newRow("as fast as the session") << 1.0 << 1030;
        QTest::newRow("1000 lines/s") << 10.0 << 103;
        QTest::newRow("20 lines/s") << 0.2 << 5150;
    }
    void recordsEveryLineOnce()
    {
        QFETCH(double, linesPerTick);
        QFETCH(int, steps);
        SerialRig r;
        QVERIFY(r.pty.isValid());
        QVERIFY(r.start());
        QVERIFY(r.ticks(1, steps, linesPerTick));
        r.session.stopAction();
        r.session.step();
        QCOMPARE(r.recordCount(), 3);
        QVERIFY(r.recordHoldsPattern(2));
        QVERIFY(r.recordHoldsPattern(3));
        QCOMPARE(r.session.sampleCount(), std::int64_t(r.sent - 1));
        QCOMPARE(r.recorder.linesSkipped(), r.junk);
        QVERIFY(r.prompts.shown.isEmpty()); // the session asks nothing
    }

    void stampsTellWhenTheReadingCame()
    {
        // 600 lines come at 10:15:31.000; the window takes them 1.5 s later.
        SerialRig r;
        QVERIFY(r.start());
        QVERIFY(r.sendUpTo(600));
        r.clock.advance(1500);
        r.session.step();
        QCOMPARE(r.recordCount(), 2);
        RecordingFileReader reader;
        RecordingRecord record;
        QVERIFY(reader.open(r.control.current().path()) && reader.read(2, record));
        QCOMPARE(record.fieldText(fieldStamp).left(20), QStringLiteral("011/12/2026-10:15:31"));
    }

    void sequenceJumpsAreCounted()
    {
        SerialRig r;
        QSignalSpy jumps(&r.session, &LiveSession::sequenceJumps);
        QList<TakenReading> taken;
        QObject::connect(&r.session, &LiveSession::readingTaken, [&taken](const TakenReading &t) { taken << t; });
        QVERIFY(r.start());
        // 101..103 never come, so reading 101 follows a jump (record 2); the
        // device starts again from 0 at reading 598 (record 3).
        QByteArray lines;
        for (long long k = 1; k <= 600; ++k) {
            if (k < 101 || k > 103)
                lines += Ramp::line(k, true);
        }
        for (long long k = 0; k < 200; ++k)
            lines += Ramp::line(k, true);
        QVERIFY(r.sendAndWait(lines));
        r.clock.advance(10);
        r.session.step();
        QCOMPARE(r.session.sampleCount(), std::int64_t(597 + 200));
        QCOMPARE(r.session.sequenceJumpCount(), 2LL);
        QCOMPARE(r.session.missedReadings(), 3LL);
        // Each reading is handed out with its place and what the numbering
        // says went missing before it: 3 before line 104, unknown when it restarts.
        QCOMPARE(taken.size(), 797);
        for (int i = 0; i < taken.size(); ++i) {
            QCOMPARE(taken[i].index, std::int64_t(i));
            QCOMPARE(taken[i].missedBefore, std::int64_t(i == 100 ? 3 : i == 597 ? -1 : 0));
        }
        QCOMPARE(jumps.size(), 0);
        r.session.stopAction();
        r.session.step();
        QCOMPARE(jumps.size(), 1);
        QCOMPARE(jumps.first().at(0).toLongLong(), 2LL);
        QCOMPARE(jumps.first().at(1).toLongLong(), 3LL);
        QCOMPARE(jumps.first().at(2).value<QList<std::int32_t>>(), (QList<std::int32_t>{2, 3}));
    }

    void jumpTexts_data()
    {
        QTest::addColumn<long long>("jumps");
        QTest::addColumn<QList<std::int32_t>>("records");
        QTest::addColumn<QString>("text");
        QTest::newRow("recording") << 2LL << QList<std::int32_t>{2, 3}
                                   << "Salti nella numerazione delle letture del registratore: 2 (record 2, 3); "
                                      "letture non arrivate: 3.";
        QTest::newRow("more than named") << 12LL << QList<std::int32_t>{2, 3}
                                         << "Salti nella numerazione delle letture del registratore: 12 (record 2, "
                                            "3, …); letture non arrivate: 3.";
        QTest::newRow("not recording") << 1LL << QList<std::int32_t>{}
                                       << "Salti nella numerazione delle letture del registratore: 1; letture non "
                                          "arrivate: 3.";
    }
    void jumpTexts()
    {
        QFETCH(long long, jumps);
        QFETCH(QList<std::int32_t>, records);
        QFETCH(QString, text);
        QCOMPARE(LiveSession::sequenceJumpText(jumps, 3, records), text);
    }

    void rateOffTheSetOneIsTold_data()
    {
        QTest::addColumn<double>("linesPerTick");
        QTest::addColumn<bool>("told");
        QTest::newRow("as set") << 1.0 << false;
        QTest::newRow("0.5 % slow") << 0.995 << false;
        QTest::newRow("2 % slow") << 0.98 << true;
        QTest::newRow("1.5 % fast") << 1.015 << true;
    }
    void rateOffTheSetOneIsTold()
    {
        QFETCH(double, linesPerTick);
        QFETCH(bool, told);
        SerialRig r;
        QSignalSpy rate(&r.session, &LiveSession::lineRateDiffers);
        QVERIFY(r.start());
        QVERIFY(r.ticks(1, 4300, linesPerTick)); // two windows of 20 s and some
        QCOMPARE(rate.size(), told ? 1 : 0);
        if (told) {
            QVERIFY2(std::abs(rate.first().at(0).toDouble() - 100 * linesPerTick) < 0.2,
                     qPrintable(rate.first().at(0).toString()));
            QCOMPARE(rate.first().at(1).toDouble(), 100.0);
        }
        QVERIFY(r.recordHoldsPattern(2)); // the recording goes on as it comes
    }

    void pauseLetsTheDeviceGo()
    {
        SerialRig r;
        QVERIFY(r.start());
        QVERIFY(r.ticks(1, 300, 1.0));
        r.activity.setPaused(true);
        QVERIFY(r.ticks(301, 600, 1.0));
        r.activity.setPaused(false);
        QVERIFY(r.ticks(601, 900, 1.0));
        // Lines 1..300, then from 601 on: 301..600 came during the pause.
        QCOMPARE(r.session.sampleCount(), std::int64_t(600));
        RecordingFileReader reader;
        RecordingRecord record;
        QVERIFY(reader.open(r.control.current().path()) && reader.read(2, record));
        QCOMPARE(record.sample(fieldIncrespature, 300), pattern(300).first);
        QCOMPARE(record.sample(fieldIncrespature, 301), pattern(601).first);
    }

    // A device that falls silent for 3 s mid-recording is not responding for
    // that time; the session and its file go on, and the readings after it
    // follow in the same file, the gap showing in the stamps.
    void silenceMidRecordingIsAGap()
    {
        SerialRig r;
        QSignalSpy responding(&r.recorder, &SerialRecorder::respondingChanged);
        QVERIFY(r.start());
        QVERIFY(r.ticks(1, 600, 1.0));
        QCOMPARE(r.recordCount(), 2);
        QVERIFY(r.ticks(601, 900, 0.0));
        QVERIFY(r.session.isRunning());
        QVERIFY(r.control.isRecording());
        QCOMPARE(responding.count(), 1);
        QVERIFY(!r.recorder.responding());
        QCOMPARE(r.prompts.shown, QStringList());

        // The port is opened again within a second; the device goes on with
        // line 901, as a device that was not sending.
        QVERIFY(PtyPair::pumpUntil([&] { return r.recorder.isOpen(); }, 3000));
        r.sent = 901;
        QVERIFY(r.ticks(901, 1400, 1.0));
        QVERIFY(r.recorder.responding());
        QCOMPARE(responding.count(), 2);
        QVERIFY(r.session.isRunning());
        r.session.stopAction();
        QCOMPARE(r.prompts.shown, QStringList());
        // 600 + 500 readings: two whole data records, the second across the gap.
        QCOMPARE(r.recordCount(), 3);
        QVERIFY(r.recordHoldsPattern(2));
        RecordingFileReader reader;
        RecordingRecord second;
        RecordingRecord third;
        QVERIFY(reader.open(r.control.current().path()) && reader.read(2, second) && reader.read(3, third));
        QCOMPARE(third.sample(fieldIncrespature, 88), pattern(600).first);
        QCOMPARE(third.sample(fieldIncrespature, 89), pattern(901).first);
        // Record 2 was completed by line 513 (5.13 s), record 3 by line
        // 1325 (13.25 s): 8 s between whole-second stamps, not 5.12.
        QCOMPARE(stampDateTime(second).secsTo(stampDateTime(third)), 8);

        // The ledger has it all, with the records' times to the millisecond:
        // the session starts at 10:15:31.000 and line k arrives k × 10 ms
        // later, before its tick moves the clock.
        const LedgerContents ledger = readLedger(ledgerPathFor(r.control.current().path()));
        QCOMPARE(ledger.damagedLine, 0);
        QStringList events;
        for (const LedgerEntry &e : ledger.entries)
            events << e.event;
        QCOMPARE(events, (QStringList{"start", "record", "port_lost", "port_back", "record", "end"}));
        const QDateTime start(QDate(2026, 12, 11), QTime(10, 15, 31));
        QCOMPARE(ledger.entries[1].time, start.addMSecs(5120).toUTC());
        QCOMPARE(ledger.entries[1].fields.value("record").toInt(), 2);
        QCOMPARE(ledger.entries[4].time, start.addMSecs(13240).toUTC());
        QCOMPARE(ledger.entries[4].fields.value("record").toInt(), 3);
        // The junk line every seventh: lines 3, 10, ... 510 while record 2
        // filled (73 of them).
        QCOMPARE(ledger.entries[1].fields.value("skipped").toInt(), 73);
        QCOMPARE(ledger.entries[2].fields.value("why").toString(),
                 QStringLiteral("Il registratore sulla porta %1 non invia letture da 2 secondi.").arg(r.pty.path()));
    }

    // Lines that stop for 1.5 s, too short to call the device silent: a
    // stall of the reading path, in the ledger with its length. The values
    // of the surroundings that came with the lines follow them there, one
    // out of range flagged.
    void stallIsLedgered()
    {
        SerialRig r;
        QSignalSpy environment(&r.session, &LiveSession::environmentChanged);
        QVERIFY(r.start());
        QVERIFY(r.ticks(1, 600, 1.0));
        QVERIFY(r.ticks(601, 750, 0.0));
        // Line 751 carries them among its further values.
        QByteArray line = patternLine(751);
        line.insert(line.indexOf(line.contains('\r') ? '\r' : '\n'), " T=99 H=50.5");
        QVERIFY(r.sendAndWait(line));
        r.sent = 752;
        QVERIFY(r.ticks(751, 800, 1.0));
        QVERIFY(r.recorder.responding());
        r.session.stopAction();
        const LedgerContents ledger = readLedger(ledgerPathFor(r.control.current().path()));
        QStringList events;
        for (const LedgerEntry &e : ledger.entries)
            events << e.event;
        QCOMPARE(events, (QStringList{"start", "record", "env", "stall", "end"}));
        const QDateTime start(QDate(2026, 12, 11), QTime(10, 15, 31));
        const QJsonObject values = ledger.entries[2].fields.value("values").toObject();
        QCOMPARE(values.value("T").toDouble(), 99.0);
        QCOMPARE(values.value("H").toDouble(), 50.5);
        QCOMPARE(ledger.entries[2].fields.value("flagged").toArray(), QJsonArray{"T"});
        QCOMPARE(ledger.entries[2].time, start.addMSecs(7500).toUTC());
        QCOMPARE(environment.count(), 1);
        QCOMPARE(r.session.latestEnvironment().value("H"), 50.5);
        // Line 600 came at 5.99 s, line 751 at 7.50 s.
        QCOMPARE(ledger.entries[3].fields.value("ms").toInt(), 1510);
        QCOMPARE(ledger.entries[3].time, start.addMSecs(7500).toUTC());
    }

    // Unplugged for good: the session goes on until Stop, which keeps every
    // whole record; nothing ends it behind the user's back.
    void hangUpMidRecording()
    {
        SerialRig r;
        QSignalSpy responding(&r.recorder, &SerialRecorder::respondingChanged);
        QVERIFY(r.start());
        QVERIFY(r.ticks(1, 1100, 1.0));
        r.pty.hangUp();
        QVERIFY(responding.wait(2000));
        QCOMPARE(responding.first().at(1).toString(),
                 QStringLiteral("Il registratore sulla porta %1 si è scollegato.").arg(r.pty.path()));
        r.clock.advance(10000);
        r.session.step();
        QVERIFY(r.session.isRunning());
        QVERIFY(r.control.isRecording());
        r.session.stopAction();
        QVERIFY(!r.control.isRecording());
        QCOMPARE(r.prompts.shown, QStringList());
        QCOMPARE(QFileInfo(r.control.current().path()).size(), qint64(3 * kRecordSize));
        QVERIFY(r.recordHoldsPattern(3));
    }

    void startOnLostRecorderStartsNothing()
    {
        SerialRig r;
        r.pty.hangUp();
        QVERIFY(PtyPair::pumpUntil([&] { return !r.recorder.failure().isEmpty(); }));
        QCOMPARE(r.prompts.shown.size(), 1); // said while idle
        QSignalSpy drawn(&r.session, &LiveSession::chartChanged);
        QSignalSpy counted(&r.session, &LiveSession::countersChanged);
        // Start tries the port again; it cannot be opened, so it says why and
        // nothing starts.
        QVERIFY(!r.session.start(std::nullopt));
        QVERIFY(!r.session.isRunning());
        QCOMPARE(r.prompts.shown.size(), 2);
        QVERIFY(r.prompts.shown.last().contains(r.pty.path()));
        QVERIFY(!r.prompts.shown.last().endsWith(QStringLiteral("La sessione è stata fermata.")));
        // Nothing was drawn or counted: no reading was made up.
        QCOMPARE(drawn.count(), 0);
        QCOMPARE(counted.count(), 0);
    }
};

QTEST_MAIN(TestSerialSession)
#include "tst_serialsession.moc"
