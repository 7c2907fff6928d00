/*
 * Exercises RecordingOverview and the functions built on it against small recordings written into
 * a temporary folder. The areas covered are loading and refreshing a growing file, the per-column
 * low and high envelope, marked records and pauses, and time ticks. Further tests map pixels and
 * clock times to readings, zoom an OverviewView, find excursions with EventRule, and export them
 * as CSV and EDF+ annotations. Files that are not recordings must be refused with a reason in
 * Italian, or in English once the translator is installed, while the files written stay Italian.
 */
#include "engine/review/EventTableModel.h"
#include "engine/review/Events.h"
#include "engine/overview/OverviewView.h"

#include "engine/OverviewFixtures.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

using namespace zelvane;
using namespace zelvane::test;

namespace {

// One reading a second, so a record lasts 512 s: record 2 from 10:00:00,
// record 3 from 10:08:32, then a pause; record 4 from 11:21:28 to 11:30:00.
QByteArray slowRecording()
{
    // Each data record's stamp is the end of its last reading, so record 2, stamped 10:08:32,
    // began 512 s earlier at 10:00:00. Record 4 is stamped 11:30:00, far more than 512 s after
    // 10:17:04, so a pause lies before it.
    return header("11/12/2026 10:00:00:1:0:20") + flat("011/12/2026-10:08:32") + flat("011/12/2026-10:17:04")
           + flat("011/12/2026-11:30:00");
}

// Excursions of increspatura whose places are written here by hand, at 100
// readings a second (record 2's first reading at 10:15:29.880):
//  A 100..149 at 210 with 240 at 125     B 160..169 at 215
//  C 400..409 at 30 with 20 at 405       D 450 alone at 250
//  E 500..521 at 220, across records 2 and 3
//  F 1014..1023 at 220, the end of record 3; record 4 follows a pause
//  G 1024..1028 at 220, record 4 from 10:29:54.880
// and marea byte 0 (read as 1) at 300..319.
QByteArray eventRecording()
{
    // Maps a position in record 2 to its increspatura byte. The single-reading cases 125 and 405
    // are tested before the ranges that contain them.
    const auto incr2 = [](int p) {
        if (p == 125) return 240;
        if (p >= 100 && p <= 149) return 210;
        if (p >= 160 && p <= 169) return 215;
        if (p == 405) return 20;
        if (p >= 400 && p <= 409) return 30;
        if (p == 450) return 250;
        if (p >= 500) return 220;
        return 128;
    };
    // Only record 2 has a marea excursion; every other marea byte is 128.
    return header() + record("011/12/2026-10:15:35", incr2, [](int p) { return p >= 300 && p < 320 ? 0 : 128; })
           + record("011/12/2026-10:15:40", [](int p) { return p < 10 || p >= 502 ? 220 : 128; }, [](int) { return 128; })
           + record("011/12/2026-10:30:00", [](int p) { return p < 5 ? 220 : 128; }, [](int) { return 128; });
}

// Sign and extreme print side by side, so "-20" means a downward excursion whose extreme byte is
// 20. The reading range is end-exclusive: A, at 100..149, prints as 100-150. p is the position
// within the record counted from 1, so reading 100 gives p101.
QString describe(const OverviewEvent &e)
{
    return QStringLiteral("%1-%2 %3%4 %5-%6 r%7p%8")
        .arg(e.firstReading)
        .arg(e.endReading)
        .arg(e.sign > 0 ? QStringLiteral("+") : QStringLiteral("-"))
        .arg(e.extreme)
        .arg(QDateTime::fromMSecsSinceEpoch(e.startMs, Qt::UTC).toString(QStringLiteral("HH:mm:ss.zzz")),
             QDateTime::fromMSecsSinceEpoch(e.endMs, Qt::UTC).toString(QStringLiteral("HH:mm:ss.zzz")))
        .arg(e.record)
        .arg(e.position);
}

} // namespace

