#include "engine/live/TimeScale.h"
#include "engine/live/ChartTrace.h"
#include "core/Numbers.h"

#include <QTest>

using namespace zelvane;

namespace {

// n / d written out exactly by long division; d has no prime factors but 2
// and 5, so the digits end.
QString exactDecimal(long long n, long long d)
{
    QString text = QString::number(n / d);
    long long rest = n % d;
    if (rest != 0)
        text += u'.';
    while (rest != 0) {
        rest *= 10;
        text += QString::number(rest / d);
        rest %= d;
    }
    return text;
}

// At its defaults, captions written as the first grid writes them.
struct Scale : TimeScale
{
    Scale() { captionUpdate(); }
};

} // namespace

class TestTimeScale : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void captionsForEveryPair_data();
    void captionsForEveryPair();
    void numbersAsAPersonWritesThem_data();
    void numbersAsAPersonWritesThem();
    void frequencyButtonsStopAtTheTableEnds();
    void zoomButtonsAlwaysRewriteCaptions();
    void speedButtons_data();
    void speedButtons();
    void defaultsResetTheTimeScale();
    void screenHoldsItsReadings_data();
    void screenHoldsItsReadings();
    void stepChangedMidSweepEndsAtTheEdge_data();
    void stepChangedMidSweepEndsAtTheEdge();
};

void TestTimeScale::captionsForEveryPair_data()
{
    QTest::addColumn<int>("idxSeconds");
    QTest::addColumn<int>("idxZoom");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("square");

    // Both tables in tenths, as printed: seconds per screen and zoom factors.
    const long long seconds[] = {1, 2, 4, 10, 20, 40, 100, 200, 400, 1000, 2000, 4000};
    // What a screen holds at 100 readings a second: the chart steps by whole
    // twips, and at 100 or 200 s the least step, one twip, fills its 12000
    // in 120 s.
    const long long held[] = {1, 2, 4, 10, 20, 40, 100, 200, 400, 1200, 1200, 4000};
    const long long zooms[] = {5, 10, 20, 40, 60, 80, 100, 140, 200, 300, 400, 1000, 2000, 4000, 6000, 8000, 10000};
    for (int i = 0; i < 12; ++i) {
        for (int j = 0; j < 17; ++j) {
            const long long product = held[i] * zooms[j]; // hundredths of S x Z
            QTest::addRow("%s s x %s", qPrintable(exactDecimal(seconds[i], 10)), qPrintable(exactDecimal(zooms[j], 10)))
                << i + 1 << j + 1 << exactDecimal(product, 100) << exactDecimal(product, 2000);
        }
    }
}

void TestTimeScale::captionsForEveryPair()
{
    QFETCH(int, idxSeconds);
    QFETCH(int, idxZoom);
    QFETCH(QString, screen);
    QFETCH(QString, square);
    Scale s;
    s.settings().secondsPerScreen = s.secondsTable()[static_cast<std::size_t>(idxSeconds)];
    s.settings().xZoom = s.zoomTable()[static_cast<std::size_t>(idxZoom)];
    s.captionUpdate();
    QCOMPARE(s.captionScreen(), screen + QStringLiteral(" Secondi per grafico"));
    QCOMPARE(s.captionSquare(), square + QStringLiteral(" Secondi per quadretto"));
    QCOMPARE(formatNumber(s.secondsPerSquare()), square);
}

void TestTimeScale::numbersAsAPersonWritesThem_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::newRow("binary noise") << 0.1 * 3 << "C" << "0.3";
    QTest::newRow("large, no exponent") << 1e20 << "C" << "100000000000000000000";
    QTest::newRow("15 digits kept") << 123456.789012345 << "C" << "123456.789012345";
    QTest::newRow("negative") << -2.5 << "C" << "-2.5";
    QTest::newRow("tiny negative reads 0") << -1e-30 << "C" << "0";
    QTest::newRow("zero") << 0.0 << "C" << "0";
    QTest::newRow("comma locale") << 5.6000000000000005 << "it_IT" << "5,6";
    QTest::newRow("comma locale, no grouping") << 100000.0 << "it_IT" << "100000";
}

