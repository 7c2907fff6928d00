/*
 * Checks how a recording becomes a pair of sound files, one per channel, each a 44-byte header
 * followed by one byte per reading copied from the whole data records. The recordings are written
 * here byte by byte, with a value that differs by record, channel and position, so each output
 * byte can be traced back to its source. Most tests call convertToWavPair directly, some through a
 * FailingFileIO told which kind of file operation to fail, at which call and with which errno;
 * others drive ConversionEngine, whose messages land in ScriptedPrompts. Each test runs in its own
 * temporary folder and ends by checking what the folder holds, so a stray temporary file fails it.
 */
#include "fakes/FailingFileIO.h"
#include "fakes/ScriptedPrompts.h"
#include "fakes/WavBytes.h"
#include "engine/export/Conversion.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace zelvane;
using namespace zelvane::test;

namespace {

// Reading r of channel c in data record `record` (2, 3, ...): a pattern
// that differs per record, channel and position and avoids the five codes
// the recorder never stores.
char reading(int record, int channel, int i)
{
    // The modulo keeps every value in 30..229 while the sum moves with all three arguments; record
    // 2, channel 0, position 0 gives 30 + 26 = 56, and the same reading on channel 1 gives 30 +
    // 127 = 157.
    return char(30 + (i * 7 + record * 13 + channel * 101) % 200);
}

// A recording written out byte by byte: a header record of spaces and zero
// bytes, then `records` data records.
QByteArray recordingBytes(int records)
{
    // The header is 2052 bytes like any data record, so data record n starts at byte (n - 1) x
    // 2052.
    QByteArray header = QByteArray(1026, ' ') + QByteArray(1026, '\0');
    QByteArray out = header;
    // Records are numbered from 2 because the header counts as record 1, and reading() is called
    // with that same number.
    for (int r = 2; r < records + 2; ++r) {
        QByteArray rec;
        for (int channel = 0; channel < 2; ++channel) { // marea, then increspatura
            for (int i = 0; i < 512; ++i)
                rec += reading(r, channel, i);
            // Each channel field is 512 readings and a '-', 513 bytes; marea is written first, so
            // channel 0 is marea and channel 1 increspatura.
            rec += '-';
        }
        // The third field stays zero bytes and the fourth is the stamp padded with spaces,
        // bringing the record to 4 x 513 = 2052 bytes; every record carries the same stamp.
        rec += QByteArray(513, '\0');
        rec += QByteArray("011/12/2026-10:15:35").leftJustified(513, ' ');
        out += rec;
    }
    return out;
}

QByteArray readAll(const QString &path)
{
    // A missing or unreadable file reads as empty, so the size comparisons that follow fail
    // instead of the test stopping here.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Little-endian: the byte at `at` is the lowest; for three records 36 + 1536 = 1572 is stored as
// 0x24 0x06 0x00 0x00.
quint32 u32At(const QByteArray &b, int at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
           | quint32(quint8(b[at + 3])) << 24;
}

// The header bytes of a converted file holding n samples.
QByteArray expectedHeader(quint32 n)
{
    // 4 + 4 + 28 + 4 + 4 = 44 bytes: the tag, the size 36 + n (the file size less its first 8
    // bytes), a fixed stretch compared byte for byte, the data tag and n.
    return "RIFF" + le32(36 + n) + QByteArray::fromHex("57415645666d74201000000001000100401f0000401f000001000800")
           + "data" + le32(n);
}

} // namespace

class TestConversion : public QObject
{
    Q_OBJECT

private slots:
    void outputNames_data();
    void outputNames();
    void convertsEveryRecord_data();
    void convertsEveryRecord();
    void failureLeavesExistingFilesAlone();
    void olderPairReplacedWholeOrNotAtAll_data();
    void olderPairReplacedWholeOrNotAtAll();
    void refusedWhileTheRecordingIsWritten();
    void missingRecordingWritesNothing();
    void engineReportsCompletion();
};

void TestConversion::outputNames_data()
{
    QTest::addColumn<QString>("recording");
    QTest::addColumn<QString>("increspature");
    QTest::addColumn<QString>("marea");
    // In both the lower- and the upper-case row the .txt is removed and the base name keeps its
    // case before the suffix is added.
    QTest::newRow("prova.txt") << "/dati/prova.txt" << "/dati/prova_Increspatura.wav" << "/dati/prova_Marea.wav";
    QTest::newRow("upper case") << "/dati/PROVA.TXT" << "/dati/PROVA_Increspatura.wav" << "/dati/PROVA_Marea.wav";
    // No ".txt": the whole name stays, never a cut into the folder's name.
    QTest::newRow("no extension") << "/dati/reg" << "/dati/reg_Increspatura.wav" << "/dati/reg_Marea.wav";
}

void TestConversion::outputNames()
{
    QFETCH(QString, recording);
    const ConversionPaths paths = wavPathsFor(recording);
    QTEST(paths.increspature, "increspature");
    QTEST(paths.marea, "marea");
}

void TestConversion::convertsEveryRecord_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("extraBytes");
    QTest::addColumn<int>("fileSize");
    // With no data record each file is the bare 44-byte header, both size fields counting zero
    // samples.
    QTest::newRow("header only") << 0 << 0 << 44;
    // Three records give 3 x 512 = 1536 readings per channel, 44 + 1536 = 1580 bytes per file.
    QTest::newRow("three records") << 3 << 0 << 1580;
    // Two whole records and 100 stray bytes: only the whole records are converted, 44 + 2 x 512
    // bytes per file.
    QTest::newRow("partial record at the end") << 2 << 100 << 44 + 1024;
}

