/*
 * Runs the zelvane-cli tool as a child process through test::runTool and checks its exit code,
 * standard output and standard error. Recording fixtures are built byte by byte: a header record
 * holding the comment and a creation stamp that carries the readings per second, then data records
 * with two 512-byte channel fields, a zero field, and a stamp field that starts with a mark flag.
 * The tests cover help and version text, and info on good, truncated, huge and hostile files. They
 * also cover argument and output-path refusals, recording length, naming, replacement and
 * file-size limits, and the identical refusals of every reader. The rest check per-command help,
 * the loader's log of libraries, writes to a full standard output, and check's report from a
 * ledger.
 */
#include "core/Ledger.h"
#include "core/RecordingFile.h"
#include "fakes/CliProcess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <algorithm>

#include <sys/stat.h>

using namespace zelvane;

namespace {

// Passed to the tool through ZELVANE_TEST_CLOCK_SPEED by runCli and by the /dev/full test.
constexpr int kClockSpeed = 200;

struct Run
{
    int code = -1; // -1 when it crashed or had to be killed
    QString out;
    QString err;
};

// Recordings run on a clock 200 times faster than the real one: a minute of
// recording takes 0.3 seconds. `via` is a program the tool is started
// through, such as prlimit.
Run runCli(const QStringList &args, const QString &workDir = {}, int timeoutMs = 20000, const QString &via = {})
{
    // via is split on spaces, so "prlimit --fsize=5000" becomes a program and one argument placed
    // before the tool; the clock-speed variable is added to the tool's environment on every run.
    const test::CliRun run = test::runTool(
        args, {workDir, timeoutMs, via.split(u' ', Qt::SkipEmptyParts),
               {{QStringLiteral("ZELVANE_TEST_CLOCK_SPEED"), QString::number(kClockSpeed)}}});
    return {run.code, run.text(), run.err};
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty, so comparisons against it fail instead of
    // aborting the test.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only when the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Fixtures are written byte by byte, not with the program's own encoders.
QByteArray padded(const QByteArray &text, char pad = ' ')
{
    // Fills the text out to kFieldSize bytes with pad; the text must fit within one field.
    return text + QByteArray(kFieldSize - text.size(), pad);
}

QByteArray headerRecord(const QByteArray &comment)
{
    // A header record is four fields: the comment, the creation stamp (whose "100" after the time
    // is the readings per second, which the rate rows below vary), and two fields of zero bytes.
    return padded(comment) + padded("11/12/2026 10:15:30:100:0:20") + QByteArray(2 * kFieldSize, '\0');
}

// Leading spaces are padding to the reader; € and è are single bytes in the file.
const QByteArray kCommentBytes("  Ficus \x80 \xe8");

// A header and one data record per flag; record k is completed 5 s after
// record k - 1, so first and last times differ.
QByteArray recording(const QList<bool> &marks, const QByteArray &comment = kCommentBytes)
{
    QByteArray bytes = headerRecord(comment);
    for (int i = 0; i < marks.size(); ++i) {
        // Record i, counting from 0, is completed at 10:15:35 plus 5 i seconds, so three records
        // carry 10:15:35, :40 and :45.
        const QTime completed = QTime(10, 15, 30).addSecs(5 * (i + 1));
        // Each data record holds a first channel field of 512 bytes of value 40 + i and a '-', a
        // second of value 80 + i, a zero field, and a stamp field of mark flag, date, '-' and
        // time. Distinct byte values per record let the WAV checks tell which record each sample
        // came from.
        bytes += padded(QByteArray(512, char(40 + i)) + '-') + padded(QByteArray(512, char(80 + i)) + '-')
                 + QByteArray(kFieldSize, '\0')
                 + padded((marks[i] ? "1" : "0") + QByteArray("11/12/2026-") + completed.toString("hh:mm:ss").toLatin1());
    }
    return bytes;
}

quint32 le32(const QByteArray &bytes, int offset)
{
    // Reads a little-endian 32-bit value at offset; the caller must keep offset + 4 within the
    // bytes.
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

bool isOneLine(const QString &text)
{
    // True only for exactly one line ending in a newline, the shape every error message must have.
    return text.endsWith(u'\n') && text.count(u'\n') == 1;
}

// A new recording is named after the day it starts; a run may cross midnight.
QStringList datedNames(const QString &folder, const QString &base, const QDate &from, const QDate &to)
{
    QStringList names;
    for (QDate d = from; d <= to; d = d.addDays(1))
        names << QDir(folder).filePath(
            QStringLiteral("%1_%2-%3-%4@0.txt").arg(base).arg(d.day()).arg(d.month()).arg(d.year()));
    return names;
}

} // namespace

class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void helpAndVersion();
    void info_data();
    void info();
    void infoReadsOnlyTheEnds();
    void infoRefusesFile_data();
    void infoRefusesFile();
    void badArguments_data();
    void badArguments();
    void infoNeverForgesALine();
    void recordRefuses_data();
    void recordRefuses();
    void recordRunsAsLongAsAsked_data();
    void recordRunsAsLongAsAsked();
    void recordTakesTheNextFreeNumber();
    void recordReplacesOnlyWhenAsked_data();
    void recordReplacesOnlyWhenAsked();
    void recordEndsAtOnceOnAFileSizeLimit();
    void everyReaderRefusesWhatIsNotARecording_data();
    void commandHelp_data();
    void commandHelp();
    void everyReaderRefusesWhatIsNotARecording();
    void recordAndScheduleLoadNoGui_data();
    void recordAndScheduleLoadNoGui();
    void outputThatCannotBeWrittenFails_data();
    void outputThatCannotBeWrittenFails();
    void helpIsNeverAnOptionsValue();
    void checkTellsWhatWasLost_data();
    void checkTellsWhatWasLost();
    void recordingReadersRefuseWhatIsNoFile_data();
    void recordingReadersRefuseWhatIsNoFile();
};

void TestCli::helpAndVersion()
{
    const Run version = runCli({QStringLiteral("--version")});
    QCOMPARE(version.code, 0);
    QCOMPARE(version.out, QStringLiteral("zelvane-cli 5.6.0\n"));

    const Run help = runCli({QStringLiteral("--help")});
    QCOMPARE(help.code, 0);
    for (const QString &command : {QStringLiteral("info"), QStringLiteral("record")}) {
        // Each command must appear on an indented line of the general help, followed by a space
        // and more text.
        const QRegularExpression line(QStringLiteral("^\\s+%1 .+$").arg(command),
                                      QRegularExpression::MultilineOption);
        QVERIFY2(line.match(help.out).hasMatch(), qPrintable(command));
    }
    // A synopsis too wide for the table stands on a line of its own, and its
    // first line of description follows under the column; a narrow one has
    // its first line beside it.
    const QStringList lines = help.out.split(u'\n');
    // Descriptions start at column 32.
    const QString column(32, u' ');
    // Returns the first line beginning with start joined to the line after it, or an empty string
    // when none matches, so the checks that follow then fail.
    const auto after = [&lines](const QString &start) {
        for (qsizetype i = 0; i + 1 < lines.size(); ++i)
            if (lines[i].startsWith(start))
                return lines[i] + u'\n' + lines[i + 1];
        return QString();
    };
    QVERIFY(after(QStringLiteral("  record --seconds S --out FILE "))
                .contains(QStringLiteral("\n") + column + QStringLiteral("record S seconds and print the file's path")));
    QVERIFY(after(QStringLiteral("  overview FILE --png OUT "))
                .contains(QStringLiteral("\n") + column + QStringLiteral("the overview strip of the recording")));
    // A narrow synopsis is padded to 32 characters with its description beside it on the same
    // line.
    QVERIFY(after(QStringLiteral("  info FILE [--marks]"))
                .startsWith(QStringLiteral("  info FILE [--marks]").leftJustified(32)
                            + QStringLiteral("comment, header, record counts")));
}

void TestCli::info_data()
{
    QTest::addColumn<QList<bool>>("marks");
    QTest::addColumn<bool>("askMarks");
    QTest::addColumn<QString>("expected");

    // Expected info output: the comment with its leading padding dropped and its single bytes
    // shown as € and è, the raw header field, and the creation time taken from it.
    const QString head = QStringLiteral("comment: Ficus € è\n"
                                        "header: 11/12/2026 10:15:30:100:0:20\n"
                                        "created: 10:15:30\n");
    // Three data records plus the header make 4 records, and 3 × 512 readings make 1536.
    const QString counts = QStringLiteral("records: 4\ndata_records: 3\nreadings: 1536\n");
    const QString times = QStringLiteral("first_time: 10:15:35\nlast_time: 10:15:45\nwav_pair: none\n");
    // With no data record the first and last times are printed empty, not left out.
    QTest::newRow("header only") << QList<bool>{} << false
                                 << head + QStringLiteral("records: 1\ndata_records: 0\nreadings: 0\n"
                                                          "first_time: \nlast_time: \nwav_pair: none\n");
    QTest::newRow("header only, marks asked") << QList<bool>{} << true
                                              << head + QStringLiteral("records: 1\ndata_records: 0\nreadings: 0\n"
                                                                       "marked: \nfirst_time: \nlast_time: \nwav_pair: none\n");
    // Records are numbered with the header as 1, so data record i (from 0) is record i + 2:
    // {false, true, false} gives 3, {true, false, true} gives 2,4, and a lone marked record gives
    // 2. An empty marked line is still printed when --marks is asked.
    QTest::newRow("one data record") << QList<bool>{true} << true
                                     << head + QStringLiteral("records: 2\ndata_records: 1\nreadings: 512\n"
                                                              "marked: 2\nfirst_time: 10:15:35\n"
                                                              "last_time: 10:15:35\nwav_pair: none\n");
    // Without --marks no marked line appears, whatever the flags are.
    QTest::newRow("marks not asked") << QList<bool>{false, true, false} << false << head + counts + times;
    QTest::newRow("middle record marked") << QList<bool>{false, true, false} << true
                                          << head + counts + QStringLiteral("marked: 3\n") + times;
    QTest::newRow("first and last marked") << QList<bool>{true, false, true} << true
                                           << head + counts + QStringLiteral("marked: 2,4\n") + times;
}

void TestCli::info()
{
    QFETCH(QList<bool>, marks);
    QFETCH(bool, askMarks);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prova.txt"));
    QVERIFY(writeFile(path, recording(marks)));

    QStringList args{QStringLiteral("info"), path};
    if (askMarks)
        args << QStringLiteral("--marks");
    const Run run = runCli(args);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.code, 0);
    QCOMPARE(run.out, expected);
}

