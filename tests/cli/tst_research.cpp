// The research commands end to end: export, find-time, wavstats.

#include "core/RecordingFile.h"
#include "fakes/CliProcess.h"
#include "fakes/WavBytes.h"
#include "core/Database.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <csignal>

using namespace zelvane;
using namespace zelvane::test;

namespace {

// Exit status, standard output split into lines for value(), and standard error as one string.
struct Run
{
    int code = -1;
    QStringList out; // lines
    QString err;
};

// `via`: a program the tool is started through, such as prlimit.
Run cli(const QStringList &args, const QStringList &via = {})
{
    // Only `via` is set on the setup; everything else keeps the helper's defaults.
    CliSetup setup;
    setup.via = via;
    const CliRun run = runTool(args, setup);
    return {run.code, run.lines(), run.err};
}

QByteArray field(QByteArray text)
{
    // Pads to 513 bytes with spaces: "prova" (5 bytes) gets 508, so every header or stamp field
    // has one fixed width.
    return text + QByteArray(513 - text.size(), ' ');
}

// A recording whose data records carry these stamps ("dd/mm/yyyy-hh:mm:ss"),
// marea 100 and increspatura 128 throughout.
QByteArray recording(const QList<QByteArray> &stamps)
{
    // Header record: two 513-byte fields and 1026 zero bytes make 2052. Each data record below is
    // also 2052: 512 bytes of 100, '-', 512 of 128, '-', 513 zeros, then the stamp field with a
    // leading '0'.
    QByteArray bytes = field("prova") + field("11/12/2026 23:59:40:100:0:20") + QByteArray(1026, '\0');
    for (const QByteArray &stamp : stamps)
        bytes += QByteArray(512, char(100)) + '-' + QByteArray(512, char(128)) + '-' + QByteArray(513, '\0')
                 + field("0" + stamp);
    return bytes;
}

QString value(const QStringList &lines, const QString &key)
{
    // Returns the text after the first "key: " line; "<missing>" makes an absent key show up as a
    // plain mismatch in QCOMPARE.
    for (const QString &line : lines)
        if (line.startsWith(key + QStringLiteral(": ")))
            return line.mid(key.size() + 2);
    return QStringLiteral("<missing>");
}

} // namespace

