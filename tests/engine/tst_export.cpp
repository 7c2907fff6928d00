/*
 * Checks the export of one recording to CSV or EDF+ and the aligned export of several recordings
 * onto one time axis. Recordings come from RecordingBuilder and ledgers are written beside them as
 * JSON lines; outputs are read back with readEdf, which parses EDF+ by its header layout and TALs
 * alone, and for some files also with edflib. exportRecording and exportAligned run in a single
 * call, while RecordingExport runs as start, step until done, then finish, over a FailingFileIO
 * whose log and injected errors show the order of write, sync, rename and folder sync. init gives
 * each test a fresh folder, and several tests end by listing it.
 */
#include "engine/export/RecordingExport.h"
#include "engine/export/AlignedExport.h"

#include "fakes/FailingFileIO.h"
#include "engine/RecordingBuilder.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <edflib.h>

#include <cstring>

#include <sys/stat.h>

using namespace zelvane;
using namespace zelvane::test;

namespace {

// k / 100 as a person writes it: "0", "0.01", "5.1", "10.23".
QString hundredths(int k)
{
    // For k = 510: 5 whole seconds and a rest of 10 written as "10", giving "5.10"; for k = 5 the
    // rest is padded to "05", giving "0.05".
    QString text = QString::number(k / 100);
    const int rest = k % 100;
    if (rest != 0) {
        text += u'.' + QString::number(rest).rightJustified(2, u'0');
        // A nonzero two-digit rest has at most one trailing zero, so one chop turns "5.10" into
        // "5.1" and never strips a significant digit.
        if (text.endsWith(u'0'))
            text.chop(1);
    }
    return text;
}

QStringList csvLines(const QString &path)
{
    const QByteArray bytes = readAll(path);
    // Splitting on '\n' alone leaves an empty last element after the final newline; dropping it
    // makes the count header plus rows.
    QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// An EDF+ file read with nothing but the layout of the format.
struct EdfAnnotation
{
    double onset = 0;     // from the first reading
    QString duration;     // as written, empty when there is none
    QString text;
};

struct EdfFile
{
    QByteArray fixed;                 // the first 256 bytes
    // Count and length in seconds of the data records, as the header text states them.
    int records = 0;
    double duration = 0;
    // One entry per ordinary signal in header order; the annotation signal has none, so these
    // index the same signals as data.
    QStringList labels, dimensions;
    QList<double> physMin, physMax;
    // samples holds the readings per data record of each ordinary signal.
    QList<int> digMin, digMax, samples;
    QList<QList<int>> data;           // samples of each ordinary signal
    QList<double> recordOnsets;       // of each data record, from its time-keeping TAL
    QList<EdfAnnotation> annotations;
};

QString text(const QByteArray &bytes, int at, int width)
{
    // Header fields are space-padded ASCII, so the slice is read as Latin-1 and trimmed before it
    // is converted.
    return QString::fromLatin1(bytes.mid(at, width)).trimmed();
}

bool readEdf(const QByteArray &bytes, EdfFile &edf)
{
    // The fixed part alone takes 256 bytes; anything shorter cannot hold it.
    if (bytes.size() < 256)
        return false;
    edf.fixed = bytes.left(256);
    // Offsets fixed by the format: header size at 184, record count at 236, record duration at
    // 244, signal count at 252.
    const int headerBytes = text(bytes, 184, 8).toInt();
    edf.records = text(bytes, 236, 8).toInt();
    edf.duration = text(bytes, 244, 8).toDouble();
    const int ns = text(bytes, 252, 4).toInt();
    // Each signal adds 256 header bytes after the fixed 256; two ordinary signals and an
    // annotation signal declare 1024.
    if (headerBytes != 256 * (ns + 1))
        return false;
    int at = 256;
    // The per-signal header stores each field as one block for all signals in turn, so each call
    // reads ns values and moves `at` on, and the calls must come in the format's order.
    const auto column = [&](int width) {
        QStringList values;
        for (int s = 0; s < ns; ++s, at += width)
            values << text(bytes, at, width);
        return values;
    };
    const QStringList labels = column(16);
    // Read and thrown away only to move `at` past the block.
    column(80); // transducer
    const QStringList dims = column(8);
    const QStringList pmin = column(8), pmax = column(8), dmin = column(8), dmax = column(8);
    column(80); // prefiltering
    const QStringList nsamp = column(8);
    QList<int> sizes;
    QList<bool> annotation;
    for (int s = 0; s < ns; ++s) {
        // The annotation signal is known by its label; its header values are not copied, and its
        // bytes are parsed as TALs below.
        annotation << (labels[s] == QLatin1String("EDF Annotations"));
        sizes << nsamp[s].toInt();
        if (!annotation.last()) {
            edf.labels << labels[s];
            edf.dimensions << dims[s];
            edf.physMin << pmin[s].toDouble();
            edf.physMax << pmax[s].toDouble();
            edf.digMin << dmin[s].toInt();
            edf.digMax << dmax[s].toInt();
            edf.samples << sizes.last();
            edf.data << QList<int>();
        }
    }
    // Jumping to the declared header size skips the reserved per-signal block that column() never
    // reads.
    at = headerBytes;
    double firstOnset = 0;
    for (int r = 0; r < edf.records; ++r) {
        int ordinary = 0;
        bool keptTime = false;
        for (int s = 0; s < ns; ++s) {
            // Two bytes a sample, so each signal's slice in a record is its samples-per-record
            // times two.
            const QByteArray part = bytes.mid(at, sizes[s] * 2);
            at += sizes[s] * 2;
            // A record cut short by the end of the file makes the whole file unreadable.
            if (part.size() != sizes[s] * 2)
                return false;
            if (!annotation[s]) {
                for (int i = 0; i < sizes[s]; ++i)
                    edf.data[ordinary] << int(qint16(quint8(part[2 * i]) | (quint8(part[2 * i + 1]) << 8)));
                ++ordinary;
                continue;
            }
            // TALs: "+onset[\x15duration]\x14text\x14...\x14\0".
            for (const QByteArray &tal : part.split('\0')) {
                // Empty pieces come from the zero bytes that pad the annotation signal to its
                // fixed size.
                if (tal.isEmpty())
                    continue;
                const QList<QByteArray> pieces = tal.split('\x14');
                const QList<QByteArray> time = pieces[0].split('\x15');
                const double onset = time[0].toDouble();
                const QString duration = time.size() > 1 ? QString::fromLatin1(time[1]) : QString();
                // The first TAL of a record with an empty text is its time-keeping TAL; record 0's
                // onset becomes the origin, so with a first onset of 0.88 an annotation written at
                // +0.88 reads as 0.
                if (!keptTime && pieces.size() >= 2 && pieces[1].isEmpty()) {
                    keptTime = true;
                    if (r == 0)
                        firstOnset = onset;
                    edf.recordOnsets << onset;
                    continue;
                }
                // One TAL may carry several texts sharing an onset and duration; each nonempty one
                // becomes its own annotation.
                for (int p = 1; p < pieces.size(); ++p)
                    if (!pieces[p].isEmpty())
                        edf.annotations << EdfAnnotation{onset - firstOnset, duration, QString::fromUtf8(pieces[p])};
            }
        }
    }
    // Every byte must belong to a whole record: trailing bytes after the last counted record make
    // it fail.
    return at == bytes.size();
}

// Record 2's stamp in most tests; at 100 readings a second its first reading falls 5.12 s earlier,
// at 10:15:29.880.
const QByteArray kSecond = "011/12/2026-10:15:35";

// Three records at 100 readings a second and their ledger. Record 2 was
// completed at 09:15:35.120 UTC (its readings 0..511 from 30.010); in
// record 3 the device was away from 37.000 to 47.000, reading 699 came at
// 47.000 and reading 1023 completed it at 50.240; record 4 went on to
// 55.360. The stamps (local time) show the unplug as a pause at record 3.
QByteArray ledgerRecording(const QString &path)
{
    // The ledger sits beside the recording, .ledger in place of .txt; its times are UTC and stand
    // an hour before the records' stamps, as 09:15:35.120 against 10:15:35. Its last line stops
    // part way through an object with no newline, and the expected rows show nothing taken from
    // it.
    writeAll(QString(path).replace(QStringLiteral(".txt"), QStringLiteral(".ledger")),
             "{\"t\":\"2026-12-11T09:15:30.000Z\",\"event\":\"start\",\"recorder\":\"serra-1\",\"rate\":100}\n"
             "{\"t\":\"2026-12-11T09:15:30.500Z\",\"event\":\"env\",\"values\":{\"T\":21.5,\"H\":55}}\n"
             "{\"t\":\"2026-12-11T09:15:35.120Z\",\"event\":\"record\",\"record\":2,\"skipped\":0}\n"
             "{\"t\":\"2026-12-11T09:15:36.000Z\",\"event\":\"env\",\"values\":{\"T\":21.75,\"L\":830}}\n"
             "{\"t\":\"2026-12-11T09:15:37.000Z\",\"event\":\"port_lost\",\"why\":\"unplugged\"}\n"
             "{\"t\":\"2026-12-11T09:15:47.000Z\",\"event\":\"port_back\"}\n"
             "{\"t\":\"2026-12-11T09:15:50.240Z\",\"event\":\"record\",\"record\":3,\"skipped\":0}\n"
             "{\"t\":\"2026-12-11T09:15:52.000Z\",\"event\":\"jump\",\"record\":4,\"lost\":7}\n"
             "{\"t\":\"2026-12-11T09:15:53.500Z\",\"event\":\"stall\",\"ms\":1500}\n"
             "{\"t\":\"2026-12-11T09:15:54.000Z\",\"event\":\"env\",\"values\":{\"T\":-99,\"bad,name\":1},"
             "\"flagged\":[\"T\"]}\n"
             "{\"t\":\"2026-12-11T09:15:55.360Z\",\"event\":\"record\",\"record\":4,\"skipped\":2}\n"
             "{\"t\":\"2026-12-11T09:15:56.000Z\",\"event\":\"port_lost\",\"why\":\"unplugged\"}\n"
             "{\"t\":\"2026-12-11T09:15:56");
    // Record 3 is stamped 15 s after record 2, against the 5.12 s its readings take, and record 4
    // comes 5 s after record 3.
    return header() + flat(kSecond) + flat("011/12/2026-10:15:50") + flat("011/12/2026-10:15:55");
}

} // namespace

class TestExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init before each test function, so every test writes into a new empty folder.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void csvLines_();
    void csvGapRule_data();
    void csvGapRule();
    void onePausePerGap_data();
    void onePausePerGap();
    void edfHeaderSamplesAndAnnotations();
    void edfEventsAsAnnotations();
    void csvCarriesTheLedger_data();
    void csvCarriesTheLedger();
    void edfCarriesTheLedger();
    void edfEnvironmentAtAwkwardRates_data();
    void edfEnvironmentAtAwkwardRates();
    void alignedByLedgers();
    void alignedPastArrivalDelays();
    void alignedEdf();
    void damagedRecordings_data();
    void damagedRecordings();
    void refusesToWriteOverTheRecording();
    void failedWriteKeepsTheOlderFile();
    void csvIsOnTheDiskBeforeItTakesItsName();
    void failedCommitKeepsTheOlderFile_data();
    void failedCommitKeepsTheOlderFile();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Hidden entries are listed too, so a dot-named temporary file left behind would show up.
    QStringList files() const { return QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestExport::csvLines_()
{
    const QString rec = path(QStringLiteral("rec.txt"));
    // Increspatura 100 everywhere but 1 at the second reading and 254 at the
    // last of record 2; marea 128. Record 3 carries the mark flag.
    QVERIFY(writeAll(rec, header()
                              + record(kSecond, [](int p) { return p == 1 ? 1 : p == 511 ? 254 : 100; },
                                       [](int) { return 128; })
                              + flat("111/12/2026-10:15:40", 100)));
    const QString out = path(QStringLiteral("out.csv"));
    ExportSummary summary;
    QString error;
    // 6 is the scale: byte v reads as v x 6 / 256 V, so 128 is 3 V.
    QVERIFY2(exportRecording(ExportFormat::Csv, rec, out, 6, {}, &summary, &error), qPrintable(error));
    // Records 2 and 3, one of them carrying the mark flag, and record 3 on time, so no gap.
    QCOMPARE(summary.dataRecords, 2);
    QCOMPARE(summary.markedRecords, 1);
    QVERIFY(summary.gaps.empty());

    // Lines end in '\n' only.
    QVERIFY(!readAll(out).contains('\r'));
    const QStringList lines = csvLines(out);
    // The header line plus 2 x 512 readings.
    QCOMPARE(lines.size(), 1 + 1024);
    QCOMPARE(lines[0], QStringLiteral("elapsed_s,clock,increspatura_V,marea_V,mark"));
    // 100 x 6 / 256 = 2.34375; the first reading is 5.12 s before the stamp.
    QCOMPARE(lines[1], QStringLiteral("0,2026-12-11 10:15:29.880,2.34375,3,0"));
    // Reading 1 is byte 1, 6 / 256 = 0.0234375 V, 10 ms after the first.
    QCOMPARE(lines[2], QStringLiteral("0.01,2026-12-11 10:15:29.890,0.0234375,3,0"));
    // Reading 511, the last of record 2, is byte 254: 254 x 6 / 256 = 5.953125.
    QCOMPARE(lines[512], QStringLiteral("5.11,2026-12-11 10:15:34.990,5.953125,3,0"));
    // Reading 512 opens record 3, and from it on the mark column is 1 on every line of the marked
    // record.
    QCOMPARE(lines[513], QStringLiteral("5.12,2026-12-11 10:15:35.000,2.34375,3,1"));
    // Reading 1023: 10:15:29.880 + 10.23 s; record 3 being on time, its own stamp does not move
    // the clock.
    QCOMPARE(lines[1024], QStringLiteral("10.23,2026-12-11 10:15:40.110,2.34375,3,1"));
    // Every elapsed cell is k / 100 in the short form hundredths() writes.
    for (int k = 0; k < 1024; ++k)
        QCOMPARE(lines[k + 1].section(u',', 0, 0), hundredths(k));
}

void TestExport::csvGapRule_data()
{
    QTest::addColumn<QByteArray>("stamp3");
    QTest::addColumn<bool>("gap");
    QTest::addColumn<QString>("firstLineOf3");
    QTest::addColumn<QString>("lastLine");

    // Record 3 is expected at 10:15:40.12.
    QTest::newRow("on time") << QByteArray("10:15:40") << false << "5.12,2026-12-11 10:15:35.000"
                             << "15.35,2026-12-11 10:15:45.230";
    // 1.88 s late is not yet a gap while the 2.88 s row is, so the limit lies between them.
    QTest::newRow("1.88 s late") << QByteArray("10:15:42") << false << "5.12,2026-12-11 10:15:35.000"
                                 << "15.35,2026-12-11 10:15:45.230";
    // As a gap, record 3's first reading is put 5.12 s before its stamp: 10:15:37.880, 8 s after
    // 10:15:29.880; record 4 runs on from there to 10:15:48.110, 18.23 s.
    QTest::newRow("2.88 s late") << QByteArray("10:15:43") << true << "8,2026-12-11 10:15:37.880"
                                 << "18.23,2026-12-11 10:15:48.110";
    // Records stamped closer together than their readings take are no pause,
    // and the clock goes on rather than back.
    QTest::newRow("clock went back") << QByteArray("10:15:30") << false << "5.12,2026-12-11 10:15:35.000"
                                     << "15.35,2026-12-11 10:15:45.230";
    // 11:00:55 - 5.12 s = 11:00:49.880, which is 45 min 20 s, 2720 s, after the first reading.
    QTest::newRow("paused for 45 minutes") << QByteArray("11:00:55") << true << "2720,2026-12-11 11:00:49.880"
                                           << "2730.23,2026-12-11 11:01:00.110";
}

void TestExport::csvGapRule()
{
    QFETCH(QByteArray, stamp3);
    QFETCH(bool, gap);
    QFETCH(QString, firstLineOf3);
    QFETCH(QString, lastLine);

    // Record 4 is stamped 5 s after record 3: on its line in every case.
    const QTime third = QTime::fromString(QString::fromLatin1(stamp3), QStringLiteral("hh:mm:ss"));
    // 5 s is less than the 5.12 s a record lasts, so record 4 never opens a gap of its own.
    const QByteArray fourth = third.addSecs(5).toString(QStringLiteral("hh:mm:ss")).toLatin1();
    const QString rec = path(QStringLiteral("gap.txt"));
    QVERIFY(writeAll(rec, header() + flat(kSecond) + flat("011/12/2026-" + stamp3) + flat("011/12/2026-" + fourth)));
    const QString out = path(QStringLiteral("gap.csv"));
    ExportSummary summary;
    QString error;
    QVERIFY2(exportRecording(ExportFormat::Csv, rec, out, 6, {}, &summary, &error), qPrintable(error));
    // A gap is reported by the data record it opens, counting the header as record 1.
    QCOMPARE(summary.gaps.size(), gap ? 1u : 0u);
    if (gap)
        QCOMPARE(summary.gaps.front().record, 3);
    const QStringList lines = csvLines(out);
    // All three records are written in every row, gap or not.
    QCOMPARE(lines.size(), 1 + 3 * 512);
    QCOMPARE(lines[1 + 512].section(u',', 0, 1), firstLineOf3);
    QCOMPARE(lines.last().section(u',', 0, 1), lastLine);
}

void TestExport::onePausePerGap_data()
{
    QTest::addColumn<QList<QByteArray>>("stamps"); // of records 2, 3, ...
    // Record numbers of the expected gaps; the first stamp of each row belongs to record 2.
    QTest::addColumn<QList<qint64>>("gaps");

    // An older version took the readings a pause missed back to back: the
    // record after a 30 s pause and the five made up behind it came within
    // two seconds, and the next ones were on time again.
    QTest::newRow("made-up readings after a pause")
        << QList<QByteArray>{"10:15:35", "10:15:40", "10:15:45", "10:16:20", "10:16:20", "10:16:21", "10:16:21",
                             "10:16:22", "10:16:22", "10:16:25", "10:16:30"}
        << QList<qint64>{5};
    // Two pauses, the second while the line still ran ahead of the stamps.
    QTest::newRow("second pause while ahead")
        << QList<QByteArray>{"10:15:35", "10:16:10", "10:16:10", "10:16:11", "10:16:11", "10:16:25", "10:16:30"}
        << QList<qint64>{3, 7};
    // A device a little faster than its rate: the stamps fall behind the line
    // by a second every 20 records, never a pause.
    QList<QByteArray> drifting;
    // k x 5070 ms: each record is stamped 5.07 s after the one before while its readings take 5.12
    // s; k = 20 gives 10:15:35 + 101.4 s.
    for (int k = 0; k < 60; ++k)
        drifting << QTime(10, 15, 35).addMSecs(k * 5070).toString(QStringLiteral("hh:mm:ss")).toLatin1();
    // No gap at all over 60 records.
    QTest::newRow("device 1 % fast") << drifting << QList<qint64>{};
}

void TestExport::onePausePerGap()
{
    QFETCH(QList<QByteArray>, stamps);
    QFETCH(QList<qint64>, gaps);
    QByteArray bytes = header();
    for (const QByteArray &stamp : stamps)
        bytes += flat("011/12/2026-" + stamp);
    const QString rec = path(QStringLiteral("pause.txt"));
    QVERIFY(writeAll(rec, bytes));
    const QString out = path(QStringLiteral("pause.csv"));
    ExportSummary summary;
    QString error;
    QVERIFY2(exportRecording(ExportFormat::Csv, rec, out, 6, {}, &summary, &error), qPrintable(error));
    QList<qint64> found;
    for (const ExportGap &gap : summary.gaps)
        found << gap.record;
    QCOMPARE(found, gaps);
    // Neither the seconds nor the clock (fixed width, so compared as text) go back.
    const QStringList lines = csvLines(out);
    // Every record is exported, one line per reading.
    QCOMPARE(lines.size(), 1 + stamps.size() * 512);
    // Adjacent lines are compared across record boundaries too, where a gap or a drift would show.
    for (int i = 2; i < lines.size(); ++i) {
        const QStringList before = lines[i - 1].split(u',');
        const QStringList now = lines[i].split(u',');
        QVERIFY2(now[0].toDouble() > before[0].toDouble() && now[1] >= before[1],
                 qPrintable(lines[i - 1] + QStringLiteral(" / ") + lines[i]));
    }
}

void TestExport::edfHeaderSamplesAndAnnotations()
{
    const QString rec = path(QStringLiteral("piantina.txt"));
    // Values 1..254 that change with the position, so a misplaced sample shows.
    const auto incr = [](int p) { return 1 + p % 254; };
    const auto marea = [](int p) { return 254 - p % 200; };
    // Record 4 comes 2654.76 s after it was due (10:15:45.24): a pause, which
    // takes no time in the signal.
    QVERIFY(writeAll(rec, header() + record(kSecond, incr, marea) + record("111/12/2026-10:15:40", incr, marea)
                              + record("011/12/2026-11:00:00", incr, marea)));
    ExportNotes notes;
    notes.note = QStringLiteral("Nota della prova");
    // Each mark names the recording file, a record and an optional text; record 1 without text
    // gives the plain "mark" at 0, and record 9 lies past the three data records and is left out.
    notes.marks = {{QStringLiteral("piantina.txt"), 1, std::nullopt},
                   {QStringLiteral("piantina.txt"), 3, QStringLiteral("foglia mossa dal\nvento, poi ferma: a già più in là")},
                   {QStringLiteral("piantina.txt"), 9, QStringLiteral("oltre la fine")}};
    const QString out = path(QStringLiteral("piantina.edf"));
    ExportSummary summary;
    QString error;
    // ExportNotes supplies the note and the marks; the note appears as an annotation at 0.
    QVERIFY2(exportRecording(ExportFormat::Edf, rec, out, 6, notes, &summary, &error), qPrintable(error));

    struct Expected
    {
        double onset;
        const char *duration;
        const char *text;
    };
    // 39 bytes reach "gi"; the 2-byte "à" would make 41, so it is cut, and the newline in the
    // mark's text becomes a space. "mark registrato" comes from record 3's flag, "pausa" from
    // record 4's late stamp at 10.24 s.
    const QList<Expected> expected = {{0, "", "Nota della prova"},
                                      {0, "", "mark"},
                                      // 40 bytes at most, whole characters only.
                                      {5.12, "", "foglia mossa dal vento, poi ferma: a gi"},
                                      {5.12, "", "mark registrato"},
                                      {10.24, "", "pausa"}};

    // Read by the layout of the format alone.
    EdfFile edf;
    // readEdf fails unless the file's length matches its header exactly.
    QVERIFY(readEdf(readAll(out), edf));
    QCOMPARE(edf.fixed.left(8), QByteArray("0       "));
    QVERIFY(edf.fixed.mid(88, 80).startsWith("Startdate 11-DEC-2026"));
    QCOMPARE(edf.fixed.mid(168, 8), QByteArray("11.12.26"));
    // The header holds whole seconds: 10.15.29 for a first reading at 10:15:29.880.
    QCOMPARE(edf.fixed.mid(176, 8), QByteArray("10.15.29"));
    // EDF+C: the records run on without breaks, the pause being only an annotation.
    QVERIFY(edf.fixed.mid(192, 44).startsWith("EDF+C"));
    // Three records' worth, 15.36 s: the 2654.76 s pause adds no time.
    QCOMPARE(edf.records * edf.duration, 3 * 5.12);
    QCOMPARE(edf.labels, (QStringList{QStringLiteral("Increspatura"), QStringLiteral("Marea")}));
    QCOMPARE(edf.dimensions, (QStringList{QStringLiteral("V"), QStringLiteral("V")}));
    for (int s = 0; s < 2; ++s) {
        // A unit of 6 / 256 V exactly, whatever the 8 characters of the
        // header can hold.
        QCOMPARE(edf.digMin[s], 0);
        QCOMPARE(edf.digMax[s], 256);
        QCOMPARE(edf.physMin[s], 0.0);
        QCOMPARE(edf.physMax[s], 6.0);
        // Samples per record over its duration: 100 a second, the recording's rate.
        QCOMPARE(edf.samples[s] / edf.duration, 100.0);
        QCOMPARE(edf.data[s].size(), 3 * 512);
    }
    for (int k = 0; k < 3 * 512; ++k) {
        // Sample k is position k % 512 of data record k / 512 + 2, so the three records follow
        // each other with nothing between them.
        QCOMPARE(edf.data[0][k], incr(k % 512));
        QCOMPARE(edf.data[1][k], marea(k % 512));
    }
    QCOMPARE(edf.recordOnsets.size(), edf.records);
    QCOMPARE(edf.recordOnsets.first(), 0.88); // the first reading came at 10:15:29.88
    // Record 9's mark adds nothing; the five expected annotations are all there are.
    QCOMPARE(edf.annotations.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(edf.annotations[i].text, QString::fromUtf8(expected[i].text));
        QVERIFY2(qAbs(edf.annotations[i].onset - expected[i].onset) < 1e-6, qPrintable(edf.annotations[i].text));
        // An empty expected duration must read as no duration field at all.
        QCOMPARE(edf.annotations[i].duration.isEmpty(), !*expected[i].duration);
        QCOMPARE(edf.annotations[i].duration.toDouble(), QByteArray(expected[i].duration).toDouble());
    }

    // And by the library the viewers use.
    edf_hdr_struct hdr{};
    // edflib measures time in units of 10^-7 s (EDFLIB_TIME_DIMENSION), so 0.88 s reads as 8800000
    // and 5.12 s as 51200000.
    QCOMPARE(edfopen_file_readonly(QFile::encodeName(out).constData(), &hdr, EDFLIB_READ_ALL_ANNOTATIONS), 0);
    QCOMPARE(hdr.filetype, EDFLIB_FILETYPE_EDFPLUS);
    QCOMPARE(hdr.edfsignals, 2);
    QCOMPARE(hdr.startdate_year, 2026);
    QCOMPARE(hdr.startdate_month, 12);
    QCOMPARE(hdr.startdate_day, 11);
    QCOMPARE(hdr.starttime_hour * 3600 + hdr.starttime_minute * 60 + hdr.starttime_second, 10 * 3600 + 15 * 60 + 29);
    QCOMPARE(hdr.starttime_subsecond, 8800000LL);
    QCOMPARE(hdr.file_duration, 3 * 51200000LL);
    QCOMPARE(QString::fromLatin1(hdr.signalparam[0].label).trimmed(), QStringLiteral("Increspatura"));
    // The rate as edflib computes it from samples per record and record duration.
    QCOMPARE(double(hdr.signalparam[1].smp_in_datarecord) * EDFLIB_TIME_DIMENSION / double(hdr.datarecord_duration),
             100.0);
    std::vector<double> physical(3 * 512);
    QCOMPARE(edfread_physical_samples(hdr.handle, 0, 3 * 512, physical.data()), 3 * 512);
    for (int k = 0; k < 3 * 512; ++k)
        QCOMPARE(physical[std::size_t(k)], incr(k % 512) * 6.0 / 256.0);
    QCOMPARE(hdr.annotations_in_file, qint64(expected.size()));
    for (int i = 0; i < expected.size(); ++i) {
        edf_annotation_struct a{};
        QCOMPARE(edf_get_annotation(hdr.handle, i, &a), 0);
        QCOMPARE(QString::fromUtf8(a.annotation), QString::fromUtf8(expected[i].text));
        // Onsets compared in edflib's units after rounding the expected seconds.
        QCOMPARE(a.onset, qint64(qRound64(expected[i].onset * EDFLIB_TIME_DIMENSION)));
    }
    edfclose_file(hdr.handle);
}

void TestExport::edfEventsAsAnnotations()
{
    // Three records; the third cannot be exported (no stamp), so an event
    // starting in it is left out with it. Events carry their duration.
    const QString rec = path(QStringLiteral("rec.txt"));
    // "0xx" is no day, so record 4 cannot be exported and the output ends after record 3.
    QVERIFY(writeAll(rec, header() + flat(kSecond) + flat("011/12/2026-10:15:40") + flat("0xx/12/2026-10:15:45")));
    ExportNotes notes;
    // Each event is a first reading, a length in readings and a text: reading 100 at 100 a second
    // is 1.0 s and 50 readings 0.5 s; reading 600 is 6.0 s and 1 reading 0.01 s; reading 1030
    // falls in record 4.
    notes.events = {{100, 50, QStringLiteral("evento increspatura +2.625 V")},
                    {600, 1, QStringLiteral("evento marea -1 V")},
                    {1030, 5, QStringLiteral("oltre la fine")}};
    const QString out = path(QStringLiteral("out.edf"));
    QString error;
    // The summary pointer may be null when the caller wants none.
    QVERIFY2(exportRecording(ExportFormat::Edf, rec, out, 6, notes, nullptr, &error), qPrintable(error));
    EdfFile edf;
    QVERIFY(readEdf(readAll(out), edf));
    // The event starting in record 4 is dropped with that record.
    QCOMPARE(edf.annotations.size(), 2);
    QCOMPARE(edf.annotations[0].text, QStringLiteral("evento increspatura +2.625 V"));
    QCOMPARE(edf.annotations[0].onset, 1.0);
    QCOMPARE(edf.annotations[0].duration.toDouble(), 0.5);
    QCOMPARE(edf.annotations[1].text, QStringLiteral("evento marea -1 V"));
    QCOMPARE(edf.annotations[1].onset, 6.0);
    QCOMPARE(edf.annotations[1].duration.toDouble(), 0.01);

    // One data record holds 64 annotations at most: more events are refused
    // with the reason, not dropped in silence.
    notes.events.assign(64, {0, 1, QStringLiteral("evento")});
    // A single data record, so every event lands in the same EDF data record.
    const QString one = path(QStringLiteral("uno.txt"));
    QVERIFY(writeAll(one, header() + flat(kSecond)));
    const QString crowded = path(QStringLiteral("troppi.edf"));
    // 64 events all at reading 0 are refused, the reason counting 65 places needed against 64.
    QVERIFY(!exportRecording(ExportFormat::Edf, one, crowded, 6, notes, nullptr, &error));
    QVERIFY2(error.contains(QStringLiteral("al massimo 64 annotazioni, ne servirebbero 65")), qPrintable(error));
    // A refused export leaves no file behind.
    QVERIFY(!QFile::exists(crowded));
    // One event fewer fits, and all 63 are written.
    notes.events.pop_back();
    QVERIFY2(exportRecording(ExportFormat::Edf, one, crowded, 6, notes, nullptr, &error), qPrintable(error));
    EdfFile full;
    QVERIFY(readEdf(readAll(crowded), full));
    QCOMPARE(full.annotations.size(), 63);
}

void TestExport::csvCarriesTheLedger_data()
{
    QTest::addColumn<int>("reading");
    QTest::addColumn<QString>("cells"); // from the mark on

    // Reading k of record 2 came at 30.010 + k x 10 ms; the first env line, 30.500, falls on
    // reading 49, the first at or after it, so 48 has blank values.
    QTest::newRow("before any value") << 48 << ",0,,,,";
    // The cells after the mark are event, T, H and L; H comes from the env line at 30.500.
    QTest::newRow("first values") << 49 << ",0,,21.5,55,";
    QTest::newRow("held") << 511 << ",0,,21.5,55,";
    // The pause is taken from the stamps, with the ledger's values held through it.
    QTest::newRow("pause from the stamps") << 512 << ",0,pausa,21.5,55,";
    // Record 3's readings run from 35.130 until the unplug, so 36.000 is reading 599; T changes, L
    // first appears and H holds at 55.
    QTest::newRow("before the unplug, light comes") << 599 << ",0,,21.75,55,830";
    // No reading came between 37.000 and 47.000, so both events go to reading 699, the first at or
    // after each, sharing one cell joined by "; ".
    QTest::newRow("unplug and back") << 699 << ",0,registratore perso; registratore ritrovato,21.75,55,830";
    // Record 4's readings start at 55.360 - 5.11 = 50.250, so 52.000 is reading 1024 + 175 = 1199.
    QTest::newRow("lost readings") << 1199 << ",0,letture perse: 7,21.75,55,830";
    // 53.500 is reading 1024 + 325 = 1349.
    QTest::newRow("stall") << 1349 << ",0,stallo 1500 ms,21.75,55,830";
    // The flagged -99 is written as a value and named in the event; "bad,name" gets no column.
    QTest::newRow("implausible kept, flagged") << 1399 << ",0,fuori scala: T=-99,-99,55,830";
    // 56.000 comes after reading 1535, the last, at 55.360; the event is put on that line.
    QTest::newRow("after the last record, on the last line") << 1535 << ",0,registratore perso,-99,55,830";
}

void TestExport::csvCarriesTheLedger()
{
    QFETCH(int, reading);
    QFETCH(QString, cells);
    const QString rec = path(QStringLiteral("rec.txt"));
    QVERIFY(writeAll(rec, ledgerRecording(rec)));
    const QString out = path(QStringLiteral("rec.csv"));
    ExportSummary summary;
    QString error;
    QVERIFY2(exportRecording(ExportFormat::Csv, rec, out, 6, {}, &summary, &error), qPrintable(error));
    // The ledger beside the recording was found and read.
    QVERIFY(summary.ledger);
    QCOMPARE(summary.ledgerEvents, 6);
    const QStringList lines = csvLines(out);
    QCOMPARE(lines.size(), 1 + 3 * 512);
    // Three environment columns follow the event column, one per quantity in the ledger's env
    // lines.
    QCOMPARE(lines[0], QStringLiteral("elapsed_s,clock,increspatura_V,marea_V,mark,event,T_degC,H_pct,L_lx"));
    // section(4) compares from the mark column to the end of the line.
    QCOMPARE(lines[1 + reading].section(u',', 4), cells.mid(1));
    // Nothing else happened anywhere.
    int withEvent = 0;
    // Six lines carry an event: the pause from the stamps and the five ledger lines, the unplug
    // pair counting once.
    for (int k = 1; k < lines.size(); ++k)
        withEvent += lines[k].section(u',', 5, 5).isEmpty() ? 0 : 1;
    QCOMPARE(withEvent, 6);
}

void TestExport::edfCarriesTheLedger()
{
    const QString rec = path(QStringLiteral("rec.txt"));
    QVERIFY(writeAll(rec, ledgerRecording(rec)));
    const QString out = path(QStringLiteral("rec.edf"));
    ExportSummary summary;
    QString error;
    QVERIFY2(exportRecording(ExportFormat::Edf, rec, out, 6, {}, &summary, &error), qPrintable(error));

    EdfFile edf;
    QVERIFY(readEdf(readAll(out), edf));
    // EDF+C although the device was away during record 3: the break is an annotation, not a gap in
    // record times.
    QVERIFY(edf.fixed.mid(192, 44).startsWith("EDF+C"));
    // 1536 readings in data records of one second: 16, the last filled out.
    QCOMPARE(edf.records, 16);
    QCOMPARE(edf.duration, 1.0);
    QCOMPARE(edf.labels, (QStringList{"Increspatura", "Marea", "Ambiente T", "Ambiente H", "Ambiente L"}));
    QCOMPARE(edf.dimensions, (QStringList{"V", "V", "degC", "%", "lx"}));
    // Increspatura and marea at 100 a record, and one sample a second for each environment value.
    QCOMPARE(edf.samples, (QList<int>{100, 100, 1, 1, 1}));
    // T reaches 99 in magnitude: a step of 0.005; H 55: 0.002; L 830: 0.05.
    QCOMPARE(edf.physMin.mid(2), (QList<double>{-163.84, -65.536, -1638.4}));
    // 32767 steps: 32767 x 0.005 = 163.835, and -32768 x 0.005 = -163.84 for the minimum.
    QCOMPARE(edf.physMax.mid(2), (QList<double>{163.835, 65.534, 1638.35}));
    for (int s = 2; s < 5; ++s) {
        QCOMPARE(edf.digMin[s], -32768);
        QCOMPARE(edf.digMax[s], 32767);
    }
    // 16 records of 100 samples.
    QCOMPARE(edf.data[0].size(), 1600);
    // Readings 1530..1535 and the 64 padding samples are all 128 in this recording.
    QCOMPARE(edf.data[0].mid(1530), QList<int>(70, 128));
    // Second s holds the value at reading 100 s; -32768: none yet.
    const int none = -32768;
    // 4300 = 21.5 / 0.005, 4350 = 21.75 / 0.005, -19800 = -99 / 0.005; second 6 reads reading 600,
    // just after the change at 599, and second 14 reads 1400, just after 1399.
    QCOMPARE(edf.data[2], (QList<int>{none, 4300, 4300, 4300, 4300, 4300, 4350, 4350, 4350, 4350, 4350, 4350, 4350,
                                      4350, -19800, -19800}));
    // 27500 = 55 / 0.002; H is there from reading 49, so only second 0 has none.
    QCOMPARE(edf.data[3], QList<int>(1, none) + QList<int>(15, 27500));
    // 16600 = 830 / 0.05; L arrives at reading 599, so seconds 0..5 have none.
    QCOMPARE(edf.data[4], QList<int>(6, none) + QList<int>(10, 16600));

    struct Expected
    {
        double onset;
        QString duration;
        QString text;
    };
    // Onsets are reading / 100 from the first reading; the last one covers the 64 padding samples,
    // 0.64 s from 15.36.
    const QList<Expected> expected = {{5.12, "", "pausa"},
                                      {6.99, "", "registratore perso"},
                                      {6.99, "", "registratore ritrovato"},
                                      {11.99, "", "letture perse: 7"},
                                      {13.49, "", "stallo 1500 ms"},
                                      {13.99, "", "fuori scala: T=-99"},
                                      {15.35, "", "registratore perso"},
                                      {15.36, "0.64", "senza letture"}};
    QCOMPARE(edf.annotations.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(edf.annotations[i].text, expected[i].text);
        QVERIFY2(qAbs(edf.annotations[i].onset - expected[i].onset) < 1e-6, qPrintable(expected[i].text));
        // Empty expected durations read as 0, as do missing ones.
        QCOMPARE(edf.annotations[i].duration.toDouble(), expected[i].duration.toDouble());
    }
    // The library the viewers use opens it without complaint.
    edf_hdr_struct hdr{};
    // edflib counts the same eight annotations that readEdf found.
    QCOMPARE(edfopen_file_readonly(QFile::encodeName(out).constData(), &hdr, EDFLIB_READ_ALL_ANNOTATIONS), 0);
    QCOMPARE(hdr.edfsignals, 5);
    QCOMPARE(hdr.annotations_in_file, qint64(expected.size()));
    edfclose_file(hdr.handle);
}

void TestExport::edfEnvironmentAtAwkwardRates_data()
{
    QTest::addColumn<QByteArray>("rate");
    QTest::addColumn<int>("records");      // EDF data records
    QTest::addColumn<double>("duration");  // of each, in seconds
    QTest::addColumn<int>("samples");      // readings of a channel in one
    QTest::addColumn<bool>("environment"); // carried as signals

    // 512 / 33.3 s is no whole number of 10 us units for any power of two
    // of readings, but 333 readings last 10 s: two records, the second
    // filled out, and T beside them.
    QTest::newRow("33.3/s: records of 10 s") << QByteArray("33.3") << 2 << 10.0 << 333 << true;
    // 32 readings last 31.25 s, and no whole number of seconds up to a
    // minute holds whole readings: the values are left out, and said so.
    QTest::newRow("1.024/s: no whole seconds") << QByteArray("1.024") << 16 << 31.25 << 32 << false;
}

void TestExport::edfEnvironmentAtAwkwardRates()
{
    QFETCH(QByteArray, rate);
    QFETCH(int, records);
    QFETCH(double, duration);
    QFETCH(int, samples);
    QFETCH(bool, environment);
    const QString rec = path(QStringLiteral("lenta.txt"));
    // One flat record of byte 7 stamped 10:30:00, with the rate placed in the header's info field.
    QVERIFY(writeAll(rec, header("11/12/2026 10:00:00:" + rate + ":0:20") + flat("011/12/2026-10:30:00", 7)));
    // Before the first reading: T holds from the start.
    QVERIFY(writeAll(path(QStringLiteral("lenta.ledger")),
                     "{\"t\":\"2026-12-11T09:00:00.000Z\",\"event\":\"env\",\"values\":{\"T\":21.5}}\n"
                     "{\"t\":\"2026-12-11T09:30:00.000Z\",\"event\":\"record\",\"record\":2}\n"));
    const QString out = path(QStringLiteral("lenta.edf"));
    ExportSummary summary;
    QString error;
    QVERIFY2(exportRecording(ExportFormat::Edf, rec, out, 6, {}, &summary, &error), qPrintable(error));
    // The warning names the dropped quantity, and appears only when the values are left out.
    QCOMPARE(summary.warning.contains(QStringLiteral("valori dell'ambiente (T) non esportati")), !environment);
    EdfFile edf;
    QVERIFY(readEdf(readAll(out), edf));
    QCOMPARE(edf.records, records);
    QCOMPARE(edf.duration, duration);
    QCOMPARE(edf.samples.first(), samples);
    // The first 512 increspatura samples are the recording's bytes; padding after them is not
    // checked.
    QCOMPARE(edf.data[0].mid(0, 512), QList<int>(512, 7));
    if (environment) {
        QCOMPARE(edf.labels.last(), QStringLiteral("Ambiente T"));
        // T is 21.5 with digital 21500, one sample a second: records x duration values, 20 for the
        // 33.3 row.
        QCOMPARE(edf.data[2], QList<int>(records * int(duration), 21500));
    } else {
        // Only the two sample signals remain when the environment cannot be carried.
        QCOMPARE(edf.labels, (QStringList{"Increspatura", "Marea"}));
    }
}

void TestExport::alignedByLedgers()
{
    // Two recorders fed the same ramp. serra-1 completed its record at
    // 35.120, so its reading k came at 30.010 + k x 10 ms; serra-2, started
    // later, at 35.623: its reading k came at 30.513 + k x 10 ms, 3 ms after
    // serra-1's reading k + 50. Its stamp is a whole second off either way.
    const auto ramp = [](int p) { return p % 250; };
    const QString a = path(QStringLiteral("a.txt"));
    const QString b = path(QStringLiteral("b.txt"));
    // serra-1's one record: ramp on both channels.
    QVERIFY(writeAll(a, header() + record(kSecond, ramp, ramp)));
    // serra-2: the same ramp on increspatura, marea fixed at 7, stamp 10:15:36.
    QVERIFY(writeAll(b, header() + record("011/12/2026-10:15:36", ramp, [](int) { return 7; })));
    // No env line here, so serra-1 gets no environment column.
    QVERIFY(writeAll(path(QStringLiteral("a.ledger")),
                     "{\"t\":\"2026-12-11T09:15:30.000Z\",\"event\":\"start\",\"recorder\":\"serra-1\"}\n"
                     "{\"t\":\"2026-12-11T09:15:35.120Z\",\"event\":\"record\",\"record\":2}\n"));
    // serra-2 names itself by an identity, not a recorder field; its T comes at 31.000.
    QVERIFY(writeAll(path(QStringLiteral("b.ledger")),
                     "{\"t\":\"2026-12-11T09:15:30.400Z\",\"event\":\"start\",\"identity\":\"id:serra 2\"}\n"
                     "{\"t\":\"2026-12-11T09:15:31.000Z\",\"event\":\"env\",\"values\":{\"T\":20}}\n"
                     "{\"t\":\"2026-12-11T09:15:35.623Z\",\"event\":\"record\",\"record\":2}\n"));
    const QString out = path(QStringLiteral("insieme.csv"));
    AlignedSummary summary;
    QString error;
    // Without a format argument the aligned export writes CSV.
    QVERIFY2(exportAligned({a, b}, out, 6, &summary, &error), qPrintable(error));
    QCOMPARE(summary.sources.size(), 2);
    // The identity "id:serra 2" comes out as serra_2, the name used in the column headers.
    QCOMPARE(summary.sources[1].name, QStringLiteral("serra_2"));
    QVERIFY(!summary.stampsOnly);
    const QStringList lines = csvLines(out);
    // Rows are UTC clock first, then each source's columns in the order the recordings were given.
    QCOMPARE(lines[0], QStringLiteral("clock_utc,elapsed_s,serra-1_increspatura_V,serra-1_marea_V,"
                                      "serra_2_increspatura_V,serra_2_marea_V,serra_2_T_degC"));
    // serra-1 fills rows 0..511 and serra-2 rows 50..561, 562 rows in all.
    QCOMPARE(lines.size(), 1 + 562);
    QCOMPARE(summary.rows, 562);
    const auto volts = [](int v) { return QString::number(v * 6.0 / 256.0, 'g', 17); };
    for (int row = 0; row < 562; ++row) {
        const QStringList cells = lines[1 + row].split(u',');
        QCOMPARE(cells.size(), 7);
        // Row r is 09:15:30.010 UTC plus r x 10 ms, serra-1's reading r.
        QCOMPARE(cells[0], QDateTime(QDate(2026, 12, 11), QTime(9, 15, 30, 10), Qt::UTC)
                               .addMSecs(10 * row)
                               .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")));
        // serra-1 has 512 readings; past them its cells stay empty.
        QCOMPARE(cells[2], row < 512 ? volts(ramp(row)) : QString());
        // serra-2's reading k sits in row k + 50.
        QCOMPARE(cells[4], row >= 50 ? volts(ramp(row - 50)) : QString());
        // Marea is the fixed 7, shown only where serra-2 has a reading.
        QCOMPARE(cells[5], row >= 50 ? volts(7) : QString());
        // serra-2's reading 49 is the first at or after its 31.000.
        QCOMPARE(cells[6], row >= 99 ? QStringLiteral("20") : QString());
    }

    // A recording without a ledger is placed by its stamps, and the file
    // says so first.
    QVERIFY(QFile::remove(path(QStringLiteral("b.ledger"))));
    // Same call with b.ledger gone: b is placed by its whole-second stamp.
    QVERIFY2(exportAligned({a, b}, out, 6, &summary, &error), qPrintable(error));
    QVERIFY(summary.stampsOnly);
    QVERIFY(!summary.sources[1].ledger);
    // The note is the first line, ahead of the column headers.
    QCOMPARE(csvLines(out).first(), QStringLiteral("# aligned by the whole-second stamps (no ledger): b.txt"));
}

void TestExport::alignedPastArrivalDelays()
{
    // Two devices in step, reading for reading. The host saw serra-2's
    // second record 7 ms late: its readings still pair with serra-1's.
    const auto ramp = [](int p) { return p % 250; };
    // Three identical records; both files get the same bytes.
    const QByteArray bytes = header() + record(kSecond, ramp, ramp) + record("011/12/2026-10:15:40", ramp, ramp)
                             + record("011/12/2026-10:15:45", ramp, ramp);
    const QString a = path(QStringLiteral("a.txt"));
    const QString b = path(QStringLiteral("b.txt"));
    QVERIFY(writeAll(a, bytes));
    QVERIFY(writeAll(b, bytes));
    // Both ledgers share start, record 2 and record 4 times; only record 3's completion time is
    // passed in.
    const auto ledger = [](const QByteArray &name, const QByteArray &second) {
        return "{\"t\":\"2026-12-11T09:15:30.000Z\",\"event\":\"start\",\"recorder\":\"" + name + "\"}\n"
               "{\"t\":\"2026-12-11T09:15:35.120Z\",\"event\":\"record\",\"record\":2}\n"
               "{\"t\":\"2026-12-11T09:15:" + second + "Z\",\"event\":\"record\",\"record\":3}\n"
               "{\"t\":\"2026-12-11T09:15:45.360Z\",\"event\":\"record\",\"record\":4}\n";
    };
    QVERIFY(writeAll(path(QStringLiteral("a.ledger")), ledger("serra-1", "40.240")));
    // serra-2's record 3 logged 7 ms later than serra-1's.
    QVERIFY(writeAll(path(QStringLiteral("b.ledger")), ledger("serra-2", "40.247")));
    const QString out = path(QStringLiteral("insieme.csv"));
    AlignedSummary summary;
    QString error;
    QVERIFY2(exportAligned({a, b}, out, 6, &summary, &error), qPrintable(error));
    const QStringList lines = csvLines(out);
    QCOMPARE(lines.size(), 1 + 3 * 512);
    for (int row = 0; row < 3 * 512; ++row) {
        const QStringList cells = lines[1 + row].split(u',');
        // Row for row serra-2's increspatura equals serra-1's, and neither is ever empty.
        QCOMPARE(cells[4], cells[2]);
        QVERIFY(!cells[2].isEmpty());
    }
}

void TestExport::alignedEdf()
{
    // serra-1: one record completed at 35.120, so its reading k came at
    // 30.010 + k x 10 ms; T = 20 from 31.000 (reading 99). serra-2: two
    // records completed at 36.123 and 41.243, its reading j at 31.013 +
    // j x 10 ms, 3 ms after the axis' sample 100 + j; 5 readings lost at
    // 38.000; L = 830 from 36.500 (reading 549, sample 649).
    const auto rampA = [](int p) { return p % 250; };
    // Shifted by 100 so serra-2's sample 100 + j carries the same value as serra-1's reading j
    // would near it.
    const auto rampB = [](int p) { return (p + 100) % 250; };
    const QString a = path(QStringLiteral("a.txt"));
    const QString b = path(QStringLiteral("b.txt"));
    QVERIFY(writeAll(a, header() + record(kSecond, rampA, [](int) { return 3; })));
    // Two records stamped 10:15:36 and 10:15:41, marea fixed at 7.
    QVERIFY(writeAll(b, header() + record("011/12/2026-10:15:36", rampB, [](int) { return 7; })
                            + record("011/12/2026-10:15:41", rampB, [](int) { return 7; })));
    // serra-1: T = 20 at 31.000, its reading 99.
    QVERIFY(writeAll(path(QStringLiteral("a.ledger")),
                     "{\"t\":\"2026-12-11T09:15:30.000Z\",\"event\":\"start\",\"recorder\":\"serra-1\"}\n"
                     "{\"t\":\"2026-12-11T09:15:31.000Z\",\"event\":\"env\",\"values\":{\"T\":20}}\n"
                     "{\"t\":\"2026-12-11T09:15:35.120Z\",\"event\":\"record\",\"record\":2}\n"));
    // serra-2: reading 0 at 36.123 - 5.11 = 31.013; L at 36.500; 5 readings lost at 38.000.
    QVERIFY(writeAll(path(QStringLiteral("b.ledger")),
                     "{\"t\":\"2026-12-11T09:15:31.000Z\",\"event\":\"start\",\"recorder\":\"serra-2\"}\n"
                     "{\"t\":\"2026-12-11T09:15:36.123Z\",\"event\":\"record\",\"record\":2}\n"
                     "{\"t\":\"2026-12-11T09:15:36.500Z\",\"event\":\"env\",\"values\":{\"L\":830}}\n"
                     "{\"t\":\"2026-12-11T09:15:38.000Z\",\"event\":\"jump\",\"record\":3,\"lost\":5}\n"
                     "{\"t\":\"2026-12-11T09:15:41.243Z\",\"event\":\"record\",\"record\":3}\n"));
    const QString out = path(QStringLiteral("insieme.edf"));
    AlignedSummary summary;
    QString error;
    // The format argument selects EDF+ for the aligned export.
    QVERIFY2(exportAligned(ExportFormat::Edf, {a, b}, out, 6, &summary, &error), qPrintable(error));
    QCOMPARE(summary.dataRecords, 12); // serra-2's last reading is sample 1123
    QCOMPARE(summary.recordSeconds, 1);
    QVERIFY(!summary.stampsOnly);
    // Every reading of both sources found a place on the axis.
    QCOMPARE(summary.sources[0].unplaced + summary.sources[1].unplaced, 0);

    EdfFile edf;
    QVERIFY(readEdf(readAll(out), edf));
    QVERIFY(edf.fixed.mid(192, 44).startsWith("EDF+C"));
    // Start date and time are the axis' UTC start, 09.15.30, seconds truncated; the 0.01 lives in
    // the first record's onset.
    QCOMPARE(edf.fixed.mid(168, 16), QByteArray("11.12.2609.15.30"));
    QCOMPARE(edf.recordOnsets.first(), 0.01);
    QCOMPARE(edf.records, 12);
    QCOMPARE(edf.duration, 1.0);
    // Each source contributes its two channels and the environment quantities its own ledger
    // carries.
    QCOMPARE(edf.labels, (QStringList{"serra-1 Incr", "serra-1 Marea", "serra-1 T", "serra-2 Incr", "serra-2 Marea",
                                      "serra-2 L"}));
    QCOMPARE(edf.dimensions, (QStringList{"V", "V", "degC", "V", "V", "lx"}));
    QCOMPARE(edf.samples, (QList<int>{100, 100, 1, 100, 100, 1}));
    for (const int s : {0, 1, 3, 4}) {
        // A unit of 6 / 256 V, -256 where there is no reading.
        QCOMPARE(edf.digMin[s], -256);
        QCOMPARE(edf.digMax[s], 256);
        // Physical -6..6 V over digital -256..256 keeps one unit at 6 / 256 V while leaving -256
        // free to mean no reading.
        QCOMPARE(edf.physMin[s], -6.0);
        QCOMPARE(edf.physMax[s], 6.0);
    }
    QList<int> incrA, mareaA, incrB, mareaB;
    for (int k = 0; k < 1200; ++k) {
        incrA << (k < 512 ? rampA(k) : -256);
        mareaA << (k < 512 ? 3 : -256);
        // serra-2's reading j falls on axis sample j + 100.
        const int j = k - 100;
        // Both of serra-2's records carry the same pattern; its 1024 readings fill samples
        // 100..1123 with no hole for the 5 lost readings.
        incrB << (j >= 0 && j < 1024 ? rampB(j % 512) : -256);
        mareaB << (j >= 0 && j < 1024 ? 7 : -256);
    }
    QCOMPARE(edf.data[0], incrA);
    QCOMPARE(edf.data[1], mareaA);
    QCOMPARE(edf.data[3], incrB);
    QCOMPARE(edf.data[4], mareaB);
    // Each second the value held at its first sample: T in steps of 0.001,
    // L of 0.05; -32768 where there is none.
    const int none = -32768;
    // Second s reads sample 100 s: none at 0, 20 (20000 x 0.001) from 1 to 5, none from 6 on,
    // where serra-1 has no readings.
    QCOMPARE(edf.data[2], QList<int>{none} + QList<int>(5, 20000) + QList<int>(6, none));
    // L arrives at sample 649, so seconds 0..6 have none and 7..11 hold 830.
    QCOMPARE(edf.data[5], QList<int>(7, none) + QList<int>(5, 16600));

    struct Expected
    {
        double onset;
        double duration;
        QString text;
    };
    // serra-2 has no readings in samples 0..99 and 1124..1199, serra-1 none in 512..1199; the loss
    // at 38.000 falls on serra-2's reading 699, sample 799.
    const QList<Expected> expected = {{0, 1.0, "senza letture serra-2"},
                                      {5.12, 6.88, "senza letture serra-1"},
                                      {7.99, 0, "serra-2: letture perse: 5"},
                                      {11.24, 0.76, "senza letture serra-2"}};
    QCOMPARE(edf.annotations.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(edf.annotations[i].text, expected[i].text);
        QVERIFY2(qAbs(edf.annotations[i].onset - expected[i].onset) < 1e-6, qPrintable(expected[i].text));
        QCOMPARE(edf.annotations[i].duration.toDouble(), expected[i].duration);
    }
    edf_hdr_struct hdr{};
    QCOMPARE(edfopen_file_readonly(QFile::encodeName(out).constData(), &hdr, EDFLIB_READ_ALL_ANNOTATIONS), 0);
    QCOMPARE(hdr.edfsignals, 6);
    QCOMPARE(hdr.annotations_in_file, qint64(expected.size()));
    edfclose_file(hdr.handle);

    // Without serra-2's ledger its stamps place it, a whole second off at
    // worst, and the file says so at its start.
    QVERIFY(QFile::remove(path(QStringLiteral("b.ledger"))));
    // Same export with b.ledger gone.
    QVERIFY2(exportAligned(ExportFormat::Edf, {a, b}, out, 6, &summary, &error), qPrintable(error));
    QVERIFY(summary.stampsOnly);
    // Only b is placed by stamps; a still has its ledger.
    QVERIFY(summary.sources[1].byStamps && !summary.sources[0].byStamps);
    EdfFile byStamps;
    QVERIFY(readEdf(readAll(out), byStamps));
    // The note comes first, at the start of the axis.
    QCOMPARE(byStamps.annotations.first().text, QStringLiteral("b: allineata dai timbri"));
    QCOMPARE(byStamps.annotations.first().onset, 0.0);
}

void TestExport::damagedRecordings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("edf");
    QTest::addColumn<int>("records"); // written; 0: refused
    QTest::addColumn<QString>("reason");

    // Header and records 2 and 3, 5 s apart.
    const QByteArray two = header() + flat(kSecond) + flat("011/12/2026-10:15:40");
    // CSV keeps the two whole records and warns about the 100 stray bytes.
    QTest::newRow("trailing part of a record") << two + QByteArray(100, 'x') << false << 2 << "100 byte";
    // The export stops at the first bad stamp: records 2 and 3 are written, record 5's good stamp
    // does not bring it back, and the warning names record 4.
    QTest::newRow("record 4 stamp is not a time")
        << two + flat("011/12/2026-25:61:00") + flat("011/12/2026-10:15:50") << true << 2 << "record 4";
    // A bad stamp in the first data record refuses the whole export.
    QTest::newRow("record 2 stamp is not a time") << header() + flat("0ab/12/2026-10:15:35") << false << 0
                                                  << "record 2";
    // The info field ends after the time, so there is no rate.
    QTest::newRow("header without a rate") << header("11/12/2026 10:15:30") + flat(kSecond) << false << 0
                                           << "letture al secondo";
    QTest::newRow("rate is not a number") << header("11/12/2026 10:15:30:abc:0:20") + flat(kSecond) << true << 0
                                          << "letture al secondo";
    // A header with no data record is refused.
    QTest::newRow("header only") << header() << true << 0 << "non contiene letture";
    // An empty file lacks even the header.
    QTest::newRow("empty file") << QByteArray() << false << 0 << "manca l'intestazione";
    // Neither a power of two of readings nor whole seconds up to a minute.
    QTest::newRow("rate EDF+ cannot time exactly") << header("11/12/2026 10:15:30:33.33:0:20") + flat(kSecond)
                                                   << true << 0 << "33.33 letture";
    // 1984 lies outside the years EDF's two-digit start date can express.
    QTest::newRow("a date EDF+ cannot hold") << header() + flat("011/12/1984-10:15:35") << true << 0 << "1984";
}

void TestExport::damagedRecordings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, edf);
    QFETCH(int, records);
    QFETCH(QString, reason);