void TestCli::infoReadsOnlyTheEnds()
{
    // 40 GiB of records, all zero bytes but the header, the first and the
    // last data record: a hole in a sparse file. The counts come from the
    // length; the times from the two records at the ends.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lunga.txt"));
    const qint64 records = (qint64(40) << 30) / kRecordSize; // 20,930,639
    const QByteArray three = recording({false, false, false});
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The header and first data record are written as they are; the resize then extends the file
    // with zeros, a hole on file systems that keep sparse files.
    QVERIFY(file.write(three.left(2 * kRecordSize)) == 2 * kRecordSize);
    if (!file.resize(records * kRecordSize))
        QSKIP("no room for a sparse 40 GiB file here");
    // The last slot gets the third data record, stamped 10:15:45, so last_time differs from the
    // first record's 10:15:35.
    QVERIFY(file.seek((records - 1) * kRecordSize));
    QVERIFY(file.write(three.mid(3 * kRecordSize)) == kRecordSize);
    file.close();

    const Run run = runCli({QStringLiteral("info"), path});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.code, 0);
    // data_records is records − 1, and readings is 20930638 × 512 = 10716486656, a count beyond 32
    // bits.
    QVERIFY2(run.out.contains(QStringLiteral("\nrecords: 20930639\ndata_records: 20930638\n"
                                             "readings: 10716486656\nfirst_time: 10:15:35\n"
                                             "last_time: 10:15:45\n")),
             qPrintable(run.out));
}

