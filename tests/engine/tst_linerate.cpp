#include "engine/live/LineRateCheck.h"

#include <QTest>

#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>

using namespace zelvane;

namespace {
// Arrival of line k in milliseconds, or that it was lost on the way.
struct Arrival
{
    std::int64_t ms;
    bool lost = false;
};
using Device = std::function<Arrival(long long k)>;

// A delay of 0..40 ms that a busy machine might add, the same every run.
std::int64_t jitter(long long k)
{
    return (k * 7919) % 41;
}
} // namespace
Q_DECLARE_METATYPE(Device)

class TestLineRate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void measuresTheDevice_data()
    {
        QTest::addColumn<Device>("device");
        QTest::addColumn<double>("told"); // 0 when nothing is said
        QTest::newRow("on the rate") << Device([](long long k) { return Arrival{k * 10}; }) << 0.0;
        QTest::newRow("2 % slow") << Device([](long long k) { return Arrival{std::llround(k * 1000 / 98.0)}; })
                                  << 98.0;
        QTest::newRow("1.5 % fast, late by up to 40 ms")
            << Device([](long long k) { return Arrival{std::llround(k * 1000 / 101.5) + jitter(k)}; }) << 101.5;
        QTest::newRow("0.8 % slow, late by up to 40 ms")
            << Device([](long long k) { return Arrival{std::llround(k * 1000 / 99.2) + jitter(k)}; }) << 0.0;
        // Held up for 900 ms at 19.5 s (the window's end) and let go in one go.
        QTest::newRow("on the rate, a bunch at the end") << Device([](long long k) {
            const std::int64_t due = k * 10;
            return Arrival{due >= 19500 && due < 20400 ? 20400 : due};
        }) << 0.0;
        // The device stops for 1.5 s and goes on: its lines are not late, it
        // paused, and the measuring starts again.
        QTest::newRow("device paused") << Device([](long long k) {
            return Arrival{k * 10 + (k >= 1000 ? 1500 : 0)};
        }) << 0.0;
        // Every 50th line is lost and the next one's number says so.
        QTest::newRow("lost lines counted") << Device([](long long k) {
            return Arrival{k * 10, k % 50 == 49};
        }) << 0.0;
    }
    void measuresTheDevice()
    {
        QFETCH(Device, device);
        QFETCH(double, told);
        LineRateCheck check;
        int said = 0;
        double measured = 0;
        std::int64_t missed = 0;
        for (long long k = 0; k < 4500; ++k) {
            const Arrival a = device(k);
            if (a.lost) {
                ++missed;
                continue;
            }
            if (const std::optional<double> rate = check.add(a.ms, std::exchange(missed, 0), 100.0)) {
                ++said;
                measured = *rate;
            }
        }
        if (told == 0) {
            QCOMPARE(said, 0);
            return;
        }
        QVERIFY(said >= 1);
        QVERIFY2(std::abs(measured - told) < 0.1, qPrintable(QString::number(measured)));
    }
};

QTEST_MAIN(TestLineRate)
#include "tst_linerate.moc"
