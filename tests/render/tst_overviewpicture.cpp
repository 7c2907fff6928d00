#include "engine/overview/OverviewView.h"
#include "engine/OverviewFixtures.h"
#include "engine/LedgerFixture.h"
#include "render/OverviewPicture.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace zelvane;
using namespace zelvane::test;

// How the overview strip is laid out and drawn: its time labels measured in
// the strip's font, and the marks beside the cursor.
class TestOverviewPicture : public QObject
{
    Q_OBJECT

private:
    QString write(const char *name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        writeAll(path, bytes);
        return path;
    }
    QTemporaryDir m_dir;

private Q_SLOTS:
    void labelsKeepApart();
    void marksShowBesideTheCursor();
    void ledgerMarksAndSurroundings();
};

// One reading a second from 09:58:00: the stretch before the pause ends at
// 10:15:04, the one after it starts at 11:19:58. At 3 s a pixel the marks
// of 10:15 and 11:20 fall 2 pixels apart.
void TestOverviewPicture::labelsKeepApart()
{
    RecordingOverview overview;
    QString error;
    QVERIFY(overview.load(write("apart.txt", header("11/12/2026 09:58:00:1:0:20") + flat("011/12/2026-10:06:32")
                                                 + flat("011/12/2026-10:15:04") + flat("011/12/2026-11:28:30")),
                          &error));
    const std::vector<OverviewTick> ticks = overviewTicks(overview, OverviewView::whole(overview), 512);
    QCOMPARE(ticks.size(), std::size_t(6));
    QCOMPARE(ticks[3].x, 340.0);
    QCOMPARE(ticks[4].x, 342.0);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    const QFontMetrics metrics(font);
    const std::vector<OverviewLabel> labels = overviewLabels(ticks, 512, metrics);
    QStringList texts;
    for (const OverviewLabel &l : labels)
        texts << l.text;
    QCOMPARE(texts, (QStringList{"11/12/2026", "10:05", "10:10", "10:15", "11:25"}));
    for (std::size_t i = 0; i < labels.size(); ++i) {
        QCOMPARE(labels[i].width, metrics.horizontalAdvance(labels[i].text));
        if (i > 0)
            QVERIFY(labels[i].left > labels[i - 1].left + labels[i - 1].width);
    }
    QCOMPARE(labels[3].left, 342);

    // A mark 5 pixels from the right edge: its label ends inside the strip.
    // A date left out with its label goes to the next one.
    OverviewTick last;
    last.x = 507;
    last.clockMs = at("11:30:00.000");
    last.stepMs = 300000;
    OverviewTick first = last;
    first.x = 100;
    first.clockMs = at("11:20:00.000");
    OverviewTick newDay = first;
    newDay.x = 101;
    newDay.showsDate = true;
    const std::vector<OverviewLabel> edge = overviewLabels({first, newDay, last}, 512, metrics);
    QCOMPARE(edge.size(), std::size_t(2));
    QCOMPARE(edge[0].text, QStringLiteral("11:20"));
    QCOMPARE(edge[1].text, QStringLiteral("11/12/2026"));
    QCOMPARE(edge[1].left + edge[1].width, 511);
}

// The cursor on a marked record: both marks stay in sight beside it.
void TestOverviewPicture::marksShowBesideTheCursor()
{
    RecordingOverview overview;
    QString error;
    QVERIFY(overview.load(write("env.txt", envelopeRecording()), &error));
    OverviewStyle style;
    style.databaseMarks = {3};
    QImage image(300, 100, QImage::Format_RGB32);
    const OverviewView view = OverviewView::whole(overview);
    QVERIFY(drawOverview(image, overview, view, style));
    QPainter painter(&image);
    drawOverviewCursor(painter, image.size(), view, 3, style);
    painter.end();
    // Record 3 starts at reading 512 of 1536: x 100 of 300.
    const int foot = OverviewLayout(image.size()).axis.top() - 2;
    QCOMPARE(image.pixelColor(100, 2), style.cursor);
    for (int x : {99, 101}) {
        QCOMPARE(image.pixelColor(x, 2), style.databaseMark);
        QCOMPARE(image.pixelColor(x, foot), style.recordedMark);
    }
}