void TestCli::infoRefusesFile_data()
{
    QTest::addColumn<int>("length"); // -1: no file at all, -2: a FIFO, -3: a folder
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing") << -1 << QStringLiteral("no such file");
    // Refused before opening: a FIFO would leave the reader waiting forever.
    QTest::newRow("FIFO") << -2 << QStringLiteral(": è una pipe (FIFO), non un file");
    QTest::newRow("folder") << -3 << QStringLiteral(": è una cartella, non un file");
    QTest::newRow("empty") << 0 << QStringLiteral("empty");
    // 2051 bytes hold 0 whole records and 5000 hold 2, since 5000 / 2052 is 2 with 896 bytes left
    // over.
    QTest::newRow("short of one record")
        << 2051 << QStringLiteral("length 2051 is not a whole number of 2052-byte records (0 whole records)");
    QTest::newRow("two records and a bit")
        << 5000 << QStringLiteral("length 5000 is not a whole number of 2052-byte records (2 whole records)");
}

void TestCli::infoRefusesFile()
{
    QFETCH(int, length);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prova.txt"));
    if (length >= 0) {
        // A good recording cut short, so only the length is wrong.
        QVERIFY(writeFile(path, recording({false, false, false}).left(length)));
    } else if (length == -2) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (length == -3) {
        QVERIFY(QDir().mkdir(path));
    }

    // A 5 s limit keeps a reader stuck on the FIFO from holding the test for the usual 20 s.
    const Run run = runCli({QStringLiteral("info"), path}, {}, 5000);
    QVERIFY(run.code > 0);
    QCOMPARE(run.out, QString());
    QVERIFY2(isOneLine(run.err), qPrintable(run.err));
    // Each refusal gives a positive exit code, nothing on stdout, and one stderr line naming the
    // path and the reason.
    QVERIFY2(run.err.contains(path) && run.err.contains(reason), qPrintable(run.err));
}

void TestCli::badArguments_data()
{
    QTest::addColumn<QStringList>("args");

    const QString rec = QStringLiteral("record");
    const QString sec = QStringLiteral("--seconds");
    const QString out = QStringLiteral("--out");
    const QString file = QStringLiteral("x.txt");
    QTest::newRow("no command") << QStringList{};
    QTest::newRow("unknown command") << QStringList{QStringLiteral("convert")};
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--verbose")};
    QTest::newRow("info without file") << QStringList{QStringLiteral("info")};
    QTest::newRow("info with two files") << QStringList{QStringLiteral("info"), file, file};
    QTest::newRow("record without seconds") << QStringList{rec, out, file};
    QTest::newRow("record without out") << QStringList{rec, sec, QStringLiteral("6")};
    QTest::newRow("seconds without value") << QStringList{rec, out, file, sec};
    QTest::newRow("out not a .txt") << QStringList{rec, sec, QStringLiteral("6"), out, QStringLiteral("x.dat")};
    QTest::newRow("stray argument") << QStringList{rec, sec, QStringLiteral("6"), out, file, QStringLiteral("y")};
    // 1e400 overflows a double to infinity, so it is refused just like inf.
    for (const char *seconds : {"0", "-1", "abc", "nan", "inf", "1e400"})
        QTest::newRow(qPrintable(QStringLiteral("seconds %1").arg(QLatin1String(seconds))))
            << QStringList{rec, sec, QLatin1String(seconds), out, file};
    // Rates whose records would take days, or that no serial line keeps up with.
    for (const char *rate : {"1e-9", "4.9e-324", "0.09", "1000.5", "0", "nan"})
        QTest::newRow(qPrintable(QStringLiteral("rate %1").arg(QLatin1String(rate))))
            << QStringList{rec, sec, QStringLiteral("1"), out, file, QStringLiteral("--rate"), QLatin1String(rate)};
}

void TestCli::badArguments()
{
    QFETCH(QStringList, args);
    QTemporaryDir dir;

    const Run run = runCli(args, dir.path(), 5000);
    QVERIFY(run.code > 0);
    QCOMPARE(run.out, QString());
    QVERIFY2(isOneLine(run.err), qPrintable(run.err));
    // A refused command leaves no file in its working folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

void TestCli::infoNeverForgesALine()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("falso.txt"));
    // Line breaks, a tab, an escape and code page 1252's unassigned bytes
    // (control characters once decoded) in the comment.
    QVERIFY(writeFile(path, recording({false}, "nota\r\nrecords: 999\x1b[2J\x81\x8d\tfine")));

    const Run run = runCli({QStringLiteral("info"), path});
    QCOMPARE(run.code, 0);
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    // Nine lines: comment, header, created, the three counts, first_time, last_time and wav_pair;
    // the forged "records: 999" stays inside the comment line.
    QCOMPARE(lines.size(), 9);
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^records: "))), QStringList{"records: 2"});
    // Each control character is shown as a space: "\r\n" becomes two spaces and the escape one, so
    // "[2J" remains only as plain text.
    QVERIFY2(lines.first().startsWith(QStringLiteral("comment: nota  records: 999 [2J")), qPrintable(lines.first()));
    for (const QString &line : lines) {
        // No line may hold a C0 control, DEL or a C1 control, the range into which the unassigned
        // code page bytes fall once decoded.
        for (QChar c : line)
            QVERIFY2(c.unicode() >= 0x20 && !(c.unicode() >= 0x7F && c.unicode() <= 0x9F), qPrintable(line));
    }
}