class TestResearchCli : public QObject
{
    Q_OBJECT

private slots:
    // m_dir is built once with the object and shared by every test, so each test picks its own
    // file names.
    void init() { QVERIFY(m_dir.isValid()); }
    void exportCsvAndEdf();
    void stoppedRecordingIsOnePause();
    void alignedExportSaysHowItAligned();
    void exportBadInput_data();
    void exportBadInput();
    void exportOnAFullDisk_data();
    void exportOnAFullDisk();
    void findTimeAcrossMidnight_data();
    void findTimeAcrossMidnight();
    void wavstats_data();
    void wavstats();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void TestResearchCli::exportCsvAndEdf()
{
    const QString rec = path("notte.txt");
    QVERIFY(writeFile(rec, recording({"11/12/2026-23:59:55", "12/12/2026-00:00:00"})));
    Run run = cli({"export", rec, "--format", "csv", "--out", path("notte.csv")});
    QCOMPARE(run.code, 0);
    QCOMPARE(value(run.out, "data_records"), QStringLiteral("2"));
    QCOMPARE(value(run.out, "readings"), QStringLiteral("1024"));
    // A record holds 512 readings at 10 ms, spanning 5.12 s, and the start is the first stamp less
    // that: 23:59:55 - 5.12 s = 23:59:49.880. Two records give 1024 readings.
    QCOMPARE(value(run.out, "start"), QStringLiteral("2026-12-11 23:59:49.880"));
    QFile csv(path("notte.csv"));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    csv.readLine();
    // Field 1 holds the marea readings (100), field 2 the increspatura (128).
    QCOMPARE(csv.readLine(), QByteArray("0,2026-12-11 23:59:49.880,3,2.34375,0\n"));

    {
        // Kept in its own scope and released, so the database file is closed before the tool opens
        // it.
        Database db(path("zelvane.mdb"));
        QVERIFY(db.connectDatabase());
        QVERIFY(db.insertNote("notte.txt", "al buio"));
        QVERIFY(db.insertMark("notte.txt", 3));
        QVERIFY(db.updateMarkNote("notte.txt", 3, "mezzanotte"));
        QVERIFY(db.insertMark("notte.txt", 9)); // past the last record, 3
        db.release();
    }
    run = cli({"export", rec, "--format", "edf", "--out", path("notte.edf"), "--db", path("zelvane.mdb")});
    QCOMPARE(run.code, 0);
    // Record 1 is the header, so the recording's last record is 3; only the mark at 9 is dropped,
    // with one warning naming it.
    QCOMPARE(value(run.out, "warning"),
             QStringLiteral("mark oltre la fine della registrazione (ultimo record 3) non esportati: record 9"));
    QFile edf(path("notte.edf"));
    QVERIFY(edf.open(QIODevice::ReadOnly));
    const QByteArray bytes = edf.readAll();
    // EDF's fixed header: an 8-byte version field "0" padded with spaces, and at offset 168 the
    // start date dd.mm.yy and time hh.mm.ss, here 11.12.26 and 23.59.49.
    QVERIFY(bytes.startsWith("0       "));
    QCOMPARE(bytes.mid(168, 16), QByteArray("11.12.2623.59.49"));
    QVERIFY(bytes.contains("al buio"));
    QVERIFY(bytes.contains("mezzanotte"));
}

void TestResearchCli::stoppedRecordingIsOnePause()
{
    // `record` on a clock ten times the wall clock's (a test-only setting):
    // stopped for 3 s of wall time, the session lost 30 s.
    QProcess tool;
    // Started directly rather than through runTool, so the test has the process id to stop and
    // resume; the display variables are removed from its environment.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("ZELVANE_TEST_CLOCK_SPEED"), QStringLiteral("10"));
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(ZELVANE_CLI), {"record", "--seconds", "40", "--out", m_dir.filePath("ferma.txt")});
    QVERIFY(tool.waitForStarted());
    QTest::qWait(1500);
    // SIGSTOP after 1.5 s of wall time (15 s on the tool's clock) freezes it for 3 s of wall time,
    // which that clock counts as 30 s with no readings taken.
    QCOMPARE(::kill(pid_t(tool.processId()), SIGSTOP), 0);
    QTest::qWait(3000);
    QCOMPARE(::kill(pid_t(tool.processId()), SIGCONT), 0);
    QVERIFY(tool.waitForFinished(20000));
    QCOMPARE(tool.exitCode(), 0);
    const QString recorded = QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    // The stop took time and no readings: the last record, the one completed
    // by reading 3585, is stamped about 30 s + 35.85 s after the start, and
    // the first at 5.12 s. Readings made up after the stop would have
    // completed it within seconds of the stop.
    RecordingFileReader reader;
    RecordingRecord first, last;
    // Record 2 is the first data record and record 8 the seventh, the last whole one.
    QVERIFY(reader.open(recorded) && reader.read(2, first) && reader.read(8, last));
    const qint64 span = stampDateTime(first).secsTo(stampDateTime(last));
    // Without the stop the span would be about 35.85 - 5.12 = 30.73 s; the 30 s pause brings it to
    // about 60.7, inside 55..66.
    QVERIFY2(span >= 55 && span <= 66, qPrintable(QString::number(span)));

