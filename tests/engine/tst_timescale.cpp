#include "engine/TimeScale.h"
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

MainState defaults()
{
    MainState s;
    applyDefaults(s);
    captionUpdate(s);
    return s;
}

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
    MainState s = defaults();
    s.secondsPerScreen = s.secondsTable[static_cast<std::size_t>(idxSeconds)];
    s.xZoom = s.zoomTable[static_cast<std::size_t>(idxZoom)];
    captionUpdate(s);
    QCOMPARE(s.captionScreen, screen + QStringLiteral(" Secondi per grafico"));
    QCOMPARE(s.captionSquare, square + QStringLiteral(" Secondi per quadretto"));
    QCOMPARE(formatNumber(s.secondsPerSquare), square);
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
    MainState s = defaults();
    s.idxSeconds = 11;
    s.secondsPerScreen = 200;
    s.captionScreen = QStringLiteral("untouched");
    freqPlus(s); // 400 is out of reach
    QCOMPARE(s.idxSeconds, 11);
    QCOMPARE(s.secondsPerScreen, 200.0);
    QCOMPARE(s.captionScreen, QStringLiteral("untouched"));

    s.idxSeconds = 1;
    s.secondsPerScreen = 0.1;
    freqMinus(s);
    QCOMPARE(s.idxSeconds, 1);
    QCOMPARE(s.captionScreen, QStringLiteral("untouched"));

    // The index, not the typed value, is where the next press steps from.
    s.idxSeconds = 8;
    s.secondsPerScreen = 33;
    s.xZoom = 4;
    freqPlus(s);
    QCOMPARE(s.secondsPerScreen, 40.0);
    QCOMPARE(s.captionScreen, QStringLiteral("160 Secondi per grafico"));
    QCOMPARE(s.captionSquare, QStringLiteral("8 Secondi per quadretto"));
    freqMinus(s);
    QCOMPARE(s.secondsPerScreen, 20.0);
    QCOMPARE(s.captionScreen, QStringLiteral("80 Secondi per grafico"));
    QCOMPARE(s.captionSquare, QStringLiteral("4 Secondi per quadretto"));
}

void TestTimeScale::zoomButtonsAlwaysRewriteCaptions()
{
    MainState s = defaults();
    s.idxZoom = 17;
    s.xZoom = 1000;
    s.secondsPerScreen = 100;
    zoomIn(s);
    QCOMPARE(s.idxZoom, 17);
    QCOMPARE(s.captionScreen, QStringLiteral("120000 Secondi per grafico")); // a 100 s screen holds 120 s

    s.idxZoom = 1;
    s.xZoom = 0.5;
    s.secondsPerScreen = 20;
    zoomOut(s);
    QCOMPARE(s.idxZoom, 1);
    QCOMPARE(s.captionScreen, QStringLiteral("10 Secondi per grafico"));
    zoomIn(s);
    QCOMPARE(s.xZoom, 1.0);

    // A zoom of 0 (text that is not a number) shows the seconds as they are.
    s.xZoom = 0;
    captionUpdate(s);
    QCOMPARE(s.captionScreen, QStringLiteral("20 Secondi per grafico"));
    QCOMPARE(s.captionSquare, QStringLiteral("1 Secondi per quadretto"));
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
    MainState s = defaults();
    s.playbackSpeed = before;
    speedSlower(s);
    QCOMPARE(s.playbackSpeed, afterMinus);
    s.playbackSpeed = before;
    speedFaster(s);
    QCOMPARE(s.playbackSpeed, afterPlus);
}

// The reset brings back the tables, indices and values whatever was changed.
void TestTimeScale::defaultsResetTheTimeScale()
{
    MainState s;
    applyDefaults(s);
    s.secondsPerScreen = 40;
    s.idxSeconds = 9;
    s.xZoom = 3;
    s.playbackSpeed = 7;
    applyDefaults(s);
    QCOMPARE(s.secondsPerScreen, 20.0);
    QCOMPARE(s.idxSeconds, std::int16_t(8));
    QCOMPARE(s.secondsTable[0], 11.0);
    QCOMPARE(s.secondsTable[12], 400.0);
    QCOMPARE(s.zoomTable[17], 1000.0);
    QCOMPARE(s.xZoom, 1.0);
    QCOMPARE(s.playbackSpeed, 4.0);
}

QTEST_GUILESS_MAIN(TestTimeScale)
#include "tst_timescale.moc"
