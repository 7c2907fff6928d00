#include "fakes/CliProcess.h"
#include "fakes/MarksFixtures.h"
#include "platform/FileIO.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QtEndian>

#include <csignal>
#include <sys/stat.h>

using namespace zelvane;
using namespace zelvane::test;

namespace {

// A recording of three data records with a note and a mark in a database.
struct WritesRig : MarksRig
{
    QString recording = path(QStringLiteral("prova.txt"));

    WritesRig()
    {
        writeBytes(recording, headerRecordBytes("11/12/2026 10:15:30:100:0:20", "commento")
                                  + dataRecordBytes(100, 128, "11/12/2026-10:15:35")
                                  + dataRecordBytes(101, 129, "11/12/2026-10:15:40")
                                  + dataRecordBytes(102, 130, "11/12/2026-10:15:45"));
        db->insertNote(QStringLiteral("prova.txt"), QStringLiteral("una nota"));
        db->insertMark(QStringLiteral("prova.txt"), 3);
        db->release();
    }
    QStringList hidden() const
    {
        return QDir(dir.path()).entryList(QDir::Hidden | QDir::Files).filter(QRegularExpression(QStringLiteral("^\\.")));
    }
};

// The command's arguments and the files it writes, in the rig's folder.
QStringList argsFor(const QString &command, const WritesRig &rig)
{
    if (command == QLatin1String("convert"))
        return {command, rig.recording};
    return {command, rig.recording, rig.path(QStringLiteral("note.txt")), QStringLiteral("--db"), rig.db->filePath()};
}

QStringList outputsOf(const QString &command, const WritesRig &rig)
{
    if (command == QLatin1String("convert"))
        return {rig.path(QStringLiteral("prova_Increspatura.wav")), rig.path(QStringLiteral("prova_Marea.wav"))};
    return {rig.path(QStringLiteral("note.txt"))};
}

} // namespace

class TestCliWrites : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Under a file-size limit, as on a full disk, the conversion and the
    // notes export exit non-zero naming the cause, and older outputs stay
    // as they were (the exports of readings: tst_research).
    void fileSizeLimitFailsAndKeepsOlderFiles_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("limit");
        QTest::newRow("convert") << "convert" << 1000;
        QTest::newRow("export-notes") << "export-notes" << 40;
    }
    void fileSizeLimitFailsAndKeepsOlderFiles()
    {
        QFETCH(QString, command);
        QFETCH(int, limit);
        if (QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
            QSKIP("prlimit is not installed");
        WritesRig rig;
        const QStringList outputs = outputsOf(command, rig);
        for (const QString &out : outputs)
            QVERIFY(writeBytes(out, "older"));
        CliSetup setup;
        setup.via = {QStringLiteral("prlimit"), QStringLiteral("--fsize=%1").arg(limit)};
        const CliRun run = runTool(argsFor(command, rig), setup);
        QCOMPARE(run.code, 1);
        QCOMPARE(run.out, QByteArray());
        QVERIFY2(run.err.contains(QStringLiteral(": file troppo grande (limite di dimensione dei file)")),
                 qPrintable(run.err));
        for (const QString &out : outputs)
            QCOMPARE(readBytes(out), QByteArray("older"));
        QCOMPARE(rig.hidden(), QStringList());
    }

    // A FIFO among the outputs is refused and stays a FIFO; hidden files
    // left by a run killed midway go with the next run for the same target.
    void fifoRefusedAndLeftoversRemoved_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("convert") << "convert";
        QTest::newRow("export-notes") << "export-notes";
    }
    void fifoRefusedAndLeftoversRemoved()
    {
        QFETCH(QString, command);
        WritesRig rig;
        const QString out = outputsOf(command, rig).last();
        QCOMPARE(::mkfifo(QFile::encodeName(out).constData(), 0600), 0);
        const CliRun refused = runTool(argsFor(command, rig));
        QCOMPARE(refused.code, 1);
        QCOMPARE(refused.err, QStringLiteral("zelvane-cli: Impossibile creare il file %1: è una pipe (FIFO), non un "
                                             "file\n")
                                  .arg(out));
        QVERIFY(QFileInfo(out).exists() && !QFileInfo(out).isFile());

        QVERIFY(QFile::remove(out));
        const QString leftover = QFileInfo(out).absolutePath() + "/." + QFileInfo(out).fileName() + ".123456";
        QVERIFY(writeBytes(leftover, QByteArray(20 * 1024 * 1024, 'x')));
        const CliRun run = runTool(argsFor(command, rig));
        QCOMPARE(run.err, QString());
        QCOMPARE(run.code, 0);
        QCOMPARE(rig.hidden(), QStringList());
    }

    // While `record` writes a recording (two real processes), its pair is
    // not converted and a second `record --replace` of it is refused. A stop
    // signal ends it as Stop does: files finished and its path printed.
    void recordingBeingWrittenIsLeftAlone_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
    }
    void recordingBeingWrittenIsLeftAlone()
    {
        QFETCH(int, signal);
        WritesRig rig;
        QProcess recorder;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("ZELVANE_TEST_CLOCK_SPEED"), QStringLiteral("50"));
        recorder.setProcessEnvironment(env);
        recorder.start(QStringLiteral(ZELVANE_CLI), {"record", "--seconds", "3600", "--out", rig.recording,
                                                     "--replace", "--wav", "--comment", "in corso"});
        // The recording has replaced the older one and two records are in.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(rig.recording).size() >= 3 * 2052
                                     && readBytes(rig.recording).left(8) == "in corso",
                                 20000);
        QVERIFY(isBeingWritten(rig.recording));

        const CliRun convert = runTool({QStringLiteral("convert"), rig.recording});
        QCOMPARE(convert.code, 1);
        QCOMPARE(convert.err, QStringLiteral("zelvane-cli: Impossibile convertire il file %1: la registrazione è "
                                             "ancora in corso. Convertirla dopo averla fermata.\n")
                                  .arg(rig.recording));
        const CliRun second = runTool({"record", "--seconds", "1", "--out", rig.recording, "--replace"});
        QCOMPARE(second.code, 1);
        QVERIFY2(second.err.contains(QStringLiteral("Impossibile creare il file %1: è in corso una registrazione o "
                                                    "una scrittura di questo file")
                                         .arg(rig.recording)),
                 qPrintable(second.err));

        ::kill(pid_t(recorder.processId()), signal);
        QVERIFY(recorder.waitForFinished(20000));
        QCOMPARE(recorder.exitStatus(), QProcess::NormalExit);
        QCOMPARE(QString::fromUtf8(recorder.readAllStandardError()), QString());
        QCOMPARE(recorder.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(recorder.readAllStandardOutput()), rig.recording + "\n");
        // Its own pair is whole: as many samples as the recording's data records hold.
        const qint64 samples = (QFileInfo(rig.recording).size() / 2052 - 1) * 512;
        QVERIFY(samples >= 2 * 512);
        for (const char *wav : {"prova_Increspatura.wav", "prova_Marea.wav"}) {
            const QByteArray bytes = readBytes(rig.path(QLatin1String(wav)));
            QCOMPARE(bytes.size(), 44 + samples);
            QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 40), quint32(samples));
        }

        const CliRun after = runTool({QStringLiteral("convert"), rig.recording});
        QCOMPARE(after.err, QString());
        QCOMPARE(after.code, 0);
    }
};

QTEST_GUILESS_MAIN(TestCliWrites)
#include "tst_writes.moc"
