#include "engine/overview/RecordingTimeline.h"

#include <QTest>

using namespace zelvane;

class TestTimeline : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // At 128 readings a second a record's readings take 4 s. A pause is a
    // stamp more than 2 s later than that; exactly 2 s late is none.
    void pauseBeyondTwoSeconds_data()
    {
        QTest::addColumn<qint64>("secondStampMs"); // the first record is stamped at 0
        QTest::addColumn<bool>("pause");
        QTest::addColumn<double>("gapSeconds");
        QTest::newRow("on time") << qint64(4000) << false << 0.0;
        QTest::newRow("early") << qint64(3000) << false << 0.0;
        QTest::newRow("exactly 2 s late") << qint64(6000) << false << 0.0;
        QTest::newRow("3 s late") << qint64(7000) << true << 3.0;
    }
    void pauseBeyondTwoSeconds()
    {
        QFETCH(qint64, secondStampMs);
        QFETCH(bool, pause);
        QFETCH(double, gapSeconds);
        RecordingTimeline timeline(128);
        QVERIFY(!timeline.addRecord(2, 0));
        double gap = 0;
        QCOMPARE(timeline.addRecord(3, secondStampMs, &gap), pause);
        QCOMPARE(gap, gapSeconds);
        // The line starts again from the stamp only after a pause: reading 0
        // of record 3 comes 4 s after that of record 2 (at -4 s) otherwise.
        QCOMPARE(timeline.clockMs(0), pause ? secondStampMs - 4000 : qint64(0));
    }
};

QTEST_GUILESS_MAIN(TestTimeline)
#include "tst_timeline.moc"