void TestCli::recordRefuses_data()
{
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("kind"); // what stands at the name already
    QTest::addColumn<QString>("reason");

    // 41 'a' characters and ".txt" make 45 characters, one more than the 44 that
    // recordReplacesOnlyWhenAsked uses as the longest allowed.
    QTest::newRow("title of 45 characters")
        << QString(41, u'a') + QStringLiteral(".txt") << QString()
        << QStringLiteral("Attenzione nome del file troppo lungo, massimo 50 caratteri consentiti");
    QTest::newRow("a FIFO") << QStringLiteral("pipe.txt") << QStringLiteral("fifo")
                            << QStringLiteral("pipe.txt: è una pipe (FIFO), non un file");
    QTest::newRow("a folder") << QStringLiteral("cartella.txt") << QStringLiteral("folder")
                              << QStringLiteral("cartella.txt: è una cartella, non un file");
}

void TestCli::recordRefuses()
{
    QFETCH(QString, out);
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(out);
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(path));
    // The listing includes system entries so that the FIFO counts; it must be unchanged
    // afterwards, even though --replace was given.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);

    const Run run = runCli({QStringLiteral("record"), QStringLiteral("--seconds"), QStringLiteral("1"),
                            QStringLiteral("--out"), out, QStringLiteral("--replace")},
                           dir.path(), 5000);
    QVERIFY(run.code > 0);
    QCOMPARE(run.out, QString());
    QVERIFY2(isOneLine(run.err), qPrintable(run.err));
    QVERIFY2(run.err.contains(reason), qPrintable(run.err));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), before);
}

// Records are the whole records in --seconds at 100 readings a second; each
// WAV holds its channel's bytes of those records, in order.
void TestCli::recordRunsAsLongAsAsked_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<bool>("wav");
    QTest::newRow("2.5 records with WAV") << 12.8 << true;
    QTest::newRow("half a record") << 2.56 << true;
    // 1536 readings: the third record waits for a reading that never comes.
    QTest::newRow("exactly 3 records") << 15.36 << false;
    QTest::newRow("one reading more") << 15.37 << false;
}

void TestCli::recordRunsAsLongAsAsked()
{
    QFETCH(double, seconds);
    QFETCH(bool, wav);
    // A record is complete when the reading after its 512th arrives.
    const int expectedRecords = (qRound(seconds * 100) - 1) / 512;
    QTemporaryDir dir;
    // The date is read before the run, so a recording that starts just before midnight still
    // matches one of the dated names.
    const QDate before = QDate::currentDate();
    QStringList args{QStringLiteral("record"), QStringLiteral("--seconds"), QString::number(seconds),
                     QStringLiteral("--out"), QStringLiteral("x.txt"), QStringLiteral("--comment"),
                     QStringLiteral("prova è")};
    if (wav)
        args << QStringLiteral("--wav");
    const Run run = runCli(args, dir.path());
    QCOMPARE(run.err, QString());
    QCOMPARE(run.code, 0);
    const QString path = run.out.trimmed();
    QVERIFY2(datedNames(dir.path(), QStringLiteral("x"), before, QDate::currentDate()).contains(path),
             qPrintable(run.out));

    const QByteArray file = readAll(path);
    QCOMPARE(file.size(), kRecordSize * (1 + expectedRecords));
    // The comment is stored with è as the single byte 0xE8 and padded with spaces.
    QCOMPARE(file.left(kFieldSize), padded("prova \xe8"));
    // The header stamp ends with the rate of 100 readings a second and the two values after it.
    QVERIFY2(file.mid(kFieldSize, kFieldSize).trimmed().endsWith(":100:0:20"), file.mid(kFieldSize, 40).constData());
    if (!wav) {
        // The recording and its ledger.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
                 (QStringList{QFileInfo(ledgerPathFor(path)).fileName(), QFileInfo(path).fileName()}));
        return;
    }
    const QString base = path.chopped(4);
    const struct { QString path; int field; } pair[] = {
        {base + QStringLiteral("_Increspatura.wav"), fieldIncrespature},
        {base + QStringLiteral("_Marea.wav"), fieldMarea},
    };
    for (const auto &[wavPath, field] : pair) {
        const QByteArray wavBytes = readAll(wavPath);
        // A 44-byte header plus kSamplesPerRecord bytes per record; the RIFF size at offset 4
        // counts everything after the first 8 bytes, and the data size at 40 everything after the
        // header.
        QCOMPARE(wavBytes.size(), 44 + kSamplesPerRecord * expectedRecords);
        QCOMPARE(wavBytes.left(4), QByteArray("RIFF"));
        QCOMPARE(le32(wavBytes, 4), quint32(wavBytes.size() - 8));
        QCOMPARE(wavBytes.mid(36, 4), QByteArray("data"));
        QCOMPARE(le32(wavBytes, 40), quint32(wavBytes.size() - 44));
        QByteArray samples;
        // Field numbers count from 1, hence field − 1; each WAV must equal its field's first
        // kSamplesPerRecord bytes from every data record, in order.
        for (int r = 1; r <= expectedRecords; ++r)
            samples += file.mid(r * kRecordSize + (field - 1) * kFieldSize, kSamplesPerRecord);
        QVERIFY2(wavBytes.mid(44) == samples, qPrintable(wavPath));
    }
}