void TestTimeScale::numbersAsAPersonWritesThem()
{
    QFETCH(double, value);
    QFETCH(QString, locale);
    QFETCH(QString, text);
    const QLocale saved;
    QLocale::setDefault(QLocale(locale));
    const QString shown = formatNumber(value);
    QLocale::setDefault(saved);
    QCOMPARE(shown, text);
}

void TestTimeScale::frequencyButtonsStopAtTheTableEnds()
{
    Scale s;
    for (int i = 0; i < 3; ++i)
        s.freqPlus(); // 40, 100, 200
    QCOMPARE(s.secondsIndex(), 11);
    QCOMPARE(s.captionScreen(), QStringLiteral("120 Secondi per grafico")); // a 200 s screen holds 120 s
    // A zoom typed afterwards shows in the captions only when they are written.
    s.settings().xZoom = 2;
    s.freqPlus(); // 400 is out of reach
    QCOMPARE(s.secondsIndex(), 11);
    QCOMPARE(s.settings().secondsPerScreen, 200.0);
    QCOMPARE(s.captionScreen(), QStringLiteral("120 Secondi per grafico"));

    s.settings().xZoom = 1;
    for (int i = 0; i < 10; ++i)
        s.freqMinus(); // down to 0.1
    QCOMPARE(s.secondsIndex(), 1);
    QCOMPARE(s.settings().secondsPerScreen, 0.1);
    s.settings().xZoom = 2;
    s.freqMinus();
    QCOMPARE(s.secondsIndex(), 1);
    QCOMPARE(s.captionScreen(), QStringLiteral("0.1 Secondi per grafico"));

    // The index, not the typed value, is where the next press steps from.
    for (int i = 0; i < 7; ++i)
        s.freqPlus(); // back to index 8, 20 s
    s.settings().secondsPerScreen = 33;
    s.settings().xZoom = 4;
    s.freqPlus();
    QCOMPARE(s.settings().secondsPerScreen, 40.0);
    QCOMPARE(s.captionScreen(), QStringLiteral("160 Secondi per grafico"));
    QCOMPARE(s.captionSquare(), QStringLiteral("8 Secondi per quadretto"));
    s.freqMinus();
    QCOMPARE(s.settings().secondsPerScreen, 20.0);
    QCOMPARE(s.captionScreen(), QStringLiteral("80 Secondi per grafico"));
    QCOMPARE(s.captionSquare(), QStringLiteral("4 Secondi per quadretto"));
}

void TestTimeScale::zoomButtonsAlwaysRewriteCaptions()
{
    Scale s;
    for (int i = 0; i < 15; ++i)
        s.zoomIn(); // up to 1000
    QCOMPARE(s.zoomIndex(), 17);
    QCOMPARE(s.settings().xZoom, 1000.0);
    s.settings().secondsPerScreen = 100;
    s.zoomIn();
    QCOMPARE(s.zoomIndex(), 17);
    QCOMPARE(s.captionScreen(), QStringLiteral("120000 Secondi per grafico")); // a 100 s screen holds 120 s

    for (int i = 0; i < 16; ++i)
        s.zoomOut(); // down to 0.5
    QCOMPARE(s.zoomIndex(), 1);
    s.settings().secondsPerScreen = 20;
    s.zoomOut();
    QCOMPARE(s.zoomIndex(), 1);
    QCOMPARE(s.captionScreen(), QStringLiteral("10 Secondi per grafico"));
    s.zoomIn();
    QCOMPARE(s.settings().xZoom, 1.0);

    // A zoom of 0 (text that is not a number) shows the seconds as they are.
    s.settings().xZoom = 0;
    s.captionUpdate();
    QCOMPARE(s.captionScreen(), QStringLiteral("20 Secondi per grafico"));
    QCOMPARE(s.captionSquare(), QStringLiteral("1 Secondi per quadretto"));
}