class TestOverview : public QObject
{
    Q_OBJECT

private:
    // Each call rewrites the named file in m_dir, so a test that reuses a name sees only the
    // latest bytes.
    QString write(const char *name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        writeAll(path, bytes);
        return path;
    }
    QTemporaryDir m_dir;

private Q_SLOTS:
    void envelopeColumns_data();
    void envelopeColumns();
    void marksAndPauses();
    void growingRecording();
    void ticks();
    void clickToTime_data();
    void clickToTime();
    void zoom();
    void events_data();
    void events();
    void eventsCsv();
    void refusesWhatIsNoRecording_data();
    void refusesWhatIsNoRecording();
    void englishWindowsItalianFiles();
};

void TestOverview::envelopeColumns_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("lo");
    QTest::addColumn<int>("hi");
    // The whole recording, 32 readings a column.
    QTest::newRow("quiet column") << 0.0 << 1536.0 << 48 << 1 << 0 << 128 << 128;
    // Column n of 48 covers readings 32n to 32n+31. Column 3 is 96..127, column 31 is 992..1023
    // (the last of record 3), and column 40 is 1280..1311 in record 4.
    QTest::newRow("excursion up") << 0.0 << 1536.0 << 48 << 3 << 0 << 128 << 230;
    QTest::newRow("excursion down") << 0.0 << 1536.0 << 48 << 9 << 0 << 20 << 128;
    QTest::newRow("255 read as 254") << 0.0 << 1536.0 << 48 << 31 << 0 << 128 << 254;
    QTest::newRow("marea 0 read as 1") << 0.0 << 1536.0 << 48 << 0 << 1 << 1 << 1;
    QTest::newRow("marea quiet") << 0.0 << 1536.0 << 48 << 1 << 1 << 128 << 128;
    QTest::newRow("after the pause") << 0.0 << 1536.0 << 48 << 40 << 0 << 128 << 128;
    // Closer in than 32 readings a column: the readings themselves.
    QTest::newRow("one reading before") << 95.0 << 105.0 << 10 << 4 << 0 << 128 << 128;
    // Ten readings on ten pixels: column 5 is reading 100 when from is 95, and reading 120 when
    // from is 115.
    QTest::newRow("first reading of it") << 95.0 << 105.0 << 10 << 5 << 0 << 230 << 230;
    QTest::newRow("last reading of it") << 115.0 << 125.0 << 10 << 5 << 0 << 230 << 230;
    QTest::newRow("just after it") << 115.0 << 125.0 << 10 << 6 << 0 << 128 << 128;
    QTest::newRow("single low reading") << 300.0 << 302.0 << 2 << 0 << 0 << 20 << 20;
    // Wider than a record: whole records are taken at once, and each keeps
    // its highest reading as well as its lowest.
    QTest::newRow("one whole record") << 0.0 << 1536.0 << 2 << 0 << 0 << 20 << 230;
    QTest::newRow("three whole records") << 0.0 << 1536.0 << 1 << 0 << 0 << 20 << 254;
    QTest::newRow("three whole records, marea") << 0.0 << 1536.0 << 1 << 0 << 1 << 1 << 128;
}

void TestOverview::envelopeColumns()
{
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(int, width);
    QFETCH(int, column);
    QFETCH(int, channel);
    QFETCH(int, lo);
    QFETCH(int, hi);
    RecordingOverview overview;
    QString error;
    // load fills error with the reason on failure, which QVERIFY2 then prints.
    QVERIFY2(overview.load(write("env.txt", envelopeRecording()), &error), qPrintable(error));
    // The header record is not counted, leaving three data records, readings 0..1535.
    QCOMPARE(overview.dataRecords(), 3);
    std::vector<OverviewColumn> columns;
    QVERIFY(overviewColumns(overview, OverviewView(from, to), width, columns, &error));
    QCOMPARE(int(columns.size()), width);
    QCOMPARE(int(columns[std::size_t(column)].channel[channel].lo), lo);
    QCOMPARE(int(columns[std::size_t(column)].channel[channel].hi), hi);
}

