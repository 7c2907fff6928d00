#include "engine/live/TimeScale.h"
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

QTEST_GUILESS_MAIN(TestTimeScale)
#include "tst_timescale.moc"