void TestTimeScale::speedButtons_data()
{
    QTest::addColumn<double>("before");
    QTest::addColumn<double>("afterMinus"); // "-": a longer delay
    QTest::addColumn<double>("afterPlus");  // "+": a shorter delay
    QTest::newRow("start value") << 4.0 << 5.0 << 3.0;
    QTest::newRow("0") << 0.0 << 1.0 << 0.0;
    QTest::newRow("8") << 8.0 << 8.0 << 7.0;
    QTest::newRow("typed 20") << 20.0 << 20.0 << 19.0;
    QTest::newRow("typed 0.5") << 0.5 << 1.5 << 0.5;
}

void TestTimeScale::speedButtons()
{
    QFETCH(double, before);
    QFETCH(double, afterMinus);
    QFETCH(double, afterPlus);
    Scale s;
    s.settings().playbackSpeed = before;
    s.speedSlower();
    QCOMPARE(s.settings().playbackSpeed, afterMinus);
    s.settings().playbackSpeed = before;
    s.speedFaster();
    QCOMPARE(s.settings().playbackSpeed, afterPlus);
}

// The reset brings back the tables, indices and values whatever was changed.
void TestTimeScale::defaultsResetTheTimeScale()
{
    TimeScale s;
    s.freqPlus();
    s.zoomIn();
    s.settings().xZoom = 3;
    s.settings().playbackSpeed = 7;
    s.settings().nsampleSec = 50;
    s.applyDefaults();
    QCOMPARE(s.settings().secondsPerScreen, 20.0);
    QCOMPARE(s.secondsIndex(), 8);
    QCOMPARE(s.zoomIndex(), 2);
    QCOMPARE(s.secondsTable()[0], 11.0);
    QCOMPARE(s.secondsTable()[12], 400.0);
    QCOMPARE(s.zoomTable()[17], 1000.0);
    QCOMPARE(s.settings().xZoom, 1.0);
    QCOMPARE(s.settings().playbackSpeed, 4.0);
    QCOMPARE(s.settings().nsampleSec, 100.0);
}

void TestTimeScale::screenHoldsItsReadings_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<long long>("readings");

    // Worked by hand: step = round(12000 / (rate x seconds)), half to even;
    // a screen holds floor(12000 / step) readings up to the right edge and
    // the one drawn beyond it, which ends the sweep.
    // Every seconds-per-screen step of the time scale at 100 readings a second:
    QTest::newRow("100/s 0.1 s: step 1200") << 100.0 << 0.1 << 11LL;
    QTest::newRow("100/s 0.2 s: step 600") << 100.0 << 0.2 << 21LL;
    QTest::newRow("100/s 0.4 s: step 300") << 100.0 << 0.4 << 41LL;
    QTest::newRow("100/s 1 s: step 120") << 100.0 << 1.0 << 101LL;
    QTest::newRow("100/s 2 s: step 60") << 100.0 << 2.0 << 201LL;
    QTest::newRow("100/s 4 s: step 30") << 100.0 << 4.0 << 401LL;
    QTest::newRow("100/s 10 s: step 12") << 100.0 << 10.0 << 1001LL;
    QTest::newRow("100/s 20 s: step 6") << 100.0 << 20.0 << 2001LL;
    QTest::newRow("100/s 40 s: step 3") << 100.0 << 40.0 << 4001LL;
    QTest::newRow("100/s 100 s: step 1.2 -> 1") << 100.0 << 100.0 << 12001LL;
    QTest::newRow("100/s 200 s: step 0.6 -> 1") << 100.0 << 200.0 << 12001LL;
    QTest::newRow("100/s 400 s: step 0.3 -> 0, no wrap") << 100.0 << 400.0 << 0LL;
    // Other rates typed into the box:
    QTest::newRow("50/s 20 s: step 12") << 50.0 << 20.0 << 1001LL;
    QTest::newRow("1000/s 0.1 s: step 120") << 1000.0 << 0.1 << 101LL;
    QTest::newRow("7/s 20 s: 85.71 -> 86, 139 + 1") << 7.0 << 20.0 << 140LL;
    QTest::newRow("160/s 30 s: 2.5 -> 2 (half to even)") << 160.0 << 30.0 << 6001LL;
    QTest::newRow("1/s 0.1 s: step held at 32767") << 1.0 << 0.1 << 1LL;
    QTest::newRow("rate 0: no step, no wrap") << 0.0 << 20.0 << 0LL;
}