    const QString rec = path(QStringLiteral("damaged.txt"));
    const QString out = path(QStringLiteral("damaged.out"));
    QVERIFY(writeAll(rec, bytes));
    // An older output beside the recording shows that a refusal leaves it untouched.
    QVERIFY(writeAll(out, "an older export"));
    ExportSummary summary;
    QString error;
    const bool ok = exportRecording(edf ? ExportFormat::Edf : ExportFormat::Csv, rec, out, 6, {}, &summary, &error);
    QCOMPARE(ok, records > 0);
    if (ok) {
        QCOMPARE(summary.dataRecords, records);
        QVERIFY2(summary.warning.contains(reason), qPrintable(summary.warning));
        if (!edf)
            QCOMPARE(csvLines(out).size(), 1 + records * 512);
    } else {
        QVERIFY2(error.contains(reason), qPrintable(error));
        // Refusal reasons are a single line.
        QVERIFY(!error.contains(u'\n'));
        QCOMPARE(readAll(out), QByteArray("an older export"));
    }
    // The recording itself is never changed.
    QCOMPARE(readAll(rec), bytes);
    // Only the two files remain, hidden ones included, so no temporary output is left.
    QCOMPARE(files(), (QStringList{QStringLiteral("damaged.out"), QStringLiteral("damaged.txt")}));
}