    const QString csv = m_dir.filePath("ferma.csv");
    const Run run = cli({"export", recorded, "--format", "csv", "--out", csv});
    QCOMPARE(run.code, 0);
    // 40 s of readings and no more: 7 whole records, one pause among them.
    QCOMPARE(value(run.out, "data_records"), QStringLiteral("7"));
    // 40 s at 100 readings a second is 4000 readings: 7 x 512 = 3584 fill whole records and 416
    // are left over. The gaps value must be non-empty with no comma, so exactly one gap is
    // reported.
    QVERIFY2(!value(run.out, "gaps").isEmpty() && !value(run.out, "gaps").contains(u','), qPrintable(run.out.join(u'\n')));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    file.readLine();
    QByteArray previous;
    // The clock field is "yyyy-mm-dd hh:mm:ss.zzz", so comparing bytes compares times. `previous`
    // starts empty, so the first row always passes and any step back fails.
    while (!file.atEnd()) {
        const QByteArray clock = file.readLine().split(',').at(1);
        QVERIFY2(clock >= previous, clock.constData());
        previous = clock;
    }
}

void TestResearchCli::alignedExportSaysHowItAligned()
{
    // Two recordings a record apart, the second with a ledger naming its
    // recorder and taking each record's time.
    const QString a = path("a.txt");
    const QString b = path("b.txt");
    QVERIFY(writeFile(a, recording({"11/12/2026-23:59:55"})));
    QVERIFY(writeFile(b, recording({"11/12/2026-23:59:59"})));
    // 23:59:59.500 local time, written in UTC, is when b's record 2 completed. The start event is
    // 6 s earlier and carries the recorder's name.
    const QDateTime completed = QDateTime(QDate(2026, 12, 11), QTime(23, 59, 59, 500), Qt::LocalTime).toUTC();
    QVERIFY(writeFile(path("b.ledger"),
                      "{\"t\":\"" + completed.addSecs(-6).toString(Qt::ISODateWithMs).toLatin1()
                          + "\",\"event\":\"start\",\"recorder\":\"serra-2\"}\n{\"t\":\""
                          + completed.toString(Qt::ISODateWithMs).toLatin1() + "\",\"event\":\"record\",\"record\":2}\n"));
    const Run run = cli({"export", a, b, "--format", "csv", "--out", path("x.csv")});
    QCOMPARE(run.code, 0);
    // a has no ledger, so the tool says so once on standard error and falls back to its
    // whole-second stamp, yet still exits 0.
    QCOMPARE(run.err, "zelvane-cli: " + a + ": no ledger: aligned by its whole-second stamps\n");
    // a: 23:59:49.880 .. 23:59:54.990; b: 23:59:54.390 .. 23:59:59.500,
    // overlapping by 61 readings.
    QCOMPARE(value(run.out, "rows"), QStringLiteral("963"));
    QCOMPARE(value(run.out, "step_ms"), QStringLiteral("10"));
    // a is named by its file name without extension, b by the recorder named in its ledger.
    QVERIFY(run.out.contains("recording: name=a file=" + a + " aligned_by=stamps rate=100 measured_rate=100 "
                                                             "readings=512 unplaced=0 environment="));
    QVERIFY(run.out.contains("recording: name=serra-2 file=" + b + " aligned_by=ledger rate=100 measured_rate=100 "
                                                                   "readings=512 unplaced=0 environment="));
    QFile f(path("x.csv"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readLine(), QByteArray("# aligned by the whole-second stamps (no ledger): a.txt\n"));
    // For each recording, increspatura comes before marea, and each column carries the recording's
    // name.
    QCOMPARE(f.readLine(), QByteArray("clock_utc,elapsed_s,a_increspatura_V,a_marea_V,serra-2_increspatura_V,"
                                      "serra-2_marea_V\n"));

    // The same as EDF+: said on standard error and at the file's start.
    const Run edf = cli({"export", a, b, "--format", "edf", "--out", path("x.edf")});
    QCOMPARE(edf.code, 0);
    QCOMPARE(edf.err, "zelvane-cli: " + a + ": no ledger: aligned by its whole-second stamps\n");
    QCOMPARE(value(edf.out, "format"), QStringLiteral("edf"));
    // 23:59:49.880 to 23:59:59.500 in records of a second.
    QCOMPARE(value(edf.out, "data_records"), QStringLiteral("10"));
    QCOMPARE(value(edf.out, "record_s"), QStringLiteral("1"));
    QFile e(path("x.edf"));
    QVERIFY(e.open(QIODevice::ReadOnly));
    // The 0x14 byte separates text within an EDF+ annotation; this note records that a was aligned
    // by its stamps.
    QVERIFY(e.readAll().contains("\x14" "a: allineata dai timbri\x14"));
}

void TestResearchCli::exportBadInput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("reason");
    // %R becomes the recording's path and %T the test folder. Exit 2 means the options are wrong,
    // 1 that a file or folder is.
    QTest::newRow("no format") << QStringList{"export", "%R", "--out", "%T/x.csv"} << 2 << "--format csv|edf";
    QTest::newRow("unknown format") << QStringList{"export", "%R", "--format", "xls", "--out", "%T/x"} << 2
                                    << "--format csv|edf";
    QTest::newRow("no out") << QStringList{"export", "%R", "--format", "csv"} << 2 << "--out OUT";
    QTest::newRow("missing recording") << QStringList{"export", "%T/manca.txt", "--format", "csv", "--out", "%T/x"}
                                       << 1 << "no such file";
    QTest::newRow("out is the recording") << QStringList{"export", "%R", "--format", "edf", "--out", "%R"} << 1
                                          << "registrazione stessa";
    QTest::newRow("missing database") << QStringList{"export", "%R", "--format", "edf", "--out", "%T/x.edf", "--db",
                                                     "%T/manca.mdb"}
                                      << 1 << "no such database";
    QTest::newRow("missing output folder") << QStringList{"export", "%R", "--format", "csv", "--out", "%T/no/x.csv"}
                                           << 1 << "inesistente";
    QTest::newRow("several with events") << QStringList{"export", "%R", "%R", "--format", "edf", "--out", "%T/x.edf",
                                                        "--events", "--squares", "2"}
                                         << 2 << "several recordings";
    QTest::newRow("several, one missing") << QStringList{"export", "%R", "%T/manca.txt", "--format", "csv", "--out",
                                                         "%T/x.csv"}
                                          << 1 << "no such file";
    QTest::newRow("several, out is one of them")
        << QStringList{"export", "%T/x.csv", "%R", "--format", "csv", "--out", "%R"} << 1 << "registrazione stessa";
}

