#include "engine/live/RecorderSession.h"
#include "core/RecordingFile.h"
#include "fakes/FailingFileIO.h"
#include "fakes/FakeClock.h"
#include "fakes/ScriptedPrompts.h"
#include "fakes/ScriptedRecorder.h"
#include "fakes/SensorDevice.h"

#include "core/Ledger.h"
#include "engine/live/SensorBinding.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace zelvane;
using namespace zelvane::test;

namespace {

struct Plant
{
    ScriptedPrompts prompts;
    ScriptedRecorder *device = nullptr;
    std::unique_ptr<RecorderSession> session;

    Plant(const QString &name, FakeClock &clock)
    {
        auto scripted = std::make_unique<ScriptedRecorder>();
        device = scripted.get();
        session = std::make_unique<RecorderSession>(name, std::move(scripted), clock, prompts);
    }
};

// A device that sends at its own pace: the test queues what it has sent.
class PacedRecorder : public ScriptedRecorder
{
public:
    std::vector<TimedReading> sent;
    bool paced() const override { return true; }
    void takeReadings(std::vector<TimedReading> &out) override
    {
        out.insert(out.end(), sent.begin(), sent.end());
        sent.clear();
    }
};

} // namespace

// Two recorders' sessions side by side on one clock: what happens to one
// leaves the other as it was.
class TestRecorderSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aFailedWriteStopsOnlyItsOwnRecording()
    {
        QTemporaryDir dir;
        FakeClock clock;
        Plant a(QStringLiteral("A"), clock);
        Plant b(QStringLiteral("B"), clock);
        FailingFileIO io;
        io.failOn = QStringLiteral("write b_");
        io.failAt = 3; // the header, the first record, then the second record fails
        b.session->control().setFileIO(io);

        QVERIFY(a.session->start(RecordingRequest{dir.filePath("a.txt"), {}, false, false}));
        QVERIFY(b.session->start(RecordingRequest{dir.filePath("b.txt"), {}, false, false}));
        QCOMPARE(a.session->activity(), RecorderSession::Activity::Recording);
        QCOMPARE(b.session->activity(), RecorderSession::Activity::Recording);

        // 20 s at 100 readings a second, stepped as the timers would.
        for (int i = 0; i < 2000; ++i) {
            clock.advance(10);
            a.session->session().step();
            b.session->session().step();
        }
        QCoreApplication::sendPostedEvents();
        // Its recording ended; the session goes on showing the device.
        QCOMPARE(b.session->activity(), RecorderSession::Activity::Live);
        QVERIFY2(b.prompts.shown.size() == 1 && b.prompts.shown[0].contains(QFileInfo(b.session->filePath()).fileName()),
                 qPrintable(b.prompts.shown.join('|')));
        // The one record written before the failure stays.
        QCOMPARE(QFileInfo(b.session->filePath()).size(), 2 * qint64(kRecordSize));

        QCOMPARE(a.session->activity(), RecorderSession::Activity::Recording);
        QCOMPARE(a.prompts.shown, QStringList());
        QCOMPARE(a.session->readings(), 2000LL);
        // 2000 readings: three whole records after the header.
        QCOMPARE(QFileInfo(a.session->filePath()).size(), 4 * qint64(kRecordSize));
        a.session->stop();
        QCOMPARE(a.session->activity(), RecorderSession::Activity::Stopped);
    }

    void activityFollowsPauseAndTheDevice()
    {
        QTemporaryDir dir;
        FakeClock clock;
        Plant a(QStringLiteral("A"), clock);
        QList<RecorderSession::Activity> told;
        connect(a.session.get(), &RecorderSession::activityChanged, this,
                [&told](RecorderSession::Activity activity) { told << activity; });
        QVERIFY(a.session->start(std::nullopt));
        a.session->setPaused(true);
        a.session->deviceResponding(false, QStringLiteral("scollegato"));
        a.session->deviceResponding(false, QStringLiteral("ancora"));
        a.session->deviceResponding(true);
        a.session->setPaused(false);
        a.session->stop();
        using A = RecorderSession::Activity;
        QCOMPARE(told, (QList<A>{A::Live, A::Paused, A::NotResponding, A::Paused, A::Live, A::Stopped}));
        // Told twice it is lost, it was lost once.
        QCOMPARE(a.session->losses(), 1);
    }

    void silenceRaisesTheAlarm_data()
    {
        QTest::addColumn<bool>("lostFirst");
        QTest::newRow("silent") << false;
        // Its loss is in the ledger already: the silence is not noted again.
        QTest::newRow("lost first") << true;
    }

    // A recording without readings for 10 s raises the alarm; the next
    // reading lowers it.
    void silenceRaisesTheAlarm()
    {
        QFETCH(bool, lostFirst);
        QTemporaryDir dir;
        FakeClock clock;
        ScriptedPrompts prompts;
        auto paced = std::make_unique<PacedRecorder>();
        PacedRecorder &device = *paced;
        RecorderSession plant(QStringLiteral("A"), std::move(paced), clock, prompts);
        QList<std::pair<bool, qint64>> told;
        connect(&plant, &RecorderSession::silenceAlarmChanged, this,
                [&told](bool on, qint64 quietMs) { told.append({on, quietMs}); });
        QVERIFY(plant.start(RecordingRequest{dir.filePath("a.txt"), {}, false, false}));
        // Steps 10 ms apart, the device sending a reading before each when `sending`.
        const auto steps = [&](int count, bool sending) {
            for (int i = 0; i < count; ++i) {
                if (sending)
                    device.sent.push_back({40, 50, 0, 0});
                clock.advance(10);
                plant.session().step();
            }
        };
        steps(100, true);
        steps(200, false);
        if (lostFirst)
            plant.session().recorderResponding(false, QStringLiteral("via"));
        steps(799, false);
        QCOMPARE(told, (QList<std::pair<bool, qint64>>{})); // 9.99 s
        steps(1, false);
        QCOMPARE(told, (QList<std::pair<bool, qint64>>{{true, 10000}}));
        QVERIFY(plant.session().silenceAlarm());
        steps(50, false);
        QCOMPARE(told.size(), 1);
        steps(1, true);
        QCOMPARE(told, (QList<std::pair<bool, qint64>>{{true, 10000}, {false, 10510}}));
        QVERIFY(!plant.session().silenceAlarm());
        plant.stop();
        plant.session().step();

        const LedgerContents ledger = readLedger(ledgerPathFor(plant.filePath()));
        QStringList events;
        for (const LedgerEntry &e : ledger.entries)
            events << e.event;
        if (lostFirst) {
            QCOMPARE(events, (QStringList{"start", "port_lost", "end"}));
        } else {
            QCOMPARE(events, (QStringList{"start", "silence", "stall", "end"}));
            QCOMPARE(ledger.entries[1].fields.value("ms").toInt(), 10000);
            QCOMPARE(ledger.entries[1].time, ledger.entries[0].time.addMSecs(1000 + 10000));
        }
    }

    // A sensor bound to A: its values are in A's ledger, with the time they
    // came, as if A had sent them, and among A's latest values; B, recording
    // beside it, has none.
    void sensorValuesGoToBoundSessionsOnly()
    {
        QTemporaryDir dir;
        FakeClock clock;
        Plant a(QStringLiteral("A"), clock);
        Plant b(QStringLiteral("B"), clock);
        auto device = std::make_unique<SensorDevice>();
        SensorDevice &sensor = *device;
        SensorBinding binding(QStringLiteral("serra"), std::move(device), clock);
        binding.bind(a.session->session());
        binding.start();
        QCOMPARE(sensor.calls, QStringList{"StartDevice"});
        QVERIFY(a.session->start(RecordingRequest{dir.filePath("a.txt"), {}, false, false}));
        QVERIFY(b.session->start(RecordingRequest{dir.filePath("b.txt"), {}, false, false}));
        for (int i = 0; i < 100; ++i) {
            clock.advance(10);
            a.session->session().step();
            b.session->session().step();
        }
        // Sent 300 ms before the pass, an implausible humidity among them.
        sensor.sent.push_back({{{QStringLiteral("T"), 21.5}, {QStringLiteral("H"), 120}}, 300});
        const QDateTime came = clock.localNow().addMSecs(-300).toUTC();
        binding.pass();
        sensor.sent.push_back({{{QStringLiteral("L"), 830}}, 0});
        binding.pass();
        QCOMPARE(a.session->session().latestEnvironment(),
                 (QMap<QString, double>{{QStringLiteral("T"), 21.5}, {QStringLiteral("H"), 120}, {QStringLiteral("L"), 830}}));
        QVERIFY(b.session->session().latestEnvironment().isEmpty());
        a.session->stop();
        b.session->stop();
        a.session->session().step();
        b.session->session().step();
        binding.stop();

        const auto envEntries = [](const QString &recording) {
            QList<LedgerEntry> env;
            for (const LedgerEntry &e : readLedger(ledgerPathFor(recording)).entries)
                if (e.event == QLatin1String("env"))
                    env << e;
            return env;
        };
        const QList<LedgerEntry> onA = envEntries(a.session->filePath());
        QCOMPARE(onA.size(), 2);
        QCOMPARE(onA[0].time, came);
        QCOMPARE(onA[0].fields.value("values").toObject(), (QJsonObject{{"T", 21.5}, {"H", 120}}));
        QCOMPARE(onA[0].fields.value("flagged").toArray(), QJsonArray{"H"});
        QCOMPARE(onA[1].fields.value("values").toObject(), (QJsonObject{{"L", 830}}));
        QCOMPARE(envEntries(b.session->filePath()).size(), 0);
    }
};

QTEST_MAIN(TestRecorderSession)
#include "tst_recordersession.moc"
