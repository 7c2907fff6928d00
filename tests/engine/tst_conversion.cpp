#include "fakes/ScriptedPrompts.h"
#include "fakes/WavBytes.h"
#include "engine/Conversion.h"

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
    return char(30 + (i * 7 + record * 13 + channel * 101) % 200);
}

// A recording written out byte by byte: a header record of spaces and zero
// bytes, then `records` data records.
QByteArray recordingBytes(int records)
{
    QByteArray header = QByteArray(1026, ' ') + QByteArray(1026, '\0');
    QByteArray out = header;
    for (int r = 2; r < records + 2; ++r) {
        QByteArray rec;
        for (int channel = 0; channel < 2; ++channel) { // marea, then increspatura
            for (int i = 0; i < 512; ++i)
                rec += reading(r, channel, i);
            rec += '-';
        }
        rec += QByteArray(513, '\0');
        rec += QByteArray("011/12/2026-10:15:35").leftJustified(513, ' ');
        out += rec;
    }
    return out;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

quint32 u32At(const QByteArray &b, int at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
           | quint32(quint8(b[at + 3])) << 24;
}

// The header bytes of a converted file holding n samples.
QByteArray expectedHeader(quint32 n)
{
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
    void missingRecordingWritesNothing();
    void engineReportsCompletion();
};

void TestConversion::outputNames_data()
{
    QTest::addColumn<QString>("recording");
    QTest::addColumn<QString>("increspature");
    QTest::addColumn<QString>("marea");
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
    QTest::newRow("header only") << 0 << 0 << 44;
    QTest::newRow("three records") << 3 << 0 << 1580;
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
    QVERIFY2(CreateRIFF(paths.increspature, paths.marea, recording, conversionFormat(), &error), qPrintable(error));

    const QByteArray inc = readAll(dir.filePath("prova_Increspatura.wav"));
    const QByteArray mar = readAll(dir.filePath("prova_Marea.wav"));
    const quint32 samples = quint32(fileSize - 44);
    for (const QByteArray *file : {&inc, &mar}) {
        QCOMPARE(file->size(), fileSize);
        QCOMPARE(file->left(44), expectedHeader(samples));
        QCOMPARE(u32At(*file, 4), 36 + samples);
        QCOMPARE(u32At(*file, 40), samples);
    }
    // Data byte j is sample j mod 512 + 1 of data record j div 512 + 2.
    for (int j = 0; j < int(samples); ++j) {
        QCOMPARE(inc[44 + j], reading(j / 512 + 2, 1, j % 512));
        QCOMPARE(mar[44 + j], reading(j / 512 + 2, 0, j % 512));
    }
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
    QVERIFY(!CreateRIFF(paths.increspature, paths.marea, recording, conversionFormat(), &error));
    QVERIFY2(error.contains("prova_Marea.wav"), qPrintable(error));
    QCOMPARE(readAll(dir.filePath("prova_Increspatura.wav")), QByteArray("an older conversion"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).size(), 3);
}

void TestConversion::missingRecordingWritesNothing()
{
    QTemporaryDir dir;
    const ConversionPaths paths = wavPathsFor(dir.filePath("assente.txt"));
    QString error;
    QVERIFY(!CreateRIFF(paths.increspature, paths.marea, dir.filePath("assente.txt"), conversionFormat(), &error));
    QVERIFY(error.contains("assente.txt"));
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
    QVERIFY(engine.start(recording));
    QVERIFY(engine.isRunning());
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(progress.last().at(0).toLongLong(), 300);
    QCOMPARE(progress.last().at(1).toLongLong(), 300);
    QCOMPARE(prompts.shown, QStringList{"Registrazione file wav completa: output wav files => \n"
                                        + dir.filePath("prova_Increspatura.wav") + "\n"
                                        + dir.filePath("prova_Marea.wav")});
    QCOMPARE(QFileInfo(dir.filePath("prova_Marea.wav")).size(), 44 + 300 * 512);

    // A folder in place of the recording: a plain reason, nothing written.
    prompts.shown.clear();
    QVERIFY(!engine.start(dir.path()));
    QCOMPARE(prompts.shown.size(), 1);
    QVERIFY(!engine.isRunning());
}

QTEST_GUILESS_MAIN(TestConversion)
#include "tst_conversion.moc"