void TestOverview::marksAndPauses()
{
    RecordingOverview overview;
    QString error;
    QVERIFY(overview.load(write("env.txt", envelopeRecording()), &error));
    QCOMPARE(overview.markedRecords(), std::vector<qint64>{3});
    QCOMPARE(overview.pauses().size(), std::size_t(1));
    QCOMPARE(overview.pauses()[0].record, 4);
    // Stamped 10:20:00, 260 s after record 3 (10:15:40), whose 512 readings
    // account for 5.12 s of them.
    QCOMPARE(overview.pauses()[0].seconds, 254.88);
    QCOMPARE(overview.clockMs(0), at("10:15:29.880"));
    // Record 4 starts at its own stamp less its 5.12 s, not at record 3's end, because the pause
    // lies between them.
    QCOMPARE(overview.clockMs(1024), at("10:19:54.880"));
}

void TestOverview::growingRecording()
{
    const QByteArray bytes = envelopeRecording();
    // Two full records, the header and record 2, plus 700 bytes of record 3.
    const QString path = write("grow.txt", bytes.left(2 * kRecordSize + 700));
    RecordingOverview overview;
    QString error;
    QVERIFY(overview.load(path, &error));
    QCOMPARE(overview.dataRecords(), 1); // the half-written record is not there yet
    writeAll(path, bytes.left(3 * kRecordSize));
    // refresh returns how many data records appeared since the last load or refresh, and 0 when
    // the file has not grown.
    QCOMPARE(overview.refresh(&error), 1);
    QCOMPARE(overview.markedRecords(), std::vector<qint64>{3});
    QCOMPARE(overview.refresh(&error), 0);
    writeAll(path, bytes);
    QCOMPARE(overview.refresh(&error), 1);
    QCOMPARE(overview.pauses().size(), std::size_t(1));
    // The columns of a grown recording equal those of one read whole.
    RecordingOverview whole;
    QVERIFY(whole.load(path, &error));
    std::vector<OverviewColumn> a, b;
    QVERIFY(overviewColumns(overview, OverviewView::whole(overview), 48, a));
    QVERIFY(overviewColumns(whole, OverviewView::whole(whole), 48, b));
    for (std::size_t c = 0; c < a.size(); ++c)
        for (int ch = 0; ch < 2; ++ch) {
            QCOMPARE(a[c].channel[ch].lo, b[c].channel[ch].lo);
            QCOMPARE(a[c].channel[ch].hi, b[c].channel[ch].hi);
        }
    // A view from 0 to the old end of 1024 follows the growth out to 1536, while a view from 512
    // to 1024 keeps its end.
    QCOMPARE(OverviewView(0, 1024).followed(1024, overview).to(), 1536.0);
    QCOMPARE(OverviewView(512, 1024).followed(1024, overview).to(), 1024.0);
}

void TestOverview::ticks()
{
    RecordingOverview overview;
    QString error;
    QVERIFY(overview.load(write("slow.txt", slowRecording()), &error));
    // 512 pixels for 1536 readings: 3 s a pixel, so marks 70 pixels apart
    // need 210 s, and the step is 5 minutes. None falls in the pause.
    const std::vector<OverviewTick> ticks = overviewTicks(overview, OverviewView::whole(overview), 512);
    // At 3 s a pixel, the 5-minute steps from 10:00:00 land every 100 pixels. 11:25:00 is 212 s
    // into record 4, which is reading 1236, so x = 412.
    const QList<double> xs = {0, 100, 200, 300, 412};
    const QList<qint64> times = {at("10:00:00.000"), at("10:05:00.000"), at("10:10:00.000"), at("10:15:00.000"),
                                 at("11:25:00.000")};
    QCOMPARE(int(ticks.size()), xs.size());
    for (int i = 0; i < xs.size(); ++i) {
        QCOMPARE(ticks[std::size_t(i)].x, xs[i]);
        QCOMPARE(ticks[std::size_t(i)].clockMs, times[i]);
        // Only the first tick carries the date, and its label() gives the date instead of the
        // clock time.
        QCOMPARE(ticks[std::size_t(i)].showsDate, i == 0);
    }
    QCOMPARE(ticks[0].label(), QStringLiteral("11/12/2026"));
    QCOMPARE(ticks[4].label(), QStringLiteral("11:25"));
    // Zoomed to record 4 on 128 pixels: 4 s a pixel, 280 s, 5 minutes again.
    const std::vector<OverviewTick> close = overviewTicks(overview, OverviewView(1024, 1536), 128);
    QCOMPARE(close.size(), std::size_t(1));
    QCOMPARE(close[0].x, 53.0); // 11:25:00 is 212 readings into it
}