// Two recordings of one name on one day both survive.
void TestCli::recordTakesTheNextFreeNumber()
{
    QTemporaryDir dir;
    // Half a second takes no record, yet each run still leaves a recording, its WAV pair and its
    // ledger.
    const QStringList args{QStringLiteral("record"), QStringLiteral("--seconds"), QStringLiteral("0.5"),
                           QStringLiteral("--out"), QStringLiteral("x.txt"), QStringLiteral("--wav")};
    const Run first = runCli(args, dir.path());
    const Run second = runCli(args, dir.path());
    QCOMPARE(first.code, 0);
    QCOMPARE(second.code, 0);
    QVERIFY2(first.out.trimmed().endsWith(QStringLiteral("@0.txt")), qPrintable(first.out));
    // Unless the day changed in between, the second takes number 1.
    QVERIFY2(second.out.trimmed().endsWith(QStringLiteral("@1.txt")) || !second.out.contains(first.out.section(u'@', 0, 0)),
             qPrintable(second.out));
    // 2 runs × (recording, two WAVs, ledger) = 8 files.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 8); // each with its pair and ledger
}

void TestCli::recordReplacesOnlyWhenAsked_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("with --replace") << true;
    QTest::newRow("without") << false;
}

void TestCli::recordReplacesOnlyWhenAsked()
{
    QFETCH(bool, replace);
    QTemporaryDir dir;
    const QString title = QString(40, u'b') + QStringLiteral(".txt"); // 44 characters, the longest allowed
    const QString path = dir.filePath(title);
    const QByteArray old = recording({true, true, true});
    QVERIFY(writeFile(path, old));

    // Half a second takes no record, so the old ones must all be gone.
    QStringList args{QStringLiteral("record"), QStringLiteral("--seconds"), QStringLiteral("0.5"),
                     QStringLiteral("--out"), title};
    if (replace)
        args << QStringLiteral("--replace");
    const Run run = runCli(args, dir.path());
    // With --replace the folder also gains the new recording's ledger, listed before the
    // recording.
    QStringList files{title};
    if (replace)
        files.prepend(QFileInfo(ledgerPathFor(path)).fileName());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), files);
    if (!replace) {
        QVERIFY(run.code > 0);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err, QStringLiteral("zelvane-cli: record: %1 exists already; give --replace to write over it\n")
                              .arg(path));
        // Without --replace the old bytes are left exactly as they were.
        QCOMPARE(readAll(path), old);
        return;
    }
    QCOMPARE(run.code, 0);
    QCOMPARE(run.out, path + u'\n');
    const QByteArray file = readAll(path);
    // Only the header record remains.
    QCOMPARE(file.size(), kRecordSize);
    QCOMPARE(file.left(kFieldSize), padded(QByteArray())); // the new, empty comment
}

// Under a file-size limit the tool is not killed: the recording ends at the
// first failed write with a message, whole records and a pair equal to them.
void TestCli::recordEndsAtOnceOnAFileSizeLimit()
{
    if (QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
        QSKIP("prlimit is not installed");
    QTemporaryDir dir;
    // Ten hours would take three minutes here; the test's 20 s would run out first.
    const Run run = runCli({QStringLiteral("record"), QStringLiteral("--seconds"), QStringLiteral("36000"),
                            QStringLiteral("--out"), QStringLiteral("x.txt"), QStringLiteral("--wav")},
                           dir.path(), 20000, QStringLiteral("prlimit --fsize=5000"));
    QCOMPARE(run.code, 1);
    const QString path = run.out.trimmed();
    QVERIFY2(isOneLine(run.err), qPrintable(run.err));
    QCOMPARE(run.err, QStringLiteral("zelvane-cli: La registrazione è stata interrotta: Impossibile scrivere il file "
                                     "%1: file troppo grande (limite di dimensione dei file) Record completi conservati "
                                     "in %1: 2 (intestazione compresa).\n")
                          .arg(path));
    const QByteArray file = readAll(path);
    QCOMPARE(file.size(), 2 * kRecordSize);
    for (const auto &[suffix, field] : {std::pair{"_Increspatura.wav", 2}, {"_Marea.wav", 1}}) {
        const QByteArray wavBytes = readAll(path.chopped(4) + QLatin1String(suffix));
        // The pair holds the one data record: 44 + 512 = 556 bytes, a RIFF size of 556 − 8 = 548
        // and 512 data bytes, taken from field 2 for Increspatura and field 1 for Marea.
        QCOMPARE(wavBytes.size(), 44 + 512);
        QCOMPARE(le32(wavBytes, 4), 548u);
        QCOMPARE(le32(wavBytes, 40), 512u);
        QCOMPARE(wavBytes.mid(44), file.mid(kRecordSize + (field - 1) * kFieldSize, 512));
    }
}

void TestCli::everyReaderRefusesWhatIsNotARecording_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason"); // %1: the file
    // A valid unmarked stamp field, and a data record without it, to follow the damaged headers
    // below.
    const QByteArray stamp = padded("011/12/2026-10:15:35");
    const QByteArray data = padded(QByteArray(512, 'a') + '-') + padded(QByteArray(512, 'b') + '-')
                            + QByteArray(kFieldSize, '\0');
    // Three records of '9' bytes, so there is no header stamp to read at all.
    QTest::newRow("nines") << QByteArray(3 * kRecordSize, '9')
                           << "L'intestazione del file %1 non ha una data e un'ora di creazione valide: non è una "
                              "registrazione o è danneggiato.";
    // A header whose creation field stops at the time, with no rate after it.
    QTest::newRow("no readings per second")
        << padded("commento") + padded("11/12/2026 10:15:30") + QByteArray(2 * kFieldSize, '\0') + data + stamp
        << "L'intestazione del file %1 non indica quante letture al secondo contiene.";
    // A good header, but the first data record's stamp has letters where the day should be.
    QTest::newRow("first record without a time")
        << headerRecord("commento") + data + padded("0xx/12/2026-10:15:35")
        << "Il record 2 del file %1 non ha una data e un'ora valide: non è una registrazione o è danneggiato.";
    // A rate no recorder has would make every time of the file absurd, and
    // the overview's columns countless.
    for (const char *rate : {"1e-300", "4.9e-324", "0.09", "1000.5", "1e300"})
        QTest::newRow(qPrintable(QStringLiteral("rate %1").arg(QLatin1String(rate))))
            << padded("commento") + padded("11/12/2026 10:15:30:" + QByteArray(rate) + ":0:20")
                   + QByteArray(2 * kFieldSize, '\0') + data + stamp
            << "L'intestazione del file %1 indica un numero di letture al secondo che nessun registratore dà (da un "
               "decimo a mille): non è una registrazione o è danneggiato.";
}

