// A recording made by the live session on the fake clock, with a pause or a
// stopped process in it, then exported: the readings are the ones taken, and
// the export finds the one gap.
#include "engine/live/RecordingControl.h"
#include "engine/export/RecordingExport.h"
#include "engine/RecordingBuilder.h"
#include "fakes/Ramp.h"
#include "fakes/SessionRig.h"

#include <QTemporaryDir>
#include <QTest>

using namespace zelvane;
using namespace zelvane::test;

class TestSessionGaps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneGapAfterAStop_data()
    {
        QTest::addColumn<bool>("paused");
        QTest::newRow("Pause for 30 s") << true;
        QTest::newRow("process stopped for 30 s") << false;
    }
    void oneGapAfterAStop()
    {
        QFETCH(bool, paused);
        QTemporaryDir dir;
        SessionRig r;
        r.recorder.source = [](long long k) { return Ramp::readings(k); };
        RecordingControl control(r.settings, r.recorder, r.clock, r.prompts);
        r.record(control);
        RecordingRequest request;
        request.path = dir.filePath("pianta.txt");
        QVERIFY(r.session.start(request));

        r.runFor(20000, 10);
        if (paused) {
            r.activity.setPaused(true);
            r.runFor(30000, 10);
            r.activity.setPaused(false);
        } else {
            r.clock.advance(30000); // not a single step meanwhile
        }
        r.runFor(20000, 10);
        r.session.stopAction();
        r.session.step();

        // 20 s and 20 s at 100 a second, the readings taken and no more.
        QCOMPARE(r.session.sampleCount(), std::int64_t(4000));
        RampCheck ramp;
        QVERIFY(ramp.addRecording(control.current().path()));
        QCOMPARE(ramp.readings, 7 * 512LL);
        QVERIFY(ramp.clean());

        const QString out = dir.filePath("pianta.csv");
        ExportSummary summary;
        QString error;
        QVERIFY2(exportRecording(ExportFormat::Csv, control.current().path(), out, 6, {}, &summary, &error), qPrintable(error));
        // Reading 2000 is the last before the stop; record 5 holds readings
        // 1537..2048 and is stamped after it.
        QCOMPARE(summary.gaps.size(), std::size_t(1));
        QCOMPARE(summary.gaps.front().record, 5);
        QVERIFY2(std::abs(summary.gaps.front().seconds - 30) < 1.2, qPrintable(QString::number(summary.gaps.front().seconds)));
        const QList<QByteArray> lines = readAll(out).split('\n');
        QByteArray previous;
        for (int i = 1; i < lines.size() && !lines[i].isEmpty(); ++i) {
            const QByteArray clock = lines[i].split(',').at(1);
            QVERIFY2(clock >= previous, lines[i].constData());
            previous = clock;
        }
    }
};

QTEST_MAIN(TestSessionGaps)
#include "tst_sessiongaps.moc"