void TestConversion::convertsEveryRecord()
{
    QFETCH(int, records);
    QFETCH(int, extraBytes);
    QFETCH(int, fileSize);
    QTemporaryDir dir;
    const QString recording = dir.filePath("prova.txt");
    QVERIFY(writeFile(recording, recordingBytes(records) + QByteArray(extraBytes, 'z')));
    const ConversionPaths paths = wavPathsFor(recording);
    QString error;
    QVERIFY2(convertToWavPair(paths.increspature, paths.marea, recording, conversionFormat(), &error), qPrintable(error));

    const QByteArray inc = readAll(dir.filePath("prova_Increspatura.wav"));
    const QByteArray mar = readAll(dir.filePath("prova_Marea.wav"));
    // The file size less the 44-byte header is the count of readings per channel.
    const quint32 samples = quint32(fileSize - 44);
    for (const QByteArray *file : {&inc, &mar}) {
        QCOMPARE(file->size(), fileSize);
        QCOMPARE(file->left(44), expectedHeader(samples));
        // Offsets 4 and 40 are read again as numbers, so a wrong count shows as a value rather
        // than as a byte mismatch inside the header.
        QCOMPARE(u32At(*file, 4), 36 + samples);
        QCOMPARE(u32At(*file, 40), samples);
    }
    // Data byte j is sample j mod 512 + 1 of data record j div 512 + 2.
    for (int j = 0; j < int(samples); ++j) {
        // For j = 600: record 600 / 512 + 2 = 3, position 600 % 512 = 88; increspatura is channel
        // 1 and marea channel 0, as recordingBytes writes them.
        QCOMPARE(inc[44 + j], reading(j / 512 + 2, 1, j % 512));
        QCOMPARE(mar[44 + j], reading(j / 512 + 2, 0, j % 512));
    }
    // The recording and the two outputs; any temporary file left behind would make it four.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 3); // no temporary files left
}

void TestConversion::failureLeavesExistingFilesAlone()
{
    QTemporaryDir dir;
    const QString recording = dir.filePath("prova.txt");
    QVERIFY(writeFile(recording, recordingBytes(3)));
    QVERIFY(writeFile(dir.filePath("prova_Increspatura.wav"), "an older conversion"));
    // The marea file cannot be written: a folder stands in its place.
    QVERIFY(QDir(dir.path()).mkdir("prova_Marea.wav"));
    const ConversionPaths paths = wavPathsFor(recording);
    QString error;
    QVERIFY(!convertToWavPair(paths.increspature, paths.marea, recording, conversionFormat(), &error));
    // The reason names the file that could not be written.
    QVERIFY2(error.contains("prova_Marea.wav"), qPrintable(error));
    // The increspatura channel had nothing in its way, yet its older file is not replaced when the
    // marea file fails.
    QCOMPARE(readAll(dir.filePath("prova_Increspatura.wav")), QByteArray("an older conversion"));
    // prova.txt, the older increspatura file and the folder: nothing else was created beside them.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).size(), 3);
}