void TestOverview::clickToTime_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<double>("x");
    QTest::addColumn<qint64>("record");
    QTest::addColumn<qint64>("clock");
    // At 512 pixels for 1536 readings, x maps to reading 3x. x = 170 is reading 510, and 10:00:00
    // + 510 s = 10:08:30. x = 171 is reading 513, one reading into record 3, which starts at
    // 10:08:32.
    QTest::newRow("left edge") << 0.0 << 1536.0 << 0.0 << qint64(2) << at("10:00:00.000");
    QTest::newRow("end of record 2") << 0.0 << 1536.0 << 170.0 << qint64(2) << at("10:08:30.000");
    QTest::newRow("start of record 3") << 0.0 << 1536.0 << 171.0 << qint64(3) << at("10:08:33.000");
    QTest::newRow("before the pause") << 0.0 << 1536.0 << 341.0 << qint64(3) << at("10:17:03.000");
    // x = 342 is reading 1026, two readings after record 4 begins at 11:21:28; the clock skips the
    // pause.
    QTest::newRow("after the pause") << 0.0 << 1536.0 << 342.0 << qint64(4) << at("11:21:30.000");
    QTest::newRow("right edge") << 0.0 << 1536.0 << 511.0 << qint64(4) << at("11:29:57.000");
    // The test clamps x to 512 before readingAt, giving reading 1536 and the end at 11:30:00.
    // recordAt gets x = 600 and still names record 4.
    QTest::newRow("beyond the right edge") << 0.0 << 1536.0 << 600.0 << qint64(4) << at("11:30:00.000");
    QTest::newRow("zoomed on record 3") << 512.0 << 1024.0 << 0.0 << qint64(3) << at("10:08:32.000");
    // 512 readings on 512 pixels: x = 256 is reading 768, 256 s after 10:08:32.
    QTest::newRow("zoomed, middle") << 512.0 << 1024.0 << 256.0 << qint64(3) << at("10:12:48.000");
}

void TestOverview::clickToTime()
{
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(double, x);
    QFETCH(qint64, record);
    QFETCH(qint64, clock);
    RecordingOverview overview;
    QString error;
    QVERIFY(overview.load(write("slow.txt", slowRecording()), &error));
    const OverviewView view(from, to);
    QCOMPARE(view.recordAt(overview, x, 512), record);
    QCOMPARE(overview.clockMs(view.readingAt(std::min(x, 512.0), 512)), clock);
}