void TestTimeScale::screenHoldsItsReadings()
{
    QFETCH(double, rate);
    QFETCH(double, seconds);
    QFETCH(long long, readings);
    QCOMPARE(ChartTrace::readingsPerScreen(rate, seconds), readings);

    // A live trace plots at the time scale's settings and ends its sweep on that reading.
    TimeScale scale;
    scale.settings().nsampleSec = rate;
    scale.settings().secondsPerScreen = seconds;
    ChartTrace trace(scale);
    trace.setXStep(xStepFor(kChartWidth, rate, seconds));
    trace.startSweep({128, 128});
    const long long plotted = readings > 0 ? readings : 30000;
    for (long long k = 1; k <= plotted; ++k) {
        QVERIFY2(!trace.sweepEnded(), qPrintable(QStringLiteral("ended before reading %1").arg(k)));
        trace.plotTaken({int(k % 256), 128});
    }
    QCOMPARE(trace.sweepEnded(), readings > 0);
    // The next sweep holds as many.
    if (readings > 1) {
        trace.startSweep({128, 128});
        for (long long k = 1; k < readings; ++k)
            trace.plotTaken({128, 128});
        QVERIFY(!trace.sweepEnded());
        trace.plotTaken({128, 128});
        QVERIFY(trace.sweepEnded());
    }
}

void TestTimeScale::stepChangedMidSweepEndsAtTheEdge_data()
{
    QTest::addColumn<double>("secondsBefore");
    QTest::addColumn<int>("drawn");
    QTest::addColumn<double>("secondsAfter");
    QTest::addColumn<int>("left");

    // At 100/s. The next reading still lands where the old step put it
    // (x = (drawn + 1) x old step), then each moves on by the new step until
    // one lies beyond 12000:
    // 20 s -> 10 s after 1000: 6006 + 12 (j - 1) > 12000 first at j = 501.
    QTest::newRow("20 s to 10 s") << 20.0 << 1000 << 10.0 << 501;
    // 10 s -> 20 s after 500: 6012 + 6 (j - 1) > 12000 first at j = 1000.
    QTest::newRow("10 s to 20 s") << 10.0 << 500 << 20.0 << 1000;
    // 20 s -> 1 s after 1990: 11946 + 120 (j - 1) > 12000 first at j = 2.
    QTest::newRow("20 s to 1 s near the edge") << 20.0 << 1990 << 1.0 << 2;
}

void TestTimeScale::stepChangedMidSweepEndsAtTheEdge()
{
    QFETCH(double, secondsBefore);
    QFETCH(int, drawn);
    QFETCH(double, secondsAfter);
    QFETCH(int, left);
    TimeScale scale;
    scale.settings().secondsPerScreen = secondsBefore;
    ChartTrace trace(scale);
    trace.setXStep(xStepFor(kChartWidth, 100, secondsBefore));
    trace.startSweep({128, 128});
    for (int k = 0; k < drawn; ++k)
        trace.plotTaken({128, 128});
    scale.settings().secondsPerScreen = secondsAfter;
    for (int k = 1; k < left; ++k) {
        trace.plotTaken({128, 128});
        QVERIFY2(!trace.sweepEnded(), qPrintable(QStringLiteral("ended at reading %1 after the change").arg(k)));
    }
    trace.plotTaken({128, 128});
    QVERIFY(trace.sweepEnded());
}

QTEST_GUILESS_MAIN(TestTimeScale)
#include "tst_timescale.moc"
