// zelvane-cli events and overview end to end, and export --events, on
// recordings written here byte by byte.

#include "engine/RecordingBuilder.h"
#include "fakes/CliProcess.h"
#include "core/Database.h"

#include <QDateTime>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace zelvane;
using namespace zelvane::test;

namespace {

// 100 readings a second; record 2 stamped 10:15:35, so its first reading
// came at 10:15:29.880. Increspatura: 210 at 100..149 with 240 at 125, 30
// at 400..409 with 20 at 405. Record 3 carries the mark flag; record 5
// follows a pause.
QByteArray eventRecording()
{
    // Gives the increspatura value at each reading position p of record 2; every other position,
    // and all of marea, stays at 128.
    const auto incr = [](int p) {
        if (p == 125) return 240;
        if (p >= 100 && p <= 149) return 210;
        if (p == 405) return 20;
        if (p >= 400 && p <= 409) return 30;
        return 128;
    };
    // Record numbers count the header as 1, so these are records 2 to 5. Only the stamp of record
    // 3 starts with 1 where the others start with 0. Record 5's 11:00:00 stamp follows 10:15:45,
    // which leaves the pause.
    return header() + record("011/12/2026-10:15:35", incr, [](int) { return 128; }) + flat("111/12/2026-10:15:40")
           + flat("011/12/2026-10:15:45") + flat("011/12/2026-11:00:00");
}

// Colours of the overview strip: background, increspatura lane, marea lane, pause, mark flag and
// database mark, as pngColumns reads them.
const QRgb kBackground = qRgb(0, 64, 0);
const QRgb kYellow = qRgb(255, 255, 0);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kGrey = qRgb(160, 160, 160);
const QRgb kOrange = qRgb(255, 128, 0);
const QRgb kRed = qRgb(255, 0, 0);

// The rows of column x between top and bottom (inclusive) that have `colour`.
QList<int> rowsOf(const QImage &image, int x, int top, int bottom, QRgb colour)
{
    // Returns an empty list when top is greater than bottom or no pixel in the column matches.
    QList<int> rows;
    for (int y = top; y <= bottom; ++y)
        if (image.pixel(x, y) == colour)
            rows << y;
    return rows;
}

QList<int> range(int from, int to)
{
    // Inclusive at both ends, to match rowsOf; for example range(3, 24) has 22 entries.
    QList<int> r;
    for (int i = from; i <= to; ++i)
        r << i;
    return r;
}

} // namespace

class TestCliOverview : public QObject
{
    Q_OBJECT

private:
    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    // Shared by every test in the class, so a file one test writes, such as zelvane.mdb from
    // pngColumns, is there for the tests that run after it.
    QTemporaryDir m_dir;
    QString m_recording;

private Q_SLOTS:
    void initTestCase()
    {
        // Written once here and read by several tests; none of them writes to it.
        m_recording = path("eventi.txt");
        QVERIFY(writeAll(m_recording, eventRecording()));
    }
    void eventsLines();
    void lightStepsFromTheLedger();
    void badOptions_data();
    void badOptions();
    void pngColumns();
    void pngRange();
    void exportWithEvents();
};

void TestCliOverview::lightStepsFromTheLedger()
{
    // A separate copy, so the ledger beside it, luce.ledger, belongs to this recording only.
    const QString rec = path("luce.txt");
    QVERIFY(writeAll(rec, eventRecording()));
    // Ledger times are UTC, and light goes 5, 830.5, 2 one second apart: two steps, on at 31.5 s
    // and off at 32.5 s; the first value gives no step of its own.
    QVERIFY(writeAll(path("luce.ledger"),
                     "{\"t\":\"2026-12-11T09:15:30.000Z\",\"event\":\"start\"}\n"
                     "{\"t\":\"2026-12-11T09:15:30.500Z\",\"event\":\"env\",\"values\":{\"L\":5}}\n"
                     "{\"t\":\"2026-12-11T09:15:31.500Z\",\"event\":\"env\",\"values\":{\"L\":830.5}}\n"
                     "{\"t\":\"2026-12-11T09:15:32.500Z\",\"event\":\"env\",\"values\":{\"L\":2}}\n"));
    const CliRun run = runTool({QStringLiteral("events"), rec, QStringLiteral("--squares"), QStringLiteral("4")});
    QCOMPARE(run.code, 0);
    // Told in the local time the recording's stamps are in.
    const auto local = [](int second) {
        return QDateTime(QDate(2026, 12, 11), QTime(9, 15, second, 500), Qt::UTC)
            .toLocalTime()
            .toString(QStringLiteral("dd/MM/yyyy HH:mm:ss.zzz"));
    };
    const QStringList lines = run.lines();
    // Only the last three lines are checked, because the light steps and their count come after
    // the other events printed.
    QCOMPARE(lines.mid(lines.size() - 3),
             (QStringList{QStringLiteral("light\t%1\ton\t5\t830.5").arg(local(31)),
                          QStringLiteral("light\t%1\toff\t830.5\t2").arg(local(32)),
                          QStringLiteral("light_steps: 2")}));
}

