#include "acquisition/RecordingFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <algorithm>

using namespace zelvane;

namespace {

struct Run
{
    int code = -1; // -1 when it crashed or had to be killed
    QString out;
    QString err;
};

// The tool as a script runs it, with no display: nothing it inherits may
// point Qt at one or at the offscreen platform.
Run runCli(const QStringList &args, const QString &workDir = {}, int timeoutMs = 20000)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(env);
    if (!workDir.isEmpty())
        process.setWorkingDirectory(workDir);
    process.start(QStringLiteral(ZELVANE_CLI), args);
    Run run;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    if (process.exitStatus() == QProcess::NormalExit)
        run.code = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray bytesOf(const RecordingRecord &record)
{
    return QByteArray(record.bytes.data(), kRecordSize);
}

const QDateTime kCreated(QDate(2026, 12, 11), QTime(10, 15, 30));
// Leading spaces are padding to the reader; € and è are single bytes in the file.
const QString kComment = QStringLiteral("  Ficus € è");

// A header and one data record per flag; record k is completed 5 s after
// record k - 1, so first and last times differ.
QByteArray recording(const QList<bool> &marks)
{
    QByteArray bytes = bytesOf(makeHeaderRecord(kComment, headerInfoText(kCreated, QStringLiteral("100"), 0,
                                                                          QStringLiteral("20"))));
    for (int i = 0; i < marks.size(); ++i) {
        RecordingRecord record;
        record.fillField(fieldMarea, static_cast<char>(40 + i));
        record.fillField(fieldIncrespature, static_cast<char>(80 + i));
        record.setFieldText(fieldStamp, stampText(marks[i], kCreated.addSecs(5 * (i + 1))));
        bytes += bytesOf(record);
    }
    return bytes;
}

quint32 le32(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

bool isOneLine(const QString &text)
{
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
    void infoRefusesFile_data();
    void infoRefusesFile();
    void badArguments_data();
    void badArguments();
    void recordRefusesLongTitle();
    void recordWritesDatedRecordingAndWavPair();
    void recordWritesOverExistingFile();
};

void TestCli::helpAndVersion()
{
    const Run version = runCli({QStringLiteral("--version")});
    QCOMPARE(version.code, 0);
    QCOMPARE(version.out, QStringLiteral("zelvane-cli 5.6.0\n"));

    const Run help = runCli({QStringLiteral("--help")});
    QCOMPARE(help.code, 0);
    for (const QString &command : {QStringLiteral("info"), QStringLiteral("record")}) {
        const QRegularExpression line(QStringLiteral("^\\s+%1 .+$").arg(command),
                                      QRegularExpression::MultilineOption);
        QVERIFY2(line.match(help.out).hasMatch(), qPrintable(command));
    }
}

void TestCli::info_data()
{
    QTest::addColumn<QList<bool>>("marks");
    QTest::addColumn<QString>("expected");

    const QString head = QStringLiteral("comment: Ficus € è\n"
                                        "header: 11/12/2026 10:15:30:100:0:20\n"
                                        "created: 10:15:30\n");
    QTest::newRow("header only") << QList<bool>{}
                                 << head + QStringLiteral("records: 1\ndata_records: 0\nreadings: 0\n"
                                                          "marked: \nfirst_time: \nlast_time: \n");
    QTest::newRow("middle record marked")
        << QList<bool>{false, true, false}
        << head + QStringLiteral("records: 4\ndata_records: 3\nreadings: 1536\n"
                                 "marked: 3\nfirst_time: 10:15:35\nlast_time: 10:15:45\n");
    QTest::newRow("first and last marked")
        << QList<bool>{true, false, true}
        << head + QStringLiteral("records: 4\ndata_records: 3\nreadings: 1536\n"
                                 "marked: 2,4\nfirst_time: 10:15:35\nlast_time: 10:15:45\n");
}

void TestCli::info()
{
    QFETCH(QList<bool>, marks);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prova.txt"));
    QVERIFY(writeFile(path, recording(marks)));

    const Run run = runCli({QStringLiteral("info"), path});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.code, 0);
    QCOMPARE(run.out, expected);
}

void TestCli::infoRefusesFile_data()
{
    QTest::addColumn<int>("length"); // -1: no file at all
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing") << -1 << QStringLiteral("no such file");
    QTest::newRow("empty") << 0 << QStringLiteral("empty");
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
    }

    const Run run = runCli({QStringLiteral("info"), path});
    QVERIFY(run.code > 0);
    QCOMPARE(run.out, QString());
    QVERIFY2(isOneLine(run.err), qPrintable(run.err));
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
    for (const char *seconds : {"0", "-1", "abc", "nan", "inf", "1e400"})
        QTest::newRow(qPrintable(QStringLiteral("seconds %1").arg(QLatin1String(seconds))))
            << QStringList{rec, sec, QLatin1String(seconds), out, file};
}

