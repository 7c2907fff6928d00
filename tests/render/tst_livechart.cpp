/*
 * Checks the live chart's drawing and its colours file through a Rig that owns a TimeScale, the
 * ChartTrace built on it and a LiveChart that paints into four counting surfaces, which record
 * lines, texts and clears for the checks to read back. Each test feeds readings or grid requests
 * into the trace and then calls drawPending, so only what the trace has queued reaches the
 * surfaces. expectedHeight gives, in whole numbers, the height each reading should land at. The
 * last tests write, damage or replace the colours file and check that reading it refuses anything
 * but two well-formed lines.
 */
#include "core/ColoursFile.h"
#include "render/LiveChart.h"
#include "engine/live/TimeScale.h"
#include "fakes/CountingSurface.h"
#include "platform/Colours.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace zelvane;
using namespace zelvane::test;

namespace {
// The trace must be built after the scale, and the chart after the trace, as declared here, since
// each member takes the previous one by reference.
struct Rig
{
    CountingSurface chart, frame{12600, 3780}, tide, tideFrame{12600, 3780};
    TimeScale scale;
    ChartTrace trace{scale};
    LiveChart live{trace, {&chart, &frame, &tide, &tideFrame}};
    // With a step of 6 the first plot sits at x 0 and each later one 6 further right, including
    // plots of a switched-off channel.
    Rig() { trace.setXStep(6); }
    // The marea reading defaults to the centre value 128, so tests that look only at increspature
    // still draw a flat marea trace.
    void plot(int increspature, int marea = 128)
    {
        trace.plotReading({increspature, marea});
        live.drawPending();
    }
    void grid()
    {
        trace.drawChartGrid();
        live.drawPending();
    }
};

// Height above the bottom edge of a reading on the 6000-unit chart:
// 6000 / 256 x reading, to the nearest integer with halves to even, worked
// out in whole numbers so that no floating-point rounding is involved.
int expectedHeight(int reading)
{
    // Reading 8 gives 48000; 48000 / 256 is 187 with remainder 128, so twiceRest is exactly 256
    // and the odd 187 rounds up to 188. Reading 24 gives 562 remainder 128 and stays at the even
    // 562.
    const int numerator = 6000 * reading;
    int q = numerator / 256;
    const int twiceRest = 2 * (numerator % 256);
    if (twiceRest > 256 || (twiceRest == 256 && q % 2 == 1))
        ++q;
    return q;
}
} // namespace