void TestCliOverview::eventsLines()
{
    // With --squares 3 both bursts count: positions 100..149 run from 10:15:30.880 to 31.380 (0.5
    // s, peak 240), and 400..409 run from 33.880 to 33.980 (low 20). The printed positions 101 and
    // 401 count a record's first reading as 1.
    CliRun run = runTool({QStringLiteral("events"), m_recording, QStringLiteral("--squares"), QStringLiteral("3")});
    QCOMPARE(run.code, 0);
    // The volts agree with (reading − 128) × 3/128: 112 × 3/128 = 2.625 and −108 × 3/128 =
    // −2.53125.
    QCOMPARE(run.lines(),
             (QStringList{QStringLiteral("11/12/2026 10:15:30.880\t11/12/2026 10:15:31.380\t0.5\t240\t2.625\t+\t2\t101"),
                          QStringLiteral("11/12/2026 10:15:33.880\t11/12/2026 10:15:33.980\t0.1\t20\t-2.53125\t-\t2\t401"),
                          QStringLiteral("events: 2")}));
    // Only the single 240 reading at position 125 passes 2.6 V, lasting from 31.130 to 31.140, so
    // --min-duration 0.01 keeps it.
    run = runTool({QStringLiteral("events"), m_recording, QStringLiteral("--volts"), QStringLiteral("2.6"),
                   QStringLiteral("--min-duration"), QStringLiteral("0.01")});
    QCOMPARE(run.code, 0);
    QCOMPARE(run.lines(),
             (QStringList{QStringLiteral("11/12/2026 10:15:31.130\t11/12/2026 10:15:31.140\t0.01\t240\t2.625\t+\t2\t126"),
                          QStringLiteral("events: 1")}));
    // Marea stays at 128 throughout, so it has no events.
    run = runTool({QStringLiteral("events"), m_recording, QStringLiteral("--squares"), QStringLiteral("3"),
                   QStringLiteral("--channel"), QStringLiteral("marea")});
    QCOMPARE(run.lines(), QStringList{QStringLiteral("events: 0")});
    // The same list as the window's CSV, whose times are ISO as in every file.
    const QString csv = path("eventi.csv");
    // At four squares only the single extreme readings are left, 240 at 125 and 20 at 405, each
    // 0.01 s long.
    run = runTool({QStringLiteral("events"), m_recording, QStringLiteral("--squares=4"), QStringLiteral("--csv"), csv});
    QCOMPARE(run.code, 0);
    QCOMPARE(readAll(csv),
             QByteArray("canale,inizio,fine,durata_s,estremo,estremo_volt,segno,record,posizione\n"
                        "increspatura,2026-12-11 10:15:31.130,2026-12-11 10:15:31.140,0.01,240,2.625,+,2,126\n"
                        "increspatura,2026-12-11 10:15:33.930,2026-12-11 10:15:33.940,0.01,20,-2.53125,-,2,406\n"));
    // --help exits with 0 and prints the usage text.
    run = runTool({QStringLiteral("events"), QStringLiteral("--help")});
    QCOMPARE(run.code, 0);
    QVERIFY(run.text().startsWith(QStringLiteral("Usage: zelvane-cli events FILE")));
}