void TestOverview::zoom()
{
    RecordingOverview overview;
    QString error;
    QVERIFY(overview.load(write("slow.txt", slowRecording()), &error));
    const OverviewView whole = OverviewView::whole(overview);
    // Halved around the middle: reading 768 stays under x = 256.
    const OverviewView half = whole.zoomed(overview, 256, 512, 0.5);
    QCOMPARE(half.from(), 384.0);
    QCOMPARE(half.to(), 1152.0);
    // Never closer than one record, never past the ends, never wider than all.
    const OverviewView closest = half.zoomed(overview, 0, 512, 0.01);
    QCOMPARE(closest.from(), 384.0);
    QCOMPARE(closest.span(), 512.0);
    // Span 536 times 1.5 is 804. Starting at 1000 it would end at 1804, so the view shifts back to
    // end at 1536 and starts at 732.
    const OverviewView atEnd = OverviewView(1000, 1536).zoomed(overview, 0, 512, 1.5);
    QCOMPARE(atEnd.from(), 732.0);
    QCOMPARE(atEnd.to(), 1536.0);
    // 768 times 8 exceeds the 1536 readings, so the view becomes the whole recording.
    const OverviewView out = half.zoomed(overview, 100, 512, 8);
    QCOMPARE(out.from(), 0.0);
    QCOMPARE(out.to(), 1536.0);
    // Times back to positions, a moment in the pause at the first reading after it.
    QCOMPARE(overview.readingAtClock(at("10:05:00.000")), 300.0);
    // 11:00:00 lies in the pause and maps to 1024, record 4's first reading. Times before the
    // start and after the end clamp to 0 and 1536.
    QCOMPARE(overview.readingAtClock(at("11:00:00.000")), 1024.0);
    QCOMPARE(overview.readingAtClock(at("09:00:00.000")), 0.0);
    QCOMPARE(overview.readingAtClock(at("12:00:00.000")), 1536.0);
}

void TestOverview::events_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("squares"); // -1: volts
    QTest::addColumn<double>("volts");
    QTest::addColumn<double>("minDuration");
    QTest::addColumn<double>("join");
    QTest::addColumn<QStringList>("expected");
    // Times count from reading 0 at 10:15:29.880, at 100 readings a second. A's reading 100 starts
    // at 10:15:30.880, and its end reading 150 falls at 10:15:31.380.
    const QString a = QStringLiteral("100-150 +240 10:15:30.880-10:15:31.380 r2p101");
    const QString b = QStringLiteral("160-170 +215 10:15:31.480-10:15:31.580 r2p161");
    const QString c = QStringLiteral("400-410 -20 10:15:33.880-10:15:33.980 r2p401");
    const QString d = QStringLiteral("450-451 +250 10:15:34.380-10:15:34.390 r2p451");
    const QString e = QStringLiteral("500-522 +220 10:15:34.880-10:15:35.100 r2p501");
    // F's times count straight on from reading 0: 1014 readings after 10:15:29.880 is
    // 10:15:40.020, even though record 3 is stamped 10:15:40.
    const QString f = QStringLiteral("1014-1024 +220 10:15:40.020-10:15:40.120 r3p503");
    // Record 4 starts at its stamp of 10:30:00 less 5.12 s, since a pause lies before it.
    const QString g = QStringLiteral("1024-1029 +220 10:29:54.880-10:29:54.930 r4p1");
    QTest::newRow("3 squares") << 0 << 3 << 0.0 << 0.0 << 0.0 << QStringList{a, b, c, d, e, f, g};
    // A ends at 10:15:31.380 and B starts at 10:15:31.480, a gap of exactly 0.1 s, so join 0.1
    // merges them and 0.09 does not. The joined event keeps A's start, B's end and the larger
    // extreme, 240.
    QTest::newRow("joined within 0.1 s") << 0 << 3 << 0.0 << 0.0 << 0.1
                                         << QStringList{QStringLiteral("100-170 +240 10:15:30.880-10:15:31.580 r2p101"),
                                                        c, d, e, f, g};
    QTest::newRow("0.09 s joins nothing") << 0 << 3 << 0.0 << 0.0 << 0.09 << QStringList{a, b, c, d, e, f, g};
    // The minimum is inclusive: G lasts exactly 0.05 s and stays, while D's single reading lasts
    // 0.01 s and goes. At 0.2 s only A (0.5 s) and E (0.22 s) remain.
    QTest::newRow("at least 0.05 s") << 0 << 3 << 0.0 << 0.05 << 0.0 << QStringList{a, b, c, e, f, g};
    QTest::newRow("at least 0.2 s") << 0 << 3 << 0.0 << 0.2 << 0.0 << QStringList{a, e};
    // Four squares let through only the bytes 240, 20 and 250, so A and C shrink to their single
    // peaks at 125 and 405.
    QTest::newRow("4 squares") << 0 << 4 << 0.0 << 0.0 << 0.0
                               << QStringList{QStringLiteral("125-126 +240 10:15:31.130-10:15:31.140 r2p126"),
                                              QStringLiteral("405-406 -20 10:15:33.930-10:15:33.940 r2p406"), d};
    // 2 V from the centre: 214 and up, 42 and down.
    QTest::newRow("2 volts") << 0 << -1 << 2.0 << 0.0 << 0.0
                             << QStringList{QStringLiteral("125-126 +240 10:15:31.130-10:15:31.140 r2p126"), b, c, d,
                                            e, f, g};
    // A reading exactly at the threshold is not beyond it: 220 lies 92 steps,
    // 2.15625 V, from the centre line.
    QTest::newRow("exactly at 2.15625 volts") << 0 << -1 << 2.15625 << 0.0 << 0.0
                                             << QStringList{QStringLiteral("125-126 +240 10:15:31.130-10:15:31.140 r2p126"),
                                                            c, d};
    // C and D lie 0.4 s apart but on opposite sides: never one event. D and
    // E (0.49 s apart) and A and B join.
    QTest::newRow("joined within 0.5 s") << 0 << 3 << 0.0 << 0.0 << 0.5
                                         << QStringList{QStringLiteral("100-170 +240 10:15:30.880-10:15:31.580 r2p101"), c,
                                                        QStringLiteral("450-522 +250 10:15:34.380-10:15:35.100 r2p451"),
                                                        f, g};
    // Marea byte 0 is read as 1, so the event reports extreme 1, downward, over readings 300..319.
    QTest::newRow("marea") << 1 << 4 << 0.0 << 0.0 << 0.0
                           << QStringList{QStringLiteral("300-320 -1 10:15:32.880-10:15:33.080 r2p301")};
}