void TestCli::badArguments()
{
    QFETCH(QStringList, args);
    QTemporaryDir dir;

    const Run run = runCli(args, dir.path(), 5000);
    QVERIFY(run.code > 0);
    QCOMPARE(run.out, QString());
    QVERIFY2(isOneLine(run.err), qPrintable(run.err));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

void TestCli::recordRefusesLongTitle()
{
    QTemporaryDir dir;
    const QString title = QString(41, u'a') + QStringLiteral(".txt"); // 45 characters

    const Run run = runCli({QStringLiteral("record"), QStringLiteral("--seconds"), QStringLiteral("1"),
                            QStringLiteral("--out"), title},
                           dir.path());
    QVERIFY(run.code > 0);
    QCOMPARE(run.out, QString());
    QVERIFY2(isOneLine(run.err), qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("Attenzione nome del file troppo lungo, massimo 50 caratteri consentiti")),
             qPrintable(run.err));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

void TestCli::recordWritesDatedRecordingAndWavPair()
{
    QTemporaryDir dir;
    const QDate before = QDate::currentDate();
    const Run run = runCli({QStringLiteral("record"), QStringLiteral("--seconds"), QStringLiteral("6"),
                            QStringLiteral("--out"), QStringLiteral("x.txt"), QStringLiteral("--wav"),
                            QStringLiteral("--comment"), QStringLiteral("prova è")},
                           dir.path());
    QVERIFY2(!run.err.contains(QStringLiteral("zelvane-cli:")), qPrintable(run.err));
    QCOMPARE(run.code, 0);
    const QString path = run.out.trimmed();
    QVERIFY2(datedNames(dir.path(), QStringLiteral("x"), before, QDate::currentDate()).contains(path),
             qPrintable(run.out));

    // 6 s at 100 readings a second fill one data record (5.12 s).
    const QByteArray file = readAll(path);
    QCOMPARE(file.size() % kRecordSize, 0);
    const int dataRecords = file.size() / kRecordSize - 1;
    QVERIFY2(dataRecords >= 1, qPrintable(QString::number(file.size())));

    RecordingRecord header;
    std::copy_n(file.constData(), kRecordSize, header.bytes.begin());
    const RecordingHeader decoded = decodeHeader(header);
    QCOMPARE(decoded.comment, QStringLiteral("prova è"));
    QVERIFY2(decoded.headerInfo.endsWith(QStringLiteral(":100:0:20")), qPrintable(decoded.headerInfo));

    // Each WAV holds its channel's bytes of the completed records, in order.
    const QString base = path.chopped(4);
    const struct { QString path; int field; } pair[] = {
        {base + QStringLiteral("_Increspatura.wav"), fieldIncrespature},
        {base + QStringLiteral("_Marea.wav"), fieldMarea},
    };
    for (const auto &[wavPath, field] : pair) {
        const QByteArray wav = readAll(wavPath);
        QCOMPARE(wav.size(), 44 + kSamplesPerRecord * dataRecords);
        QCOMPARE(wav.left(4), QByteArray("RIFF"));
        QCOMPARE(le32(wav, 4), quint32(wav.size() - 8));
        QCOMPARE(wav.mid(36, 4), QByteArray("data"));
        QCOMPARE(le32(wav, 40), quint32(wav.size() - 44));
        QByteArray samples;
        for (int r = 1; r <= dataRecords; ++r)
            samples += file.mid(r * kRecordSize + (field - 1) * kFieldSize, kSamplesPerRecord);
        QVERIFY2(wav.mid(44) == samples, qPrintable(wavPath));
    }
}

void TestCli::recordWritesOverExistingFile()
{
    QTemporaryDir dir;
    const QString title = QString(40, u'b') + QStringLiteral(".txt"); // 44 characters, the longest allowed
    const QString path = dir.filePath(title);
    QVERIFY(writeFile(path, recording({true, true, true})));

    // Half a second takes no record, so the old ones must all be gone.
    const Run run = runCli({QStringLiteral("record"), QStringLiteral("--seconds"), QStringLiteral("0.5"),
                            QStringLiteral("--out"), title},
                           dir.path());
    QCOMPARE(run.code, 0);
    QCOMPARE(run.out, path + u'\n');
    const QByteArray file = readAll(path);
    QCOMPARE(file.size(), kRecordSize);
    RecordingRecord header;
    std::copy_n(file.constData(), kRecordSize, header.bytes.begin());
    QCOMPARE(decodeHeader(header).comment, QString()); // the new, empty comment
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{title});
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