void TestExport::refusesToWriteOverTheRecording()
{
    const QString rec = path(QStringLiteral("same.txt"));
    const QByteArray bytes = header() + flat(kSecond);
    QVERIFY(writeAll(rec, bytes));
    // A symbolic link to the recording, under an output-like name.
    QVERIFY(QFile::link(rec, path(QStringLiteral("link.csv"))));
    QString error;
    // The recording's own path, the link and a path through "./": each spelling is refused.
    for (const QString &out : {rec, path(QStringLiteral("link.csv")), path(QStringLiteral("./same.txt"))}) {
        QVERIFY(!exportRecording(ExportFormat::Csv, rec, out, 6, {}, nullptr, &error));
        QVERIFY2(error.contains(QStringLiteral("registrazione stessa")), qPrintable(error));
    }
    QCOMPARE(readAll(rec), bytes);

    // A folder where the output file should go is refused with a reason naming the folder.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder.csv")));
    QVERIFY(!exportRecording(ExportFormat::Csv, rec, path(QStringLiteral("folder.csv")), 6, {}, nullptr, &error));
    QVERIFY2(error.contains(QStringLiteral("cartella")), qPrintable(error));

    const QString fifo = path(QStringLiteral("pipe.txt"));
    // A named pipe as input is refused by its kind, and no output file appears.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(!exportRecording(ExportFormat::Edf, fifo, path(QStringLiteral("pipe.edf")), 6, {}, nullptr, &error));
    QVERIFY2(error.contains(QStringLiteral("FIFO")), qPrintable(error));
    QVERIFY(!QFile::exists(path(QStringLiteral("pipe.edf"))));
}