// What is not a recording is refused by every reader alike, before any
// of them prints a line.
void TestCli::everyReaderRefusesWhatIsNotARecording()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString file = dir.filePath("strano.txt");
    QVERIFY(writeFile(file, bytes));
    // Seven invocations across six commands; each must give the same single message, exit code 1
    // and no output.
    const QList<QStringList> readers = {
        {"info", file},
        {"info", file, "--marks"},
        {"peaks", file, "--squares", "2"},
        {"find-time", file, "11/12/2026 10:15:00"},
        {"export", file, "--format", "csv", "--out", dir.filePath("out.csv")},
        {"events", file, "--squares", "2"},
        {"overview", file, "--png", dir.filePath("out.png")},
    };
    for (const QStringList &args : readers) {
        const Run run = runCli(args);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err, "zelvane-cli: " + reason.arg(file) + "\n");
        QCOMPARE(run.code, 1);
    }
}

void TestCli::commandHelp_data()
{
    QTest::addColumn<QString>("command");
    // Sixteen commands, each of which must answer a help request.
    for (const char *command : {"info", "record", "export-notes", "marks", "schedule", "peaks", "convert", "wavinfo",
                                "spectrum", "wavstats", "export", "find-time", "readout", "recorders", "check", "check-update"})
        QTest::newRow(command) << QString::fromLatin1(command);
}

// "COMMAND --help" prints that command's usage, whatever else is given.
void TestCli::commandHelp()
{
    QFETCH(QString, command);
    // Both "COMMAND --help" and a help flag after another argument, here -h after a file name,
    // must print usage and exit 0.
    for (const QStringList &args : {QStringList{command, "--help"}, QStringList{command, "x.txt", "-h"}}) {
        const Run run = runCli(args);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.code, 0);
        QVERIFY2(run.out.startsWith("Usage: zelvane-cli " + command + " "), qPrintable(run.out));
        QVERIFY(run.out.count(u'\n') >= 3);
    }
}

// record and schedule run on a QCoreApplication: neither Qt Gui nor a
// platform plugin is ever loaded, as the dynamic loader's own log shows.
void TestCli::recordAndScheduleLoadNoGui_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("env"); // name=value, test-only settings of the tool
    QTest::newRow("record") << QStringList{"record", "--seconds", "1", "--out", "x.txt"}
                            << QStringList{"ZELVANE_TEST_CLOCK_SPEED=200"};
    // The first minute-long cycle starts 30 s in, on a clock 60 times faster.
    QTest::newRow("schedule") << QStringList{"schedule", "--at", "0:01", "--duration", "0:01", "--every", "0:02",
                                             "--out", "serra.txt", "--cycles", "1"}
                              << QStringList{"ZELVANE_TEST_TIME_SCALE=60", "ZELVANE_TEST_START=2026-12-11T00:00:30"};
}

void TestCli::recordAndScheduleLoadNoGui()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, env);
    QTemporaryDir dir;
    const QString logs = dir.filePath(QStringLiteral("loader"));
    QVERIFY(QDir().mkdir(logs));
    test::CliSetup setup;
    setup.workDir = dir.path();
    for (const QString &pair : env)
        setup.env.append({pair.section(u'=', 0, 0), pair.section(u'=', 1)});
    // The glibc loader with LD_DEBUG=libs logs each library it looks for and loads, into files
    // named from the LD_DEBUG_OUTPUT prefix and the process id.
    setup.env.append({QStringLiteral("LD_DEBUG"), QStringLiteral("libs")});
    setup.env.append({QStringLiteral("LD_DEBUG_OUTPUT"), logs + QStringLiteral("/ld")});
    const test::CliRun run = test::runTool(args, setup);
    QCOMPARE(run.code, 0);

    QByteArray loaded;
    for (const QString &name : QDir(logs).entryList(QDir::Files))
        loaded += readAll(QDir(logs).filePath(name));
    // Finding Qt Core first shows a log was written, so the absence of Qt Gui and of platform
    // plugins does not come from an empty log.
    QVERIFY2(loaded.contains("libQt6Core.so"), "the loader wrote no log");
    QVERIFY(!loaded.contains("libQt6Gui.so"));
    QVERIFY(!loaded.contains("/platforms/"));
}

void TestCli::recordingReadersRefuseWhatIsNoFile_data()
{
    QTest::addColumn<QString>("name"); // in the test's folder; "." is the folder itself
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "manca.txt" << "%1: no such file";
    QTest::newRow("folder") << "." << "%1: is a folder, not a recording file";
}