void TestCliOverview::badOptions_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("reason");
    // Placeholders swapped in badOptions: @rec for the shared recording, @empty for an empty file
    // and @png for an output that must never be written.
    const QString rec = QStringLiteral("@rec");
    QTest::newRow("no threshold") << QStringList{QStringLiteral("events"), rec} << 2
                                  << QStringLiteral("either --squares N or --volts V");
    QTest::newRow("both thresholds") << QStringList{QStringLiteral("events"), rec, QStringLiteral("--squares=1"),
                                                    QStringLiteral("--volts=1")}
                                     << 2 << QStringLiteral("either --squares N or --volts V");
    QTest::newRow("5 squares") << QStringList{QStringLiteral("events"), rec, QStringLiteral("--squares=5")} << 2
                               << QStringLiteral("from 0 to 4");
    QTest::newRow("3 volts") << QStringList{QStringLiteral("events"), rec, QStringLiteral("--volts=3")} << 2
                             << QStringLiteral("--volts must be");
    QTest::newRow("unknown channel") << QStringList{QStringLiteral("events"), rec, QStringLiteral("--squares=1"),
                                                    QStringLiteral("--channel=terra")}
                                     << 2 << QStringLiteral("increspatura or marea");
    QTest::newRow("negative join") << QStringList{QStringLiteral("events"), rec, QStringLiteral("--squares=1"),
                                                  QStringLiteral("--join=-1")}
                                   << 2 << QStringLiteral("--join must be");
    // Code 1 is for a file that cannot be read, 2 for bad options.
    QTest::newRow("missing file") << QStringList{QStringLiteral("events"), QStringLiteral("/nessuno.txt"),
                                                 QStringLiteral("--squares=1")}
                                  << 1 << QStringLiteral("no such file");
    QTest::newRow("not a recording") << QStringList{QStringLiteral("events"), QStringLiteral("@empty"),
                                                    QStringLiteral("--squares=1")}
                                     << 1 << QStringLiteral("manca l'intestazione");
    QTest::newRow("overview without png") << QStringList{QStringLiteral("overview"), rec} << 2
                                          << QStringLiteral("overview needs FILE --png OUT");
    QTest::newRow("overview bad from") << QStringList{QStringLiteral("overview"), rec, QStringLiteral("--png=@png"),
                                                      QStringLiteral("--from=ieri")}
                                       << 2 << QStringLiteral("--from must be");
    QTest::newRow("overview to before from")
        << QStringList{QStringLiteral("overview"), rec, QStringLiteral("--png=@png"),
                       QStringLiteral("--from=11/12/2026 10:15:40"), QStringLiteral("--to=11/12/2026 10:15:35")}
        << 2 << QStringLiteral("--to must come after --from");
    // 10:30 to 10:40 falls wholly in the pause between record 4 (10:15:45) and record 5
    // (11:00:00).
    QTest::newRow("overview in the pause only")
        << QStringList{QStringLiteral("overview"), rec, QStringLiteral("--png=@png"),
                       QStringLiteral("--from=11/12/2026 10:30:00"), QStringLiteral("--to=11/12/2026 10:40:00")}
        << 1 << QStringLiteral("no reading was taken");
    QTest::newRow("overview tiny") << QStringList{QStringLiteral("overview"), rec, QStringLiteral("--png=@png"),
                                                  QStringLiteral("--width=2")}
                                   << 2 << QStringLiteral("--width must be");
    QTest::newRow("export events into csv")
        << QStringList{QStringLiteral("export"), rec, QStringLiteral("--format=csv"), QStringLiteral("--out=@png"),
                       QStringLiteral("--events"), QStringLiteral("--squares=1")}
        << 2 << QStringLiteral("only into EDF+");
    QTest::newRow("export threshold without --events")
        << QStringList{QStringLiteral("export"), rec, QStringLiteral("--format=edf"), QStringLiteral("--out=@png"),
                       QStringLiteral("--squares=1")}
        << 2 << QStringLiteral("--events goes with");
}

void TestCliOverview::badOptions()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, reason);
    // The empty file is written again for each row, and the result of the write is not checked.
    writeAll(path("vuoto.txt"), {});
    for (QString &a : args) {
        a.replace(QStringLiteral("@rec"), m_recording);
        a.replace(QStringLiteral("@empty"), path("vuoto.txt"));
        a.replace(QStringLiteral("@png"), path("mai.png"));
    }
    const CliRun run = runTool(args);
    QCOMPARE(run.code, code);
    QVERIFY2(run.err.contains(reason), qPrintable(run.err));
    QCOMPARE(run.err.count(u'\n'), 1);
    // No refused run may write the png.
    QVERIFY(!QFile::exists(path("mai.png")));
}

