#include "engine/ChartTrace.h"
#include "engine/LiveSession.h"
#include "engine/RecorderFailure.h"
#include "engine/RecordingControl.h"
#include "core/RecordingFile.h"
#include "engine/TimeScale.h"
#include "platform/SerialRecorder.h"
#include "fakes/FakeClock.h"
#include "fakes/PtyPair.h"
#include "fakes/ScriptedPrompts.h"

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
    MainState s;
    FakeClock clock;
    PtyPair pty;
    SerialRecorder recorder{pty.path(), SerialRecorder::kDefaultBaud, clock};
    ScriptedPrompts prompts;
    ChartTrace trace{s};
    LiveSession session{s, recorder, clock, trace};
    RecordingControl control{s, recorder, clock, prompts};
    long long sent = 0; // lines sent, junk left out
    long long junk = 0;

    SerialRig()
    {
        applyDefaults(s);
        session.setRecordingControl(&control);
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
        return pty.write(bytes) && PtyPair::pumpUntil([&] {
                   return recorder.linesRead() == sent && recorder.linesSkipped() == junk;
               });
    }
    bool start()
    {
        RecordingRequest request;
        request.path = dir.filePath("pianta.txt");
        return sendUpTo(0) && session.IniziaCampionamento(request);
    }
    // One reading every 10 ms; before tick t the device has sent line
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
        return reader.open(s.fileName) ? reader.recordCount() : -1;
    }
    // Positions 1..512 of data record `record` hold the readings of ticks
    // 512 × (record - 2) + 1 and on.
    bool recordHoldsPattern(int record, double linesPerTick)
    {
        RecordingFileReader reader;
        RecordingRecord rec;
        if (!reader.open(s.fileName) || !reader.read(record, rec))
            return false;
        for (int p = 1; p <= 512; ++p) {
            const long long tick = 512LL * (record - 2) + p;
            const auto [a, b] = pattern(static_cast<long long>(std::floor(tick * linesPerTick)));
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
    void recordsDevicePattern_data()
    {
        QTest::addColumn<double>("linesPerTick");
        QTest::newRow("as fast as the session") << 1.0;
        QTest::newRow("1000 lines/s") << 10.0;
        QTest::newRow("20 lines/s") << 0.2;
    }
    void recordsDevicePattern()
    {
        QFETCH(double, linesPerTick);
        SerialRig r;
        QVERIFY(r.pty.isValid());
        QVERIFY(r.start());
        QVERIFY(r.ticks(1, 1030, linesPerTick));
        r.session.stopAction();
        r.session.step();
        QCOMPARE(r.recordCount(), 3);
        QVERIFY(r.recordHoldsPattern(2, linesPerTick));
        QVERIFY(r.recordHoldsPattern(3, linesPerTick));
        QCOMPARE(r.recorder.linesSkipped(), r.junk);
        QVERIFY(r.prompts.shown.isEmpty()); // the session asks nothing
    }

    void silenceMidRecording()
    {
        SerialRig r;
        QVERIFY(r.start());
        QVERIFY(r.ticks(1, 600, 1.0));
        QCOMPARE(r.recordCount(), 2);
        // The device stops after line 600; the session reads it again until
        // the silence is two seconds long.
        QVERIFY(r.ticks(601, 798, 0.0));
        QVERIFY(r.session.isRunning());
        QVERIFY(r.s.recording);
        r.clock.advance(10);
        r.session.step();
        QVERIFY(!r.session.isRunning());
        QVERIFY(!r.s.recording);
        QCOMPARE(r.prompts.shown.last(),
                 QStringLiteral("Il registratore sulla porta %1 non invia letture da 2 secondi. La sessione è "
                                "stata fermata.")
                     .arg(r.pty.path()));
        QCOMPARE(QFileInfo(r.s.fileName).size(), qint64(2 * kRecordSize));
        QVERIFY(r.recordHoldsPattern(2, 1.0));
    }

    void hangUpMidRecording()
    {
        SerialRig r;
        QVERIFY(r.start());
        QVERIFY(r.ticks(1, 1100, 1.0));
        r.pty.hangUp();
        QVERIFY(PtyPair::pumpUntil([&] { return !r.session.isRunning(); }));
        QVERIFY(!r.s.recording);
        QCOMPARE(r.prompts.shown.last(),
                 QStringLiteral("Il registratore sulla porta %1 si è scollegato. La sessione è stata fermata.")
                     .arg(r.pty.path()));
        QCOMPARE(QFileInfo(r.s.fileName).size(), qint64(3 * kRecordSize));
        QVERIFY(r.recordHoldsPattern(3, 1.0));
    }

    void sessionOnDeadRecorderEndsAtOnce()
    {
        SerialRig r;
        r.pty.hangUp();
        QVERIFY(PtyPair::pumpUntil([&] { return !r.recorder.failure().isEmpty(); }));
        QCOMPARE(r.prompts.shown.size(), 1); // said while idle
        r.s.sampleBuffer[2] = 77;
        QVERIFY(r.session.IniziaCampionamento(std::nullopt));
        r.clock.advance(10);
        r.session.step();
        QVERIFY(!r.session.isRunning());
        QCOMPARE(r.s.sampleCount, 0);
        QCOMPARE(r.s.sampleBuffer[2], 77);
        QVERIFY(r.prompts.shown.last().endsWith(QStringLiteral("La sessione è stata fermata.")));
    }
};

QTEST_MAIN(TestSerialSession)
#include "tst_serialsession.moc"