// peaks, find-time and marks say alike why a path is no recording file to
// read, before they look at anything else (marks not even at its database).
void TestCli::recordingReadersRefuseWhatIsNoFile()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    // "." stands for the test's folder itself.
    const QString path = name == "." ? dir.path() : dir.filePath(name);
    // marks is given a database that does not exist, so the expected message only comes if the
    // path is checked before the database.
    const QList<QStringList> readers = {
        {"peaks", path, "--squares", "2"},
        {"find-time", path, "11/12/2026 10:15:00"},
        {"marks", path, "--db", dir.filePath("manca.mdb")},
    };
    for (const QStringList &args : readers) {
        const Run run = runCli(args);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err, "zelvane-cli: " + reason.arg(path) + "\n");
        QCOMPARE(run.code, 1);
    }
}

QTEST_GUILESS_MAIN(TestCli)
// A line that cannot be written to stdout (a full disk, here /dev/full) is
// a failure with its reason, not an answer of nothing.
void TestCli::outputThatCannotBeWrittenFails_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::newRow("help") << QStringList{"--help"} << 1;
    QTest::newRow("version") << QStringList{"--version"} << 1;
    QTest::newRow("command help") << QStringList{"peaks", "--help"} << 1;
    QTest::newRow("info") << QStringList{"info", "r.txt"} << 1;
    QTest::newRow("peaks") << QStringList{"peaks", "r.txt", "--squares", "0"} << 1;
    // 12.8 s of recording makes 2 data records, so the finished file is 3 records with its header,
    // as checked below.
    QTest::newRow("record") << QStringList{"record", "--seconds", "12.8", "--out", "nuova.txt"} << 1;
}

void TestCli::outputThatCannotBeWrittenFails()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("r.txt"), recording({false, true})));
    // The last setup value sends standard output to /dev/full, where each write fails, while
    // stderr still works.
    const test::CliRun run = test::runTool(
        args, {dir.path(), 20000, {}, {{QStringLiteral("ZELVANE_TEST_CLOCK_SPEED"), QString::number(kClockSpeed)}},
               QStringLiteral("/dev/full")});
    QCOMPARE(run.code, code);
    QVERIFY2(run.err.startsWith("zelvane-cli: cannot write to standard output: "), qPrintable(run.err));
    QVERIFY2(isOneLine(run.err), qPrintable(run.err));
    if (args.first() == "record") {
        // The recording itself is whole; only its printed path was lost.
        const QStringList made = QDir(dir.path()).entryList({"nuova_*.txt"}, QDir::Files);
        QCOMPARE(made.size(), 1);
        QCOMPARE(QFileInfo(dir.filePath(made.first())).size(), qint64(3 * kRecordSize));
    }
}

// "-h" and "--help" after an option that takes a value are that value.
void TestCli::helpIsNeverAnOptionsValue()
{
    for (const QString &help : {QStringLiteral("-h"), QStringLiteral("--help")}) {
        QTemporaryDir dir;
        // 5.13 s is 513 readings, enough for (513 − 1) / 512 = 1 data record, hence 2 records with
        // the header.
        const Run run = runCli({"record", "--comment", help, "--seconds", "5.13", "--out", "x.txt"}, dir.path());
        QCOMPARE(run.err, QString());
        QCOMPARE(run.code, 0);
        const QByteArray file = readAll(run.out.trimmed());
        QCOMPARE(file.size(), 2 * kRecordSize);
        // The help flag was taken as the comment's value and stored as the comment field.
        QCOMPARE(file.left(kFieldSize), padded(help.toLatin1()));
    }
}