void TestCliOverview::pngColumns()
{
    // A database with a mark on record 4.
    const QString db = path("zelvane.mdb");
    {
        Database database(db);
        QVERIFY(database.checkSchema());
        QVERIFY(database.insertMark(QStringLiteral("eventi.txt"), 4));
    }
    const QString out = path("strip.png");
    // 2048 readings on 64 columns: 32 readings a column. 118 rows: the
    // increspatura lane is rows 0..49, marea 50..99, the axis 100..117; in
    // a lane of 50 rows reading v sits round((255 - v) x 49 / 255) rows down.
    const CliRun run = runTool({QStringLiteral("overview"), m_recording, QStringLiteral("--png"), out,
                                QStringLiteral("--width"), QStringLiteral("64"), QStringLiteral("--height"),
                                QStringLiteral("118"), QStringLiteral("--db"), db});
    QCOMPARE(run.code, 0);
    // Stdout reports the record count and the one pause; with 512 readings a record and 32 a
    // column, record 4 starts at column 32 and record 5 at column 48.
    QVERIFY(run.lines().contains(QStringLiteral("data_records: 4")));
    QVERIFY(run.lines().contains(QStringLiteral("pauses: 1")));
    const QImage image(out);
    QCOMPARE(image.size(), QSize(64, 118));
    // Column 1: only the centre line's row, 128 -> row 24.
    QCOMPARE(rowsOf(image, 1, 0, 49, kYellow), QList<int>{24});
    QCOMPARE(image.pixel(1, 23), kBackground);
    // Column 3 holds readings 96..127, up to 240 at 125: rows
    // round(15 x 49 / 255) = 3 to 24.
    QCOMPARE(rowsOf(image, 3, 0, 49, kYellow), range(3, 24));
    // Column 12 holds reading 405 (20) and 400..409 (30): rows 24 down to
    // round(235 x 49 / 255) = 45.
    QCOMPARE(rowsOf(image, 12, 0, 49, kYellow), range(24, 45));
    // Marea at 128 throughout: row 50 + 24.
    QCOMPARE(rowsOf(image, 5, 50, 99, kWhite), QList<int>{74});
    // The mark flag of record 3 at x = 512 / 32 = 16, a tick up from the
    // lanes' foot; the database mark of record 4 at x = 32 from the top.
    QCOMPARE(rowsOf(image, 16, 0, 99, kOrange), range(91, 99));
    QCOMPARE(rowsOf(image, 32, 0, 49, kRed), range(0, 8));
    // The pause before record 5: a grey break across both lanes at x = 48.
    for (int x : {47, 48, 49})
        QCOMPARE(rowsOf(image, x, 0, 99, kGrey), range(0, 99));
    // Column 46, just before the grey break, has no grey at all.
    QCOMPARE(rowsOf(image, 46, 0, 99, kGrey), QList<int>{});
}

void TestCliOverview::pngRange()
{
    const QString out = path("parte.png");
    // Same range as the run below, but with a --db file that does not exist.
    const CliRun run = runTool({QStringLiteral("overview"), m_recording, QStringLiteral("--png"), out,
                                QStringLiteral("--from"), QStringLiteral("11/12/2026 10:15:35"), QStringLiteral("--to"),
                                QStringLiteral("11/12/2026 10:15:40"), QStringLiteral("--db"), path("nessuno.mdb")});
    // A database named with --db must be there.
    QCOMPARE(run.code, 1);
    const CliRun ok = runTool({QStringLiteral("overview"), m_recording, QStringLiteral("--png"), out,
                               QStringLiteral("--from"), QStringLiteral("11/12/2026 10:15:35"), QStringLiteral("--to"),
                               QStringLiteral("11/12/2026 10:15:40"), QStringLiteral("--width"), QStringLiteral("500")});
    QCOMPARE(ok.code, 0);
    // Reading 512 (the first of record 3) to reading 1012.
    QVERIFY(ok.lines().contains(QStringLiteral("from: 11/12/2026 10:15:35.000")));
    QVERIFY(ok.lines().contains(QStringLiteral("to: 11/12/2026 10:15:40.000")));
    QCOMPARE(QImage(out).size(), QSize(500, 200));
}

void TestCliOverview::exportWithEvents()
{
    const QString out = path("con_eventi.edf");
    // Uses the zelvane.mdb that pngColumns made; declared earlier, that test runs first, and
    // pngRange shows a missing --db file fails the run.
    const CliRun run = runTool({QStringLiteral("export"), m_recording, QStringLiteral("--format"), QStringLiteral("edf"),
                                QStringLiteral("--out"), out, QStringLiteral("--db"), path("zelvane.mdb"),
                                QStringLiteral("--events"), QStringLiteral("--squares"), QStringLiteral("3")});
    QCOMPARE(run.code, 0);
    QVERIFY(run.lines().contains(QStringLiteral("events: 2")));
    const QByteArray edf = readAll(out);
    // The annotations carry the signed volts of the two events found at three squares.
    QVERIFY(edf.contains("evento increspatura +2.625 V"));
    QVERIFY(edf.contains("evento increspatura -2.53125 V"));
    // Without --events, no such line and no such annotation.
    const CliRun plain = runTool({QStringLiteral("export"), m_recording, QStringLiteral("--format"),
                                  QStringLiteral("edf"), QStringLiteral("--out"), path("senza.edf"),
                                  QStringLiteral("--db"), path("zelvane.mdb")});
    QCOMPARE(plain.code, 0);
    QVERIFY(!plain.text().contains(QStringLiteral("events:")));
    QVERIFY(!readAll(path("senza.edf")).contains("evento"));
}

QTEST_GUILESS_MAIN(TestCliOverview)
#include "tst_overview.moc"