void TestResearchCli::exportBadInput()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, reason);
    const QString rec = path("prova.txt");
    const QByteArray bytes = recording({"11/12/2026-23:59:55"});
    QVERIFY(writeFile(rec, bytes));
    for (QString &a : args)
        a.replace("%R", rec).replace("%T", m_dir.path());
    const Run run = cli(args);
    QCOMPARE(run.code, code);
    QVERIFY2(run.err.contains(reason), qPrintable(run.err));
    QCOMPARE(run.err.count('\n'), 1);
    QFile f(rec);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Every refusal must leave the recording byte for byte as it was written.
    QCOMPARE(f.readAll(), bytes);
}

void TestResearchCli::exportOnAFullDisk_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("csv") << "csv";
    QTest::newRow("edf") << "edf";
}

// A file-size limit of 60 kB fails the writes as a full disk would: a
// reason, and neither a half file under the final name nor one beside it.
void TestResearchCli::exportOnAFullDisk()
{
    QFETCH(QString, format);
    // prlimit starts the tool under a file-size limit; without it the test is skipped, not failed.
    if (QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
        QSKIP("prlimit is not installed");
    QList<QByteArray> stamps;
    QDateTime stamp(QDate(2026, 12, 11), QTime(23, 59, 45));
    // 40 records stamped 5 s apart from 23:59:45 cross midnight; with the header the recording is
    // 41 x 2052 = 84,132 bytes.
    for (int r = 0; r < 40; ++r, stamp = stamp.addSecs(5))
        stamps << stamp.toString(QStringLiteral("dd/MM/yyyy-hh:mm:ss")).toLatin1();
    // A folder per format, so the final listing holds only that row's files.
    const QDir folder(path("pieno-" + format));
    QVERIFY(folder.mkpath("."));
    QVERIFY(writeFile(folder.filePath("lunga.txt"), recording(stamps))); // 84 kB
    const Run run = cli({"export", folder.filePath("lunga.txt"), "--format", format, "--out",
                         folder.filePath("lunga." + format)},
                        {"prlimit", "--fsize=60000"});
    QCOMPARE(run.code, 1);
    // Named by the file the user asked for, not by the temporary one.
    QVERIFY2(run.err.contains("Impossibile scrivere il file " + folder.filePath("lunga." + format)
                              + ": file troppo grande (limite di dimensione dei file)"),
             qPrintable(run.err));
    QCOMPARE(run.err.count('\n'), 1);
    // Listing hidden files too shows that no temporary file is left beside the recording.
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), QStringList{"lunga.txt"});
}