// A recording of three data records (stamped 10:15:35, :40 and :45) and
// its ledger as literal lines.
void TestCli::checkTellsWhatWasLost_data()
{
    QTest::addColumn<QByteArray>("ledger"); // empty: none
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::addColumn<int>("code");
    // The start event gives the rate, the recording and the time reading began; the record events
    // after it state how many lines were skipped before each record.
    const QByteArray start = R"({"event":"start","identity":"id:pianta-7","rate":100,"recording":"r.txt","t":"2026-12-11T09:15:29.880Z","version":"5.6.0"})" "\n";
    const QByteArray records =
        R"({"event":"record","record":2,"skipped":3,"t":"2026-12-11T09:15:35.001Z"})" "\n"
        R"({"event":"jump","lost":100,"record":3,"t":"2026-12-11T09:15:36.500Z"})" "\n"
        R"({"event":"rate","drift_ppm":5100,"lines_per_s":100.51,"t":"2026-12-11T09:15:38.000Z"})" "\n"
        R"({"event":"record","record":3,"skipped":0,"t":"2026-12-11T09:15:40.002Z"})" "\n"
        R"({"event":"stall","ms":3000,"t":"2026-12-11T09:15:41.000Z"})" "\n"
        R"({"event":"silence","ms":10000,"t":"2026-12-11T09:15:41.500Z"})" "\n"
        R"({"event":"port_lost","t":"2026-12-11T09:15:42.000Z","why":"si è\tscollegato."})" "\n"
        R"({"event":"port_back","t":"2026-12-11T09:15:43.500Z"})" "\n"
        R"({"event":"pause","t":"2026-12-11T09:15:44.000Z"})" "\n"
        R"({"event":"resume","t":"2026-12-11T09:15:44.500Z"})" "\n"
        R"({"event":"rate","drift_ppm":4900,"lines_per_s":100.49,"t":"2026-12-11T09:15:44.600Z"})" "\n"
        R"({"event":"record","record":4,"skipped":1,"t":"2026-12-11T09:15:45.003Z"})" "\n";
    // Totals that come from the recording itself: three data records of 512 readings each.
    const QString totals = "readings: 1536\nrecords: 3\n";
    // For this row: skipped lines are 3 + 0 + 1 = 4, lost readings 100 from the one jump, and
    // drift 5000 from windows at 5100 and 4900. last is the final record event rather than the end
    // event, only records with skipped lines get a line, and the tab in the port_lost reason comes
    // out as a space. This row expects exit code 5; the others expect 0.
    QTest::newRow("losses")
        << start + records + R"({"event":"end","records":4,"t":"2026-12-11T09:15:46.000Z"})" "\n"
        << "ledger: whole\n" + totals
               + "lost_readings: 100\nunknown_jumps: 0\nskipped_lines: 4\nflagged_values: 0\npauses: 1\nstalls: 1\nport_losses: 1\n"
                 "reconnects: 1\ndrift_ppm: 5000\nfirst: 2026-12-11T09:15:29.880Z\nlast: 2026-12-11T09:15:45.003Z\n"
                 "2026-12-11T09:15:35.001Z\tskipped\t2\tlines=3\n"
                 "2026-12-11T09:15:36.500Z\tjump\t3\tlost=100\n"
                 "2026-12-11T09:15:41.000Z\tstall\t\tms=3000\n"
                 "2026-12-11T09:15:41.500Z\tsilence\t\tms=10000\n"
                 "2026-12-11T09:15:42.000Z\tport_lost\t\tsi è scollegato.\n"
                 "2026-12-11T09:15:43.500Z\tport_back\t\t\n"
                 "2026-12-11T09:15:44.000Z\tpause\t\t\n"
                 "2026-12-11T09:15:44.500Z\tresume\t\t\n"
                 "2026-12-11T09:15:45.003Z\tskipped\t4\tlines=1\n"
        << QString() << 5;
    const QByteArray clean = start
                             + R"({"event":"record","record":2,"skipped":0,"t":"2026-12-11T09:15:35.001Z"})" "\n"
                               R"({"event":"record","record":3,"skipped":0,"t":"2026-12-11T09:15:40.002Z"})" "\n";
    // With no rate event the drift figure is left empty.
    const QString cleanTotals = "lost_readings: 0\nunknown_jumps: 0\nskipped_lines: 0\nflagged_values: 0\npauses: 0\nstalls: 0\n"
                                "port_losses: 0\nreconnects: 0\ndrift_ppm: \nfirst: 2026-12-11T09:15:29.880Z\n"
                                "last: 2026-12-11T09:15:40.002Z\n";
    QTest::newRow("nothing lost") << clean << "ledger: whole\n" + totals + cleanTotals << QString() << 0;
    // One window disturbed by a fault (25670 ppm) leaves the figure where
    // the others are: the median, 5010, not the mean, 11893.
    QString driftTotals = cleanTotals;
    driftTotals.replace("drift_ppm: \n", "drift_ppm: 5010\n");
    QTest::newRow("drift past a disturbed window")
        << clean + R"({"drift_ppm":5000,"event":"rate","lines_per_s":100.5,"t":"2026-12-11T09:15:41.000Z"})" "\n"
                   R"({"drift_ppm":25670,"event":"rate","lines_per_s":102.567,"t":"2026-12-11T09:15:42.000Z"})" "\n"
                   R"({"drift_ppm":5010,"event":"rate","lines_per_s":100.501,"t":"2026-12-11T09:15:43.000Z"})" "\n"
        << "ledger: whole\n" + totals + driftTotals << QString() << 0;
    // Kept, and flagged: by the session, or by the rule when it did not say.
    QString flaggedTotals = cleanTotals;
    flaggedTotals.replace("flagged_values: 0", "flagged_values: 2");
    // The first event's T is flagged by the session while its H stays unflagged; the second names
    // no flags, and only its L is counted, so there are two values in all.
    QTest::newRow("values out of range")
        << clean + R"({"event":"env","flagged":["T"],"t":"2026-12-11T09:15:41.000Z","values":{"H":55,"T":-99}})" "\n"
                   R"({"event":"env","t":"2026-12-11T09:15:42.000Z","values":{"L":250000,"T":70}})" "\n"
        << "ledger: whole\n" + totals + flaggedTotals
               + "2026-12-11T09:15:41.000Z\tflagged\t\tT=-99\n2026-12-11T09:15:42.000Z\tflagged\t\tL=250000\n"
        << QString() << 0;
    // A power cut in the middle of a line: read up to it, and said.
    QTest::newRow("cut short") << clean + R"({"event":"record","rec)"
                               << "ledger: damaged at line 4\n" + totals + cleanTotals
                                      + "2026-12-11T09:15:40.002Z\tledger_ends\t\tdamaged at line 4\n"
                               << "zelvane-cli: check: the ledger of %1 is damaged or cut short at line 4; read up to there\n"
                               << 0;
    // Without a ledger, first and last come from the records' own stamps, written without a zone
    // suffix.
    QTest::newRow("no ledger")
        << QByteArray() << "ledger: none\n" + totals
               + "lost_readings: 0\nunknown_jumps: 0\nskipped_lines: 0\nflagged_values: 0\npauses: 0\nstalls: 0\nport_losses: 0\n"
                 "reconnects: 0\ndrift_ppm: \nfirst: 2026-12-11T10:15:35\nlast: 2026-12-11T10:15:45\n"
        << "zelvane-cli: check: %1 has no ledger; checked from its record stamps alone\n" << 0;
}

void TestCli::checkTellsWhatWasLost()
{
    QFETCH(QByteArray, ledger);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(int, code);
    QTemporaryDir dir;
    const QString path = dir.filePath("r.txt");
    QVERIFY(writeFile(path, recording({false, false, false})));
    // The ledger sits beside the recording as r.ledger.
    if (!ledger.isEmpty())
        QVERIFY(writeFile(dir.filePath("r.ledger"), ledger));
    const Run run = runCli({"check", path});
    // Expected messages that contain %1 get the recording's path.
    QCOMPARE(run.err, err.contains("%1") ? err.arg(path) : err);
    QCOMPARE(run.out, out);
    QCOMPARE(run.code, code);
}

#include "tst_cli.moc"