class TestLiveChart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gridAndFrame()
    {
        Rig r;
        r.grid();
        const QColor grid = colourFromValue(8414037);
        // 32 lines in the grid colour on the main chart; the same count is expected on the tide
        // chart once it is shown.
        QCOMPARE(r.chart.linesIn(grid).size(), 21 + 11);
        const QList<QLineF> blue = r.chart.linesIn(colourFromValue(16711680));
        QCOMPARE(blue.first(), QLineF(0, 3000, 12000, 3000));
        QCOMPARE(blue.size(), 5);
        QCOMPARE(r.chart.linesIn(colourFromValue(255)).size(), 4);
        QCOMPARE(r.frame.texts, QStringList({"+1", " -1"}));
        QCOMPARE(r.frame.linesIn(colourFromValue(255)).first(), QLineF(30, 3380, 630, 3380));
        // The tide chart is redrawn with it only while it is shown.
        QCOMPARE(r.tide.clears, 0);
        // Before the toggle the tide surface was never cleared; after it one grid draw clears it
        // twice.
        r.trace.toggleTideChart();
        r.grid();
        QCOMPARE(r.tide.clears, 2);
        QCOMPARE(r.tide.linesIn(grid).size(), 32);
    }

    void captions_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("square");
        QTest::newRow("defaults") << 20.0 << 1.0 << "20 Secondi per grafico" << "1 Secondi per quadretto";
        QTest::newRow("zoom 4") << 20.0 << 4.0 << "80 Secondi per grafico" << "4 Secondi per quadretto";
        QTest::newRow("zoom 0.5") << 20.0 << 0.5 << "10 Secondi per grafico" << "0.5 Secondi per quadretto";
        // A zoom of 0 leaves the screen time as given, and the square is still a twentieth of it:
        // 0.1 / 20 = 0.005. In the other rows the screen time is seconds times zoom.
        QTest::newRow("zoom 0") << 0.1 << 0.0 << "0.1 Secondi per grafico" << "0.005 Secondi per quadretto";
    }
    void captions()
    {
        QFETCH(double, seconds);
        QFETCH(double, zoom);
        QFETCH(QString, screen);
        QFETCH(QString, square);
        Rig r;
        r.scale.settings().secondsPerScreen = seconds;
        r.scale.settings().xZoom = zoom;
        r.grid();
        QCOMPARE(r.scale.captionScreen(), screen);
        QCOMPARE(r.scale.captionSquare(), square);
    }

    void lamps_data()
    {
        QTest::addColumn<int>("reading");
        QTest::addColumn<int>("lit"); // lamps lit from the bottom
        // The count depends only on the distance from 128: 129 and 127 light one lamp, 102 and 154
        // two, while 26 (102 away) lights four and 25 (103 away) five.
        QTest::newRow("centre") << 128 << 0;
        QTest::newRow("129") << 129 << 1;
        QTest::newRow("127") << 127 << 1;
        QTest::newRow("154") << 154 << 2;
        QTest::newRow("102") << 102 << 2;
        QTest::newRow("205") << 205 << 4;
        QTest::newRow("231") << 231 << 5;
        QTest::newRow("25") << 25 << 5;
        QTest::newRow("26") << 26 << 4;
    }
    void lamps()
    {
        QFETCH(int, reading);
        QFETCH(int, lit);
        Rig r;
        r.plot(reading);
        for (int i = 0; i < 5; ++i) {
            // Lamps fill from the top index down: with two lit, indices 3 and 4 are on.
            QCOMPARE(r.trace.alertLit()[i], i >= 5 - lit);
            QCOMPARE(r.trace.alertPermLit()[i], i >= 5 - lit);
        }
        r.trace.clearAlertLamps();
        QCOMPARE(r.trace.alertLit(), (std::array<bool, 5>{}));
        // Clearing turns off every current lamp, but the kept state of the top lamp survives
        // whenever any lamp had been lit.
        QCOMPARE(r.trace.alertPermLit()[4], lit > 0);
    }

    void triggerColoursPeaksOrange()
    {
        Rig r;
        r.trace.look().triggerEnabled = true;
        r.trace.look().triggerSquares = 3;
        // 205 and 51 lie 77 from the centre and are drawn orange with three trigger squares; 204
        // and 52, 76 away, are not.
        const int readings[] = {128, 205, 204, 52, 51};
        for (int v : readings)
            r.plot(v);
        const QList<QLineF> orange = r.chart.linesIn(colourFromValue(kOrange));
        QCOMPARE(orange.size(), 2);
        // 205 is 4804.6875 units up, 51 is 1195.3125.
        QCOMPARE(orange[0].p2().y(), 6000.0 - 4805);
        QCOMPARE(orange[1].p2().y(), 6000.0 - 1195);
        // All five plots, the first included, still draw a marea segment at the default 128.
        QCOMPARE(r.chart.linesIn(colourFromValue(r.trace.look().colourMarea)).size(), 5);
    }

    void readingsMapToHeights_data()
    {
        QTest::addColumn<int>("reading");
        QTest::addColumn<int>("height");
        QTest::newRow("bottom edge") << 0 << 0;
        QTest::newRow("8 is 187.5") << 8 << 188;
        QTest::newRow("24 is 562.5") << 24 << 562;
        QTest::newRow("40 is 937.5") << 40 << 938;
        QTest::newRow("100 is 2343.75") << 100 << 2344;
        QTest::newRow("centre line") << 128 << 3000;
        QTest::newRow("200 is 4687.5") << 200 << 4688;
        QTest::newRow("232 is 5437.5") << 232 << 5438;
        QTest::newRow("248 is 5812.5") << 248 << 5812;
        QTest::newRow("one step below the top") << 255 << 5977;
    }
    void readingsMapToHeights()
    {
        QFETCH(int, reading);
        QFETCH(int, height);
        QCOMPARE(expectedHeight(reading), height);
        // Both traces, drawn on the main chart, end at the screen position.
        Rig r;
        r.plot(reading, reading);
        // y grows downward from the top of the 6000-unit chart, so a height h ends at 6000 - h.
        QCOMPARE(r.chart.linesIn(colourFromValue(r.trace.look().colourIncrespature)).value(0).p2().y(), 6000.0 - height);
        QCOMPARE(r.chart.linesIn(colourFromValue(r.trace.look().colourMarea)).value(0).p2().y(), 6000.0 - height);
    }

    void everyReadingLandsAtItsHeight()
    {
        Rig r;
        // Marea runs the mirror order, so both traces cover all 256 readings in opposite
        // directions within one run.
        for (int v = 0; v < 256; ++v)
            r.plot(v, 255 - v);
        const QList<QLineF> incr = r.chart.linesIn(colourFromValue(r.trace.look().colourIncrespature));
        const QList<QLineF> marea = r.chart.linesIn(colourFromValue(r.trace.look().colourMarea));
        QCOMPARE(incr.size(), 256);
        QCOMPARE(marea.size(), 256);
        for (int v = 0; v < 256; ++v) {
            QCOMPARE(incr[v].p2().y(), 6000.0 - expectedHeight(v));
            QCOMPARE(marea[v].p2().y(), 6000.0 - expectedHeight(255 - v));
        }
    }

    void channelOffAndOnContinuesFromItsLastPoint()
    {
        Rig r;
        r.plot(100);
        // While a channel is off its readings draw nothing, yet x keeps advancing.
        r.trace.look().channelEnabled[0] = false;
        r.plot(200);
        r.plot(200);
        r.trace.look().channelEnabled[0] = true;
        r.plot(150);
        const QList<QLineF> incr = r.chart.linesIn(colourFromValue(r.trace.look().colourIncrespature));
        QCOMPARE(incr.size(), 2);
        // From the previous x position, at the height it had when last drawn.
        // Reading 100 is 2344 units up, 150 is 3515.625, so 3516.
        QCOMPARE(incr[1], QLineF(12, 6000 - 2344, 18, 6000 - 3516));
    }

    void coloursFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(kColoursFileName);
        // With no file yet the read yields an empty optional.
        QVERIFY(!readColoursFile(path));
        QVERIFY(writeColoursFile(path, {255, 16711680}));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Each value is written on its own CRLF-ended line followed by its label.
        QCOMPARE(f.readAll(), QByteArray("255 colore increspatura\r\n16711680 colore marea\r\n"));
        const auto back = readColoursFile(path);
        QVERIFY(back);
        QCOMPARE(back->increspature, 255u);
        QCOMPARE(back->marea, 16711680u);

        QString error;
        // The missing subdirectory makes the write fail, and the error text names it.
        QVERIFY(!writeColoursFile(dir.filePath("manca/Zelvane_conf.txt"), {}, &error));
        QVERIFY(error.contains("manca"));
    }

    void damagedColoursFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one line") << QByteArray("255 colore increspatura\r\n");
        QTest::newRow("words") << QByteArray("giallo\r\nbianco\r\n");
        QTest::newRow("negative") << QByteArray("-1 a\r\n5 b\r\n");
        QTest::newRow("too large") << QByteArray("99999999999 a\r\n5 b\r\n");
        QTest::newRow("binary") << QByteArray("\x00\xff\x10\n\x01", 5);
    }
    void damagedColoursFiles()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QFile f(dir.filePath(kColoursFileName));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        // Each case must yield no colours, from an empty file to bytes that are not text.
        QVERIFY(!readColoursFile(f.fileName()));
    }

    void coloursFileThatIsNoFile()
    {
        // A FIFO of that name would leave the program waiting for a writer.
        QTemporaryDir dir;
        const QString fifo = dir.filePath(kColoursFileName);
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(!readColoursFile(fifo));
        // A directory under that name is refused as well.
        QVERIFY(!readColoursFile(dir.path()));
        // Only the start of a large file is looked at.
        QCOMPARE(parseColoursText("1 a\n2 b\n" + QByteArray(1 << 20, 'z'))->marea, 2u);
        // Two valid lines placed after kColoursFileLimit bytes of padding are never reached, so
        // nothing is parsed.
        QVERIFY(!parseColoursText(QByteArray(kColoursFileLimit, ' ') + "1 a\n2 b\n"));
    }
};

QTEST_MAIN(TestLiveChart)
#include "tst_livechart.moc"