void TestConversion::olderPairReplacedWholeOrNotAtAll_data()
{
    QTest::addColumn<QString>("failOn");
    QTest::addColumn<int>("failAt");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("message"); // %1 increspature, %2 marea; empty: success
    const QString write = QStringLiteral("Impossibile scrivere il file ");
    QTest::newRow("no failure") << "" << 0 << 0 << "";
    // failAt picks which call of the kind named in failOn fails, and the errno column what it
    // reports; by the row names, writes 1 and 2 are the two headers, 3 and 4 the two sample blocks
    // and 8 the second file's data size.
    QTest::newRow("first file") << "create" << 1 << ENOSPC << "Impossibile creare il file %1: disco pieno";
    QTest::newRow("second file") << "create" << 2 << EACCES << "Impossibile creare il file %2: permesso negato";
    QTest::newRow("first header") << "write" << 1 << ENOSPC << write + "%1: disco pieno";
    QTest::newRow("second header") << "write" << 2 << ENOSPC << write + "%2: disco pieno";
    QTest::newRow("first samples, size limit")
        << "write" << 3 << EFBIG << write + "%1: file troppo grande (limite di dimensione dei file)";
    QTest::newRow("second samples") << "write" << 4 << ENOSPC << write + "%2: disco pieno";
    QTest::newRow("second data size") << "write" << 8 << EIO
                                      << write + "%2: errore del dispositivo (forse è stato rimosso)";
    QTest::newRow("second sync") << "sync" << 2 << EIO << write + "%2: errore del dispositivo (forse è stato rimosso)";
    QTest::newRow("second rename") << "rename" << 2 << EXDEV
                                   << "Impossibile creare il file %2: il file si trova su un altro disco o file system";
    QTest::newRow("folder sync") << "syncfolder" << 1 << EROFS << write + "%1: file system di sola lettura";
}

