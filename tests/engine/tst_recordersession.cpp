#include "engine/RecorderSession.h"
#include "core/RecordingFile.h"
#include "fakes/FailingFileIO.h"
#include "fakes/FakeClock.h"
#include "fakes/ScriptedPrompts.h"
#include "fakes/ScriptedRecorder.h"

#include <QFileInfo>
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
};

QTEST_MAIN(TestRecorderSession)
#include "tst_recordersession.moc"