// At one pixel per reading the ledger's marks fall on the columns of their
// readings (worked out in LedgerFixture.h); each quantity has a lane of its
// own, empty before its first value; without a ledger the strip is as before.
void TestOverviewPicture::ledgerMarksAndSurroundings()
{
    const QString path = writeLedgerRecording(m_dir.path(), QStringLiteral("ledger"));
    RecordingOverview overview;
    QString error;
    QVERIFY(overview.load(path, &error));
    QCOMPARE(overview.readings(), qint64(2048));
    RecordingLedger ledger;
    QVERIFY(ledger.update(path, 100, 2048));
    const OverviewStyle style;
    const OverviewView view = OverviewView::whole(overview);
    QImage image(2048, 300, QImage::Format_RGB32);
    QVERIFY(drawOverview(image, overview, view, style, nullptr, &ledger));

    const OverviewLayout layout(image.size(), 3);
    const auto columnHas = [&](int x, int top, int bottom, const QColor &colour) {
        for (int y = top; y <= bottom; ++y)
            if (image.pixelColor(x, y) == colour)
                return true;
        return false;
    };
    const int signalBottom = layout.signalBottom();
    for (int x : {699, 1599}) {
        QCOMPARE(image.pixelColor(x, 5), style.loss);
        QCOMPARE(image.pixelColor(x, signalBottom - 5), style.loss);
    }
    QVERIFY(columnHas(1099, 0, layout.lane[0].center().y(), style.stall));
    QCOMPARE(image.pixelColor(1099, layout.lane[1].top() - 2), style.stall); // its triangle on the lanes' border
    for (int x : {698, 700, 1098, 1100, 1598, 1600})
        QVERIFY2(!columnHas(x, 0, layout.lane[0].center().y(), style.loss)
                     && !columnHas(x, 0, layout.lane[0].center().y(), style.stall),
                 qPrintable(QString::number(x)));
    // The lanes' order is T, H, L; below the lane's label, each trace starts
    // at its first value and L steps up at reading 899.
    const QRect t = layout.environment[0];
    const QRect l = layout.environment[2];
    const int belowLabel = 16;
    QVERIFY(!columnHas(150, t.top() + belowLabel, t.bottom(), style.temperature));
    QVERIFY(columnHas(300, t.top() + belowLabel, t.bottom(), style.temperature));
    QVERIFY(columnHas(2000, t.top(), t.top() + 4, style.temperature)); // 22, the highest, held to the end
    QVERIFY(columnHas(850, l.bottom() - 3, l.bottom(), style.light));   // 5 lx, the lowest
    QVERIFY(columnHas(950, l.top() + 1, l.top() + 4, style.light));     // 830 lx, the highest
    QVERIFY(!columnHas(850, l.top() + belowLabel, l.bottom() - 4, style.light));

    // No ledger: the picture of the readings alone, pixel for pixel.
    const QString plainPath = writeLedgerRecording(m_dir.path(), QStringLiteral("plain"), QByteArray());
    RecordingOverview plain;
    QVERIFY(plain.load(plainPath, &error));
    RecordingLedger none;
    none.update(plainPath, 100, 2048);
    QImage withNone(2048, 300, QImage::Format_RGB32);
    QImage without(2048, 300, QImage::Format_RGB32);
    QVERIFY(drawOverview(withNone, plain, view, style, nullptr, &none));
    QVERIFY(drawOverview(without, plain, view, style));
    QCOMPARE(withNone, without);
}

QTEST_MAIN(TestOverviewPicture)
#include "tst_overviewpicture.moc"