void TestExport::failedWriteKeepsTheOlderFile()
{
    const QString rec = path(QStringLiteral("long.txt"));
    QByteArray bytes = header();
    QDateTime stamp(QDate(2026, 12, 11), QTime(10, 15, 35));
    // 60 records stamped 5 s apart from 10:15:35, shorter than the 5.12 s a record lasts, so no
    // gap is involved.
    for (int r = 0; r < 60; ++r, stamp = stamp.addSecs(5))
        bytes += flat("0" + stamp.toString(QStringLiteral("dd/MM/yyyy-hh:mm:ss")).toLatin1());
    QVERIFY(writeAll(rec, bytes));
    const QString out = path(QStringLiteral("long.out.csv"));
    QVERIFY(writeAll(out, "an older export"));

    FailingFileIO io;
    io.failOn = QStringLiteral("write");
    io.failAt = 2; // the second block: a first one is already in the file
    RecordingExport job(ExportFormat::Csv, rec, out, 6, {}, io);
    QString error;
    QVERIFY2(job.start(&error), qPrintable(error));
    bool failed = false;
    // Steps run until done or one fails; finish runs only when no step failed, since the failing
    // write may also come there.
    while (!job.done() && !failed)
        failed = !job.step(16, &error);
    if (!failed)
        failed = !job.finish(&error);
    QVERIFY(failed);
    // failErrno is left at its default here, whose message is "disco pieno".
    QVERIFY2(error.contains(QStringLiteral("disco pieno")), qPrintable(error));
    // A first block had already been written, yet the older file is intact: the new bytes went to
    // another file, which is then removed.
    QCOMPARE(readAll(out), QByteArray("an older export"));
    QCOMPARE(files(), (QStringList{QStringLiteral("long.out.csv"), QStringLiteral("long.txt")}));
}