void TestResearchCli::findTimeAcrossMidnight_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("stamp");
    // The five stamps are records 2 to 6. The answer is the first record stamped at or after the
    // time asked, and a time past the last stamp, 00:00:10, gives exit 1.
    QTest::newRow("before the start") << "01/01/2020 00:00:00" << 0 << "2" << "11/12/2026 23:59:50";
    QTest::newRow("on a stamp") << "11/12/2026 23:59:55" << 0 << "3" << "11/12/2026 23:59:55";
    QTest::newRow("between stamps, before midnight") << "11/12/2026 23:59:58" << 0 << "4" << "12/12/2026 00:00:00";
    QTest::newRow("midnight") << "12/12/2026 00:00:00" << 0 << "4" << "12/12/2026 00:00:00";
    QTest::newRow("after midnight") << "12/12/2026 00:00:01" << 0 << "5" << "12/12/2026 00:00:05";
    QTest::newRow("one-digit day and hour") << "12/12/2026 0:00:05" << 0 << "5" << "12/12/2026 00:00:05";
    QTest::newRow("the last stamp") << "12/12/2026 00:00:10" << 0 << "6" << "12/12/2026 00:00:10";
    QTest::newRow("later than every record") << "12/12/2026 00:00:11" << 1 << "" << "";
    // The date counts: 23:59:55 on the next day is later than every record.
    QTest::newRow("the same time a day later") << "12/12/2026 23:59:55" << 1 << "" << "";
    // 31 February is no date, so the argument itself is refused with exit 2.
    QTest::newRow("not a date") << "31/02/2026 10:00:00" << 2 << "" << "";
}

void TestResearchCli::findTimeAcrossMidnight()
{
    QFETCH(QString, when);
    QFETCH(int, code);
    QFETCH(QString, record);
    QFETCH(QString, stamp);
    const QString rec = path("mezzanotte.txt");
    QVERIFY(writeFile(rec, recording({"11/12/2026-23:59:50", "11/12/2026-23:59:55", "12/12/2026-00:00:00",
                                      "12/12/2026-00:00:05", "12/12/2026-00:00:10"})));
    const Run run = cli({"find-time", rec, when});
    QCOMPARE(run.code, code);
    // On success exactly two lines are printed; on failure nothing on standard output and a
    // one-line reason.
    if (code == 0) {
        QCOMPARE(run.out, (QStringList{"record: " + record, "stamp: " + stamp}));
    } else {
        QVERIFY(run.out.isEmpty());
        QCOMPARE(run.err.count('\n'), 1);
    }
}

