#include "engine/Stepper.h"
#include "fakes/FakeClock.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace zelvane;
using test::FakeClock;

namespace {
// A test clock that runs `speed` times faster than the real one and moves
// `msPerRead` each time it is read, as a busy pass would see it.
class FastFakeClock : public FakeClock
{
public:
    explicit FastFakeClock(double speed, std::int64_t msPerRead = 0) : m_speed(speed), m_msPerRead(msPerRead) {}
    std::int64_t nowMs() const override
    {
        const std::int64_t now = FakeClock::nowMs();
        const_cast<FastFakeClock *>(this)->advance(m_msPerRead);
        return now;
    }
    double speed() const override { return m_speed; }

private:
    double m_speed;
    std::int64_t m_msPerRead;
};
} // namespace

class TestStepper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void waitsLastTheirClockTime_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<qint64>("clockMs");
        QTest::addColumn<int>("realMs");
        QTest::newRow("real clock") << 1.0 << qint64(10) << 10;
        QTest::newRow("200 times faster") << 200.0 << qint64(2000) << 10;
        // A wait shorter than a real millisecond is one, not a busy loop.
        QTest::newRow("short wait on a fast clock") << 200.0 << qint64(10) << 1;
        QTest::newRow("part of a millisecond rounds up") << 200.0 << qint64(2001) << 11;
        QTest::newRow("no wait") << 200.0 << qint64(0) << 0;
        QTest::newRow("slower clock") << 0.5 << qint64(10) << 20;
    }

    void waitsLastTheirClockTime()
    {
        QFETCH(double, speed);
        QFETCH(qint64, clockMs);
        QFETCH(int, realMs);
        QCOMPARE(ClockTimer::realMs(FastFakeClock(speed), clockMs), realMs);
    }

    // Five seconds on a clock a thousand times faster are 5 ms of real time.
    void aFastClockWakesItsStepperSooner()
    {
        ScaledClock clock(1000, QDateTime::currentDateTime());
        Stepper stepper(clock, 1, 3'600'000);
        QSignalSpy due(&stepper, &Stepper::due);
        QElapsedTimer real;
        real.start();
        stepper.wakeIn(5000);
        QCOMPARE(stepper.pendingWakeMs(), 5000);
        QVERIFY(due.wait(2000));
        QVERIFY(real.elapsed() < 2000);
        QVERIFY(!stepper.isArmed());
        QCOMPARE(stepper.pendingWakeMs(), -1);
    }

    void wakesAreHeldToTheLongest()
    {
        FakeClock clock;
        Stepper stepper(clock, 1, 1000);
        stepper.wakeIn(60'000);
        QCOMPARE(stepper.pendingWakeMs(), 1000);
        stepper.wakeIn(-5);
        QCOMPARE(stepper.pendingWakeMs(), 0);
        stepper.stop();
        QCOMPARE(stepper.pendingWakeMs(), -1);
    }

    // A slice ends when a pass asks to wait, when the passes reach the limit,
    // or when its real time is used up: 8 ms, which a clock twice as fast
    // counts as 16.
    void aSliceEndsAtItsFirstLimit_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<qint64>("msPerRead");
        QTest::addColumn<int>("maxPasses");
        QTest::addColumn<int>("waitAfter"); // the pass that asks to wait; 0 none
        QTest::addColumn<int>("passes");
        QTest::addColumn<bool>("more");
        QTest::newRow("a pass waits") << 1.0 << qint64(0) << 100 << 3 << 3 << false;
        QTest::newRow("pass limit, clock standing") << 1.0 << qint64(0) << 100 << 0 << 100 << true;
        QTest::newRow("time used up") << 1.0 << qint64(1) << 100 << 0 << 8 << true;
        QTest::newRow("time used up, clock twice as fast") << 2.0 << qint64(1) << 100 << 0 << 16 << true;
        QTest::newRow("the wait comes first") << 1.0 << qint64(1) << 100 << 8 << 8 << false;
    }

    void aSliceEndsAtItsFirstLimit()
    {
        QFETCH(double, speed);
        QFETCH(qint64, msPerRead);
        QFETCH(int, maxPasses);
        QFETCH(int, waitAfter);
        QFETCH(int, passes);
        QFETCH(bool, more);
        FastFakeClock clock(speed, msPerRead);
        Stepper stepper(clock, maxPasses, 1000);
        int ran = 0;
        const bool usedUp = stepper.runSlice([&] { return ++ran != waitAfter; });
        QCOMPARE(ran, passes);
        QCOMPARE(usedUp, more);
    }

    // A step entered through the event loop of a message box opened by the
    // step in progress returns at once; after it, steps run again.
    void aStepIsNotEnteredTwice()
    {
        FakeClock clock;
        Stepper stepper(clock, 1, 1000);
        {
            const Stepper::Scope outer = stepper.enter();
            QVERIFY(outer);
            {
                const Stepper::Scope inner = stepper.enter();
                QVERIFY(!inner);
            }
            QVERIFY(stepper.inStep());
        }
        QVERIFY(!stepper.inStep());
        QVERIFY(stepper.enter());
    }

    void durationEnds_data()
    {
        QTest::addColumn<double>("minutes");
        QTest::addColumn<qint64>("end");
        QTest::newRow("a minute and a half") << 1.5 << qint64(1000 + 90'000);
        QTest::newRow("none") << 0.0 << qint64(1000);
        QTest::newRow("negative ends at once") << -30.0 << qint64(1000 - 60'000);
        // 100 years of 366 days.
        QTest::newRow("beyond a century") << 1e300 << qint64(1000 + 3'162'240'000'000LL);
    }

    void durationEnds()
    {
        QFETCH(double, minutes);
        QFETCH(qint64, end);
        QCOMPARE(durationEndMs(1000, minutes), end);
    }
};

QTEST_GUILESS_MAIN(TestStepper)
#include "tst_stepper.moc"