void TestOverview::events()
{
    QFETCH(int, channel);
    QFETCH(int, squares);
    QFETCH(double, volts);
    QFETCH(double, minDuration);
    QFETCH(double, join);
    QFETCH(QStringList, expected);
    EventRule rule;
    // Either squares or volts is set; the test data marks volts with squares = -1.
    rule.channel = RecordingOverview::Channel(channel);
    if (squares >= 0)
        rule.squares = squares;
    else
        rule.volts = volts;
    rule.minDuration = minDuration;
    rule.join = join;
    QStringList found;
    double rate = 0;
    QString error;
    QVERIFY2(findEvents(write("ev.txt", eventRecording()), rule,
                        [&found](const OverviewEvent &e) { found << describe(e); }, &rate, &error),
             qPrintable(error));
    // findEvents reports through the rate pointer the rate it read from the header.
    QCOMPARE(rate, 100.0);
    QCOMPARE(found, expected);
}

void TestOverview::eventsCsv()
{
    OverviewEvent e;
    e.firstReading = 100;
    e.endReading = 150;
    e.record = 2;
    e.position = 101;
    e.startMs = at("10:15:30.880");
    e.endMs = at("10:15:31.380");
    e.extreme = 20;
    e.sign = -1;
    // Extreme 20 lies 108 steps under 128 at 0.0234375 V a step, giving -2.53125 V. 50 readings at
    // rate 100 make durata_s 0.5.
    QCOMPARE(zelvane::eventsCsv({e}, 100, 6),
             QByteArray("canale,inizio,fine,durata_s,estremo,estremo_volt,segno,record,posizione\n"
                        "increspatura,2026-12-11 10:15:30.880,2026-12-11 10:15:31.380,0.5,20,-2.53125,-,2,101\n"));
    const std::vector<ExportEvent> annotations = exportEvents({e}, 6);
    QCOMPARE(annotations.size(), std::size_t(1));
    QCOMPARE(annotations[0].firstReading, 100);
    // readings is endReading minus firstReading, 150 - 100.
    QCOMPARE(annotations[0].readings, 50);
    QCOMPARE(annotations[0].text, QStringLiteral("evento increspatura -2.53125 V"));
}