namespace {

// A recording of five data records and an older export beside it.
QString fiveRecords(const QString &rec)
{
    // Five records stamped 5 s apart from 10:15:35; the path comes back empty if the write fails.
    QByteArray bytes = header();
    QDateTime stamp(QDate(2026, 12, 11), QTime(10, 15, 35));
    for (int r = 0; r < 5; ++r, stamp = stamp.addSecs(5))
        bytes += flat("0" + stamp.toString(QStringLiteral("dd/MM/yyyy-hh:mm:ss")).toLatin1());
    return writeAll(rec, bytes) ? rec : QString();
}

} // namespace

// The last write of the CSV reaches the disk before the file takes its
// name, and the name reaches the disk after it.
void TestExport::csvIsOnTheDiskBeforeItTakesItsName()
{
    const QString rec = fiveRecords(path(QStringLiteral("prova.txt")));
    FailingFileIO io;
    QString error;
    RecordingExport job(ExportFormat::Csv, rec, path(QStringLiteral("prova.csv")), 6, {}, io);
    QVERIFY2(job.start(&error), qPrintable(error));
    while (!job.done())
        QVERIFY(job.step(16, &error));
    QVERIFY2(job.finish(&error), qPrintable(error));
    // The last write logged for the CSV.
    const qsizetype lastWrite = io.log.lastIndexOf(QRegularExpression(QStringLiteral("write prova\\.csv .*")));
    // Searched from the last write on, so only a sync after the final write counts.
    const qsizetype sync = io.log.indexOf(QStringLiteral("sync prova.csv"), lastWrite);
    const qsizetype rename = io.log.indexOf(QStringLiteral("rename prova.csv prova.csv"));
    // Searched from the rename on, so the folder sync must follow it.
    const qsizetype folder = io.log.indexOf(QStringLiteral("syncfolder"), rename);
    // On failure the whole log is printed, joined by '|'.
    QVERIFY2(lastWrite >= 0 && lastWrite < sync && sync < rename && rename < folder, qPrintable(io.log.join(u'|')));
}