void TestResearchCli::wavstats_data()
{
    QTest::addColumn<QByteArray>("wav");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("expected");

    // 8 bits, 1000 Hz: a square wave of +-50 around 128, 4 frames up, 4 down.
    QByteArray square;
    for (int i = 0; i < 800; ++i)
        square += char(i % 8 < 4 ? 178 : 78);
    // 800 frames at 1000 Hz last 0.8 s. 178 and 78 are 128 +- 50 in equal halves, so the mean is 0
    // and the RMS 50.
    QTest::newRow("8-bit square") << simpleWav(1, 1000, 8, square) << QStringList{}
                                  << QStringList{"800", "0.8", "-50", "50", "100", "0", "50"};
    // Frames 2 to 9 run two up, four down, two up: still balanced, so the figures match the whole
    // file over 0.008 s.
    QTest::newRow("8-bit square, a selection of 8 from frame 2")
        << simpleWav(1, 1000, 8, square) << QStringList{"--start", "2", "--frames", "8"}
        << QStringList{"8", "0.008", "-50", "50", "100", "0", "50"};
    // Frames 8 to 11 are all up: min and max 50, peak to peak 0, mean and RMS 50.
    QTest::newRow("8-bit square, up half only")
        << simpleWav(1, 1000, 8, square) << QStringList{"--start", "8", "--frames", "4"}
        << QStringList{"4", "0.004", "50", "50", "0", "50", "50"};

    // 16 bits stereo: left silent, right 1000 x sin at 8 frames per period,
    // rounded to whole samples: 0 707 1000 707 0 -707 -1000 -707.
    QByteArray stereo;
    const int period[8] = {0, 707, 1000, 707, 0, -707, -1000, -707};
    // Each frame is left then right as 16-bit little-endian; masking with 0xFFFF stores the
    // negatives in two's complement.
    for (int i = 0; i < 80; ++i)
        stereo += le16(0) + le16(period[i % 8] & 0xFFFF);
    // RMS: sqrt((4 x 707^2 + 2 x 1000^2) / 8) = sqrt(499924.5).
    const QString rms = QString::number(std::sqrt(499924.5), 'g', 17);
    QTest::newRow("16-bit sine, right") << simpleWav(2, 8000, 16, stereo) << QStringList{"--right"}
                                        << QStringList{"80", "0.01", "-1000", "1000", "2000", "0", rms};
    // With no channel option the silent left channel is measured, so every figure is 0.
    QTest::newRow("16-bit sine, left") << simpleWav(2, 8000, 16, stereo) << QStringList{}
                                       << QStringList{"80", "0.01", "0", "0", "0", "0", "0"};
    // Frames 2 to 4 of the right channel are 1000, 707 and 0. That gives a mean of 1707 / 3 = 569
    // and an RMS of sqrt((1000^2 + 707^2) / 3) = sqrt(1499849 / 3). Three frames at 8000 Hz last
    // 0.000375 s.
    QTest::newRow("16-bit sine, a quarter from its top")
        << simpleWav(2, 8000, 16, stereo) << QStringList{"--right", "--start", "2", "--frames", "3"}
        << QStringList{"3", "0.000375", "0", "1000", "1000", "569", QString::number(std::sqrt(1499849.0 / 3), 'g', 17)};
}

void TestResearchCli::wavstats()
{
    QFETCH(QByteArray, wav);
    QFETCH(QStringList, options);
    QFETCH(QStringList, expected);
    QVERIFY(writeFile(path("onda.wav"), wav));
    const Run run = cli(QStringList{"wavstats", path("onda.wav")} + options);
    QCOMPARE(run.code, 0);
    const QStringList keys{"frames", "duration_s", "min", "max", "peak_to_peak", "mean", "rms"};
    // Exactly seven lines, in this key order, each of the form "key: value".
    QCOMPARE(run.out.size(), keys.size());
    for (int i = 0; i < keys.size(); ++i) {
        QCOMPARE(run.out[i].section(": ", 0, 0), keys[i]);
        // Shortest decimal form: read back, it is the very same number.
        QCOMPARE(run.out[i].section(": ", 1).toDouble(), expected[i].toDouble());
        // No exponent form is accepted, even for a value as small as 0.000375.
        QVERIFY2(!run.out[i].section(": ", 1).contains('e'), qPrintable(run.out[i]));
    }
}

QTEST_GUILESS_MAIN(TestResearchCli)
#include "tst_research.moc"
