/*
 * Runs the tool's `schedule` subcommand on a clock sped up 60 times from a fixed start date and
 * time, and checks what a run of timed recording cycles leaves behind. schedule() passes that
 * clock through runTool's environment, while prepare() sets the same variables on a QProcess the
 * test starts and signals itself. verifyCycle reads a finished cycle's recording and both WAV
 * files and checks that their sizes agree on one count of data records. Refusals must exit 2 with
 * one exact message and create no file, and each cycle is reported by "start" and "end" lines with
 * its number and path.
 */
#include "fakes/CliProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <csignal>

namespace {

// The tool with no display, and on a clock 60 times faster than the wall
// clock (a test-only setting of the tool), so a minute-long cycle takes a
// second. `start` fixes the date and time where that clock starts.
void prepare(QProcess &process, const QString &start)
{
    // Used only where the test needs the process id to send signals; the display variables go and
    // the two clock variables are set.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("ZELVANE_TEST_TIME_SCALE"), QStringLiteral("60"));
    env.insert(QStringLiteral("ZELVANE_TEST_START"), start);
    process.setProcessEnvironment(env);
}

struct Run
{
    int code = -1;
    QString out;
    QString err;
};

// The default start, 2026-12-11T23:59:30, is 30 s before midnight on the tool's clock; the 60 s
// timeout covers runs of several cycles.
Run schedule(const QStringList &args, const QString &start = QStringLiteral("2026-12-11T23:59:30"),
             const QStringList &via = {})
{
    zelvane::test::CliSetup setup;
    setup.timeoutMs = 60000;
    setup.via = via;
    setup.env = {{QStringLiteral("ZELVANE_TEST_TIME_SCALE"), QStringLiteral("60")},
                 {QStringLiteral("ZELVANE_TEST_START"), start}};
    const zelvane::test::CliRun run = zelvane::test::runTool(QStringList{QStringLiteral("schedule")} + args, setup);
    return {run.code, run.text(), run.err};
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // An unreadable file comes back empty, which then fails the size checks in verifyCycle.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

quint32 le32(const QByteArray &bytes, int offset)
{
    // Reads four little-endian bytes at any offset; the callers use the RIFF size at 4 and the
    // data size at 40 of a 44-byte WAV header.
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

// A cycle's three files: whole 2052-byte records, the scheduler's comment,
// and two WAV files holding 512 samples per data record with sizes that say so.
// Returns the number of data records.
int verifyCycle(const QString &folder, const QString &base, int cycle, const QString &day)
{
    const QString n = QString::number(cycle);
    const QByteArray txt = readAll(QDir(folder).filePath(base + "@" + n + ".txt"));
    // QVERIFY and QCOMPARE return from the enclosing function on failure, so they sit in
    // immediately called lambdas returning void; the failure is still recorded and the count is
    // still returned.
    [&] {
        QVERIFY(txt.size() >= 2052);
        QCOMPARE(txt.size() % 2052, 0);
        // "File creato da scheduler il " is 28 characters; with the 10-character date and a space
        // that makes the 39 compared.
        QCOMPARE(txt.left(39), QByteArray("File creato da scheduler il ") + day.toLatin1() + ' ');
    }();
    // The first 2052 bytes are the header record, so a file of 4 x 2052 bytes holds 3 data
    // records.
    const int records = txt.size() / 2052 - 1;
    for (const QString &channel : {QStringLiteral("_Increspatura@"), QStringLiteral("_Marea@")}) {
        const QByteArray wav = readAll(QDir(folder).filePath(base + channel + n + ".wav"));
        [&] {
            // One byte per sample: 3 records give 1536 data bytes, a 1580-byte file and a RIFF
            // size of 1572, the file size less 8.
            QCOMPARE(wav.size(), 44 + 512 * records);
            QCOMPARE(le32(wav, 4), quint32(36 + 512 * records));
            QCOMPARE(le32(wav, 40), quint32(512 * records));
        }();
    }
    return records;
}

} // namespace

class TestSchedule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("reason");
        const QString out = QStringLiteral("serra.txt");
        // Every row shares this argument shape and changes only the value under test; refusals()
        // moves the out name into a fresh folder.
        const auto with = [&](const QString &at, const QString &duration, const QString &every) {
            return QStringList{"--at", at, "--duration", duration, "--every", every, "--out", out};
        };
        QTest::newRow("start minute missing") << with("14:", "1:00", "24:00") << "Inserire ora e minuti inizio";
        QTest::newRow("start hour 24") << with("24:00", "1:00", "24:00") << "Le ore vanno da 0 a 23";
        QTest::newRow("start minute 60") << with("14:60", "1:00", "24:00") << "I minuti vanno da 0 a 59";
        // Messages are compared whole, so this one's trailing space is part of what must match.
        QTest::newRow("start 0:00") << with("0:00", "1:00", "24:00") << "Inserire ora e minuti maggiore di 0 ";
        QTest::newRow("duration hours missing") << with("14:30", ":30", "24:00")
                                                << "Inserire ora e minuti durata acquisizione";
        QTest::newRow("duration 24 hours") << with("14:30", "24:00", "24:00") << "Le ore vanno da 0 a 23";
        QTest::newRow("duration 61 minutes") << with("14:30", "0:61", "24:00") << "I minuti vanno da 0 a 59";
        QTest::newRow("duration 0:00") << with("14:30", "0:00", "24:00")
                                       << "Inserira una durata maggiore di 0 ore e minuti";
        QTest::newRow("interval minutes missing") << with("14:30", "1:00", "24:")
                                                  << "Inserire ora e minuti intervallo schdeulazione";
        QTest::newRow("interval 25 hours") << with("14:30", "1:00", "25:00")
                                           << "Le ore schedulazione vanno fino ad un massimo di 24 ore";
        QTest::newRow("interval under duration")
            << with("14:30", "1:00", "0:59")
            << "L'intervallo di schedulazione non può essere inferiore alla durata del ciclo!!";
        // Three digits in a field, or no colon at all, get the syntax message instead of a range
        // message.
        QTest::newRow("three digits") << with("14:30", "1:00", "0:100")
                                      << "schedule: --every needs hours:minutes with at most two digits each, not '0:100'";
        QTest::newRow("no colon") << with("1430", "1:00", "24:00")
                                  << "schedule: --at needs hours:minutes with at most two digits each, not '1430'";
        QTest::newRow("no interval") << QStringList{"--at", "14:30", "--duration", "1:00", "--out", out}
                                     << "schedule: --every H:MM is required";
        QTest::newRow("not a .txt") << QStringList{"--at", "14:30", "--duration", "1:00", "--every", "2:00", "--out",
                                                   "serra.dat"}
                                    << "schedule: --out must name a .txt file, not 'serra.dat'";
        QTest::newRow("no cycles") << with("14:30", "1:00", "24:00") + QStringList{"--cycles", "0"}
                                   << "schedule: --cycles needs a whole number above 0, not '0'";
        // The first seven arguments keep all but the out value; the new name is 41 'a's plus
        // ".txt", 45 characters.
        QTest::newRow("title of 45") << with("14:30", "1:00", "24:00").mid(0, 7) + QStringList{QString(41, 'a') + ".txt"}
                                     << "Attenzione nome del file troppo lungo, massimo 50 caratteri consentiti";
    }
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        // Names are relative to a folder of their own, which must stay empty.
        for (QString &a : args)
            if (a.endsWith(".txt") || a.endsWith(".dat"))
                a = dir.filePath(a);
        // The message quotes the full path it was given, so the expected text is rewritten to
        // match.
        reason.replace("'serra.dat'", "'" + dir.filePath("serra.dat") + "'");
        const Run run = schedule(args);
        QCOMPARE(run.code, 2);
        QCOMPARE(run.err, QStringLiteral("zelvane-cli: ") + reason + "\n");
        QVERIFY(run.out.isEmpty());
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }

    void twoCyclesOfAMinuteAcrossMidnight()
    {
        QTemporaryDir dir;
        const Run run = schedule({"--at", "23:59", "--duration", "0:01", "--every", "0:01", "--out",
                                  dir.filePath("serra.txt"), "--cycles", "2"});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.code, 0);
        // Files are named by the base name, the cycle's date, '@' and the cycle number; cycle 2
        // runs after midnight, so it carries 12-12-2026.
        const QString first = dir.filePath("serra_11-12-2026@1.txt");
        const QString second = dir.filePath("serra_12-12-2026@2.txt");
        QCOMPARE(run.out, QStringLiteral("start\t1\t%1\nend\t1\t%1\nstart\t2\t%2\nend\t2\t%2\n").arg(first, second));
        // Each cycle's recording, its WAV pair and its ledger.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 8);
        QVERIFY(QFileInfo::exists(dir.filePath("serra_11-12-2026@1.ledger")));
        QVERIFY(QFileInfo::exists(dir.filePath("serra_12-12-2026@2.ledger")));
        // About 6000 readings a cycle: 11 whole records unless the machine
        // fell behind the sped-up clock.
        for (int records : {verifyCycle(dir.path(), "serra_11-12-2026", 1, "11/12/2026"),
                            verifyCycle(dir.path(), "serra_12-12-2026", 2, "12/12/2026")})
            QVERIFY(records >= 1 && records <= 11);
    }

    // Each recorder runs the cycles into files of its own name.
    void twoRecordersCycleSideBySide()
    {
        QTemporaryDir dir;
        const Run run = schedule({"--at", "23:59", "--duration", "0:01", "--every", "0:01", "--out",
                                  dir.filePath("serra.txt"), "--cycles", "1", "--recorder", "Pianta A=simulated",
                                  "--recorder", "simulated", "--name", "B"});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.code, 0);
        // "Pianta A" appears as "Pianta-A" in the file name; the second recorder takes its name
        // from --name B.
        const QString a = dir.filePath("serra_Pianta-A_11-12-2026@1.txt");
        const QString b = dir.filePath("serra_B_11-12-2026@1.txt");
        QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
        // The two recorders' lines are sorted before comparing; "serra_B" sorts before
        // "serra_Pianta-A".
        lines.sort();
        QCOMPARE(lines, (QStringList{"end\t1\t" + b, "end\t1\t" + a, "start\t1\t" + b, "start\t1\t" + a}));
        QVERIFY(verifyCycle(dir.path(), "serra_Pianta-A_11-12-2026", 1, "11/12/2026") >= 1);
        QVERIFY(verifyCycle(dir.path(), "serra_B_11-12-2026", 1, "11/12/2026") >= 1);
        // Four files per recorder: the recording, its two WAV files and its ledger.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 8);
    }

    // A file-size limit (a full disk alike) ends the first cycle with its
    // whole records and the run with it, saying why: the next cycles could
    // only fail the same way.
    void aFailedWriteEndsTheRun()
    {
        QTemporaryDir dir;
        // The start is passed again only to reach the third parameter, the prlimit wrapper with a
        // 10000-byte limit.
        const Run run = schedule({"--at", "23:59", "--duration", "0:01", "--every", "0:01", "--out",
                                  dir.filePath("serra.txt"), "--cycles", "3"},
                                 QStringLiteral("2026-12-11T23:59:30"), {"prlimit", "--fsize=10000"});
        QCOMPARE(run.code, 1);
        const QString first = dir.filePath("serra_11-12-2026@1.txt");
        // Only cycle 1 is reported; cycles 2 and 3 never start.
        QCOMPARE(run.out, QStringLiteral("start\t1\t%1\nend\t1\t%1\n").arg(first));
        QVERIFY2(run.err.contains(first + ": file troppo grande (limite di dimensione dei file)"), qPrintable(run.err));
        // Header plus 3 data records is 4 x 2052 = 8208 bytes; a fourth data record would make
        // 10260, past 10000, so exactly 3 are kept.
        QCOMPARE(verifyCycle(dir.path(), "serra_11-12-2026", 1, "11/12/2026"), 3);
        // The recording, its pair and its ledger; nothing hidden left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4);
    }

    void stopSignalsFinishTheRunningCycle_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGTERM") << SIGTERM;
    }
    void stopSignalsFinishTheRunningCycle()
    {
        QFETCH(int, signal);
        QTemporaryDir dir;
        QProcess process;
        // The clock starts 10 s after an 08:00 start of a one-hour cycle repeated every two hours,
        // so the cycle is still running when the signal arrives.
        prepare(process, QStringLiteral("2026-12-11T08:00:10"));
        process.start(QStringLiteral(ZELVANE_CLI), {"schedule", "--at", "08:00", "--duration", "1:00", "--every",
                                                    "2:00", "--out", dir.filePath("serra.txt")});
        QVERIFY(process.waitForReadyRead(20000));
        const QString path = dir.filePath("serra_11-12-2026@1.txt");
        QCOMPARE(QString::fromUtf8(process.readLine()), QStringLiteral("start\t1\t%1\n").arg(path));
        // Ten clock seconds in: two records at least.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() >= 3 * 2052, 20000);
        ::kill(static_cast<pid_t>(process.processId()), signal);
        QVERIFY(process.waitForFinished(20000));
        // Either signal must end the cycle normally with exit 0 and an "end" line, not kill the
        // process.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(process.readAll()), QStringLiteral("end\t1\t%1\n").arg(path));
        // The records already written, two or more, must remain whole and match both WAV files.
        QVERIFY(verifyCycle(dir.path(), "serra_11-12-2026", 1, "11/12/2026") >= 2);
    }
};

QTEST_MAIN(TestSchedule)
#include "tst_schedule.moc"