void TestExport::failedCommitKeepsTheOlderFile_data()
{
    QTest::addColumn<QString>("failOn");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("cause");
    // Each row fails one step of making the file last, with its errno and the cause text expected
    // for it.
    QTest::newRow("sync") << "sync" << EIO << "errore del dispositivo (forse è stato rimosso)";
    QTest::newRow("rename") << "rename" << EXDEV << "il file si trova su un altro disco o file system";
    QTest::newRow("folder sync") << "syncfolder" << EROFS << "file system di sola lettura";
}

// The file is whole but cannot be made to last under its name: the export
// fails naming the cause, and the older file stays.
void TestExport::failedCommitKeepsTheOlderFile()
{
    QFETCH(QString, failOn);
    QFETCH(int, error);
    QFETCH(QString, cause);
    const QString rec = fiveRecords(path(QStringLiteral("prova.txt")));
    const QString out = path(QStringLiteral("prova.csv"));
    QVERIFY(writeAll(out, "an older export"));
    FailingFileIO io;
    io.failOn = failOn;
    // The first call of the chosen kind fails.
    io.failAt = 1;
    io.failErrno = error;
    QString reason;
    RecordingExport job(ExportFormat::Csv, rec, out, 6, {}, io);
    QVERIFY2(job.start(&reason), qPrintable(reason));
    // All steps succeed: the write of the rows does not touch the older file, and the failure
    // comes at finish.
    while (!job.done())
        QVERIFY(job.step(16, &reason));
    QVERIFY(!job.finish(&reason));
    // The reason ends with the output path and the cause of the failed step.
    QVERIFY2(reason.endsWith(out + QStringLiteral(": ") + cause), qPrintable(reason));
    QCOMPARE(readAll(out), QByteArray("an older export"));
    // No temporary file is left beside the two originals.
    QCOMPARE(files(), (QStringList{QStringLiteral("prova.csv"), QStringLiteral("prova.txt")}));
}

QTEST_GUILESS_MAIN(TestExport)
#include "tst_export.moc"