// A conversion over an older pair: any failure names its cause and leaves
// the older pair as it was, with no hidden file beside it; success replaces
// both files.
void TestConversion::olderPairReplacedWholeOrNotAtAll()
{
    QFETCH(QString, failOn);
    QFETCH(int, failAt);
    QFETCH(int, error);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString recording = dir.filePath("prova.txt");
    QVERIFY(writeFile(recording, recordingBytes(3)));
    const ConversionPaths paths = wavPathsFor(recording);
    QVERIFY(writeFile(paths.increspature, "older increspatura"));
    QVERIFY(writeFile(paths.marea, "older marea"));
    FailingFileIO io;
    io.failOn = failOn;
    io.failAt = failAt;
    io.failErrno = error;
    io.partialWrite = true;
    QString reason;
    // Only this call passes a file layer of its own; the other calls use the default one.
    const bool ok = convertToWavPair(paths.increspature, paths.marea, recording, conversionFormat(), &reason, io);
    // The placeholders are filled with the real paths; on success the expected reason is empty,
    // and so must the returned one be.
    QCOMPARE(reason, QString(message).replace("%1", paths.increspature).replace("%2", paths.marea));
    QCOMPARE(ok, message.isEmpty());
    const QByteArray inc = readAll(paths.increspature);
    const QByteArray mar = readAll(paths.marea);
    if (ok) {
        // 1536 = 3 records x 512 readings.
        QCOMPARE(inc.left(44), expectedHeader(1536));
        QCOMPARE(mar.size(), 1580);
    } else {
        QCOMPARE(inc, QByteArray("older increspatura"));
        QCOMPARE(mar, QByteArray("older marea"));
    }
    // Hidden entries are listed too, so a dot-named temporary file left beside the pair would also
    // be counted.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

// While a recording is written (its file held by the writer, as the
// recorder holds it) its pair is not converted; once it ends, it is.
void TestConversion::refusedWhileTheRecordingIsWritten()
{
    QTemporaryDir dir;
    const QString recording = dir.filePath("prova.txt");
    int err = 0;
    // Create::New makes the file and the writer keeps it open until writer.reset(); while it is
    // open both the direct call and the engine must refuse.
    std::unique_ptr<OutputFile> writer = FileIO::system().create(recording, FileIO::Create::New, &err);
    QVERIFY(writer);
    const QByteArray bytes = recordingBytes(2);
    // Header and two data records, written at offset 0 through the same writer that holds the
    // file.
    QVERIFY(writer->writeAt(0, bytes.constData(), bytes.size()));
    const QString refusal = "Impossibile convertire il file " + recording
                            + ": la registrazione è ancora in corso. Convertirla dopo averla fermata.";

    const ConversionPaths paths = wavPathsFor(recording);
    QString error;
    QVERIFY(!convertToWavPair(paths.increspature, paths.marea, recording, conversionFormat(), &error));
    QCOMPARE(error, refusal);
    ScriptedPrompts prompts;
    ConversionEngine engine(prompts);
    // The engine does not start; it shows the same refusal once through the prompts.
    QVERIFY(!engine.start(recording));
    QCOMPARE(prompts.shown, QStringList{refusal});
    // Only the recording is there, not even a hidden temporary file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"prova.txt"});

    // Closing the writer lifts the refusal: the same paths now convert to 44 + 2 x 512 bytes.
    writer.reset();
    QVERIFY2(convertToWavPair(paths.increspature, paths.marea, recording, conversionFormat(), &error), qPrintable(error));
    QCOMPARE(QFileInfo(paths.marea).size(), 44 + 2 * 512);
}

void TestConversion::missingRecordingWritesNothing()
{
    QTemporaryDir dir;
    const ConversionPaths paths = wavPathsFor(dir.filePath("assente.txt"));
    QString error;
    QVERIFY(!convertToWavPair(paths.increspature, paths.marea, dir.filePath("assente.txt"), conversionFormat(), &error));
    QVERIFY(error.contains("assente.txt"));
    // No output and no temporary file is created for a recording that does not exist.
    QVERIFY(QDir(dir.path()).isEmpty());
}

void TestConversion::engineReportsCompletion()
{
    QTemporaryDir dir;
    const QString recording = dir.filePath("prova.txt");
    QVERIFY(writeFile(recording, recordingBytes(300)));
    ScriptedPrompts prompts;
    ConversionEngine engine(prompts);
    QSignalSpy finished(&engine, &ConversionEngine::finished);
    QSignalSpy progress(&engine, &ConversionEngine::progress);
    // start returns with the job still running, so the test waits on finished for up to 10 s.
    QVERIFY(engine.start(recording));
    QVERIFY(engine.isRunning());
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.first().first().toBool(), true);
    // Both arguments of the last progress report are 300, the number of data records.
    QCOMPARE(progress.last().at(0).toLongLong(), 300);
    QCOMPARE(progress.last().at(1).toLongLong(), 300);
    QCOMPARE(prompts.shown, QStringList{"Registrazione file wav completa: output wav files => \n"
                                        + dir.filePath("prova_Increspatura.wav") + "\n"
                                        + dir.filePath("prova_Marea.wav")});
    // 44 + 300 x 512 = 153644 bytes.
    QCOMPARE(QFileInfo(dir.filePath("prova_Marea.wav")).size(), 44 + 300 * 512);

    // A folder in place of the recording: a plain reason, nothing written.
    prompts.shown.clear();
    // A folder passed as the recording is refused at start with one message, and nothing is left
    // running.
    QVERIFY(!engine.start(dir.path()));
    QCOMPARE(prompts.shown.size(), 1);
    QVERIFY(!engine.isRunning());
}

QTEST_GUILESS_MAIN(TestConversion)
#include "tst_conversion.moc"