void TestOverview::refusesWhatIsNoRecording_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("english");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("manca l'intestazione")
                           << QStringLiteral("the header is missing");
    // A header stamp that ends at the seconds gives no readings-per-second field, so the file is
    // refused.
    QTest::newRow("no rate") << header("11/12/2026 10:15:30") + flat("011/12/2026-10:15:35")
                             << QStringLiteral("letture al secondo") << QStringLiteral("readings per second");
    // A data record whose stamp is not a date and time is refused, naming that record.
    QTest::newRow("no stamp") << header() + flat("0xx/12/2026-10:15:35") << QStringLiteral("record 2")
                              << QStringLiteral("Record 2 of the file");
}

void TestOverview::refusesWhatIsNoRecording()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QFETCH(QString, english);
    const QString path = write("bad.txt", bytes);
    // The windows show the reason in their language; without a translator
    // (the command line) it stays Italian.
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(ZELVANE_QM_FILE)));
    // The first pass runs untranslated and expects the Italian reason. The translator is installed
    // only before the second, English pass, and removed after the loop so that later tests run
    // untranslated.
    for (const QString &expected : {reason, english}) {
        if (expected == english)
            QVERIFY(QCoreApplication::installTranslator(&translator));
        RecordingOverview overview;
        QString error;
        QVERIFY(!overview.load(path, &error));
        QVERIFY2(error.contains(expected), qPrintable(error));
        EventRule rule;
        rule.squares = 1;
        error.clear();
        // findEvents must refuse the same file with the same reason. It gets a null rate pointer
        // since no rate is wanted.
        QVERIFY(!findEvents(path, rule, [](const OverviewEvent &) {}, nullptr, &error));
        QVERIFY2(error.contains(expected), qPrintable(error));
    }
    QCoreApplication::removeTranslator(&translator);
}

// Under the English translation the event table names the channel in
// English, a recording cut short is named in English, and the files written
// (CSV, EDF+ annotations) stay as they are in every language.
void TestOverview::englishWindowsItalianFiles()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(ZELVANE_QM_FILE)));
    QVERIFY(QCoreApplication::installTranslator(&translator));
    // Appending a record with an invalid stamp makes findEvents stop after record 4 with a
    // warning, yet still succeed with what it read.
    const QString path = write("cut.txt", eventRecording() + flat("0xx/12/2026-10:30:05"));
    EventRule rule;
    rule.channel = RecordingOverview::Marea;
    rule.squares = 1;
    std::vector<OverviewEvent> events;
    QString error;
    QString warning;
    double rate = 0;
    QVERIFY2(findEvents(path, rule, [&events](const OverviewEvent &e) { events.push_back(e); }, &rate, &error, &warning),
             qPrintable(error));
    QCOMPARE(warning, QStringLiteral("record 5 has no valid date and time: records up to 4 read"));
    QCOMPARE(events.size(), std::size_t(1));
    EventTableModel model;
    // The table names the channel through the translator, while the CSV and the annotation text
    // keep the Italian name.
    model.setEvents(events, rate, 6);
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("tide"));
    QVERIFY(zelvane::eventsCsv(events, rate, 6).contains("\nmarea,"));
    QVERIFY(exportEvents(events, 6).front().text.startsWith(QStringLiteral("evento marea ")));
    QCoreApplication::removeTranslator(&translator);
}

QTEST_MAIN(TestOverview)
#include "tst_overview.moc"
