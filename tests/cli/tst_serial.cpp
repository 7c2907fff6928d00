#include "core/RecordingFile.h"
#include "fakes/CliProcess.h"
#include "fakes/PtyPair.h"
#include "fakes/Ramp.h"
#include "fakes/RampDevice.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <time.h>

using namespace zelvane;
using namespace zelvane::test;

namespace {

// The tool recording from a device on a pseudo-terminal that streams a
// line every 10 ms until told to stop, junk now and then.
struct Recording
{
    QTemporaryDir dir;
    PtyPair pty;
    QProcess tool;
    QTimer device;
    int lines = 0;
    QByteArray sent;

    explicit Recording(const QStringList &extra)
    {
        QObject::connect(&device, &QTimer::timeout, [this] {
            pty.write(++lines % 10 == 0 ? QByteArray("overflow!\n") : QByteArray("512,730\n"));
            sent += pty.readSent();
        });
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QString::fromLatin1(name));
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral(ZELVANE_CLI),
                   QStringList{"record", "--out", dir.filePath("pianta.txt"), "--recorder", "serial:" + pty.path()}
                       + extra);
    }
    void stream() { device.start(10); }
    bool finish(int ms)
    {
        // The device keeps streaming while the tool runs.
        const bool done = QTest::qWaitFor([this] { return tool.state() == QProcess::NotRunning; }, ms);
        device.stop();
        sent += pty.readSent();
        return done && tool.exitStatus() == QProcess::NormalExit;
    }
    QString err() { return QString::fromUtf8(tool.readAllStandardError()); }
    QString out() { return QString::fromUtf8(tool.readAllStandardOutput()).trimmed(); }
};

// A board that streams "512,730" at 100 lines a second, answers "I?" with
// its id and keeps the id "I=<id>" gives it, as the firmware sketch does.
struct IdentifiedDevice
{
    PtyPair pty;
    std::atomic<bool> running{true};
    QByteArray id = "serra-3";
    std::thread feeder;

    IdentifiedDevice()
    {
        feeder = std::thread([this] {
            QByteArray heard;
            while (running) {
                heard += pty.readSent();
                for (qsizetype end; (end = heard.indexOf('\n')) >= 0; heard.remove(0, end + 1)) {
                    const QByteArray command = heard.left(end);
                    if (command.startsWith("I="))
                        id = command.mid(2);
                    if (command.startsWith("I"))
                        pty.write("I " + id + "\r\n");
                }
                pty.write("512,730\r\n");
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    ~IdentifiedDevice()
    {
        running = false;
        feeder.join();
    }
};

} // namespace

class TestCliSerial : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordsFromDevice()
    {
        Recording r({"--seconds", "0.6"});
        QVERIFY(r.pty.isValid());
        r.stream();
        QVERIFY(r.finish(10000));
        const QString err = r.err();
        QCOMPARE(r.tool.exitCode(), 0);
        QVERIFY2(err.contains(QRegularExpression(
                     QStringLiteral("^zelvane-cli: record: \\d+ lines from %1 did not follow the protocol and were "
                                    "skipped\\n$")
                         .arg(QRegularExpression::escape(r.pty.path())))),
                 qPrintable(err));
        // Under a second is no whole data record: the header alone.
        QCOMPARE(QFileInfo(r.out()).size(), qint64(kRecordSize));
        // The gains at the session start and the lamp for the recording.
        // The question of who the device is ("I?") may come between them.
        const QByteArray commands = QByteArray(r.sent).replace("I?\n", "");
        QVERIFY2(commands.startsWith("G 1 5\nG 2 5\nG 3 5\nG 4 5\nL 1\n"), r.sent.constData());
        QVERIFY2(commands.endsWith("L 0\n"), r.sent.constData());
    }

    void recordsTheRampWhole_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<bool>("numbered");
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<long long>("lost"); // lines lost 1.5 s after the device starts
        QTest::newRow("1000 lines/s, numbered") << 1000.0 << true << "2.1" << 0LL;
        QTest::newRow("250 lines/s") << 250.0 << false << "2.1" << 0LL;
        QTest::newRow("1000 lines/s, 5 lost") << 1000.0 << true << "2.1" << 5LL;
    }
    void recordsTheRampWhole()
    {
        QFETCH(double, rate);
        QFETCH(bool, numbered);
        QFETCH(QString, seconds);
        QFETCH(long long, lost);
        QTemporaryDir dir;
        RampDevice device(rate, numbered, std::llround(1.5 * rate), lost);
        QVERIFY(device.pty.isValid());
        const CliRun run = runTool({"record", "--seconds", seconds, "--rate", QString::number(rate), "--out",
                                    dir.filePath("rampa.txt"), "--recorder", "serial:" + device.pty.path()});
        device.stop();
        QCOMPARE(device.failedWrites.load(), 0LL);
        QCOMPARE(run.code, 0);
        if (lost == 0)
            QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        else
            QVERIFY2(run.err.contains(QRegularExpression(
                         QStringLiteral("^zelvane-cli: record: warning: the device's sequence numbers jumped 1 times, "
                                        "%1 readings missing; records \\d+\\n$")
                             .arg(lost))),
                     qPrintable(run.err));
        RampCheck ramp;
        QVERIFY(ramp.addRecording(run.text().trimmed()));
        // seconds x rate readings, the whole records of them in the file.
        QCOMPARE(ramp.readings, (qRound(seconds.toDouble() * rate) / 512) * 512LL);
        QVERIFY(ramp.readings > 0);
        QCOMPARE(ramp.duplicates, 0LL);
        QCOMPARE(ramp.jumps, lost > 0 ? 1LL : 0LL);
        QCOMPARE(ramp.missing, lost);
        QCOMPARE(ramp.strangers, 0LL);
    }

    // An unplugged device is told on stderr and tried again; the recording
    // goes on until it is stopped, and the exit status says readings are
    // missing.
    void hangUpIsToldAndTheRecordingGoesOn()
    {
        Recording r({"--seconds", "60"});
        r.stream();
        QTest::qWait(400);
        r.device.stop();
        r.pty.hangUp();
        QString err;
        QVERIFY(QTest::qWaitFor([&] { return (err += r.err()).contains("si è scollegato"); }, 5000));
        QCOMPARE(err, QStringLiteral("zelvane-cli: record: warning: Il registratore sulla porta %1 si è scollegato. "
                                     "Trying it again every second; the recording goes on.\n")
                          .arg(r.pty.path()));
        QTest::qWait(300);
        QCOMPARE(r.tool.state(), QProcess::Running);
        r.tool.terminate();
        QVERIFY(r.finish(10000));
        QCOMPARE(r.tool.exitCode(), 1);
        err += r.err();
        QVERIFY2(err.contains(QStringLiteral("zelvane-cli: record: the recorder on %1 stopped responding 1 times")
                                  .arg(r.pty.path())),
                 qPrintable(err));
        // What was written stays: the header, whole.
        QCOMPARE(QFileInfo(r.out()).size(), qint64(kRecordSize));
    }

    void hangUpDuringAScheduleIsTold()
    {
        // Cycles of ten minutes from 00:01 on a clock 60 times the wall
        // clock's (a test-only setting of the tool): the device goes during
        // the first.
        QTemporaryDir dir;
        PtyPair pty;
        QTimer device;
        // 2000 lines a second, so that whole records come soon: every line
        // is one reading, whatever the session's clock.
        QObject::connect(&device, &QTimer::timeout, [&] {
            QByteArray lines;
            for (int i = 0; i < 20; ++i)
                lines += "512,730\n";
            pty.write(lines);
            pty.readSent();
        });
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("ZELVANE_TEST_TIME_SCALE"), QStringLiteral("60"));
        env.insert(QStringLiteral("ZELVANE_TEST_START"), QStringLiteral("2026-12-12T00:00:58"));
        tool.setProcessEnvironment(env);
        device.start(10);
        tool.start(QStringLiteral(ZELVANE_CLI),
                   {"schedule", "--at", "00:01", "--duration", "0:10", "--every", "0:20", "--out",
                    dir.filePath("serra.txt"), "--recorder", "serial:" + pty.path()});
        QVERIFY2(QTest::qWaitFor([&] { return tool.canReadLine(); }, 10000), tool.readAllStandardError().constData());
        const QString path = dir.filePath("serra_12-12-2026@1.txt");
        QCOMPARE(QString::fromUtf8(tool.readLine()), QStringLiteral("start\t1\t%1\n").arg(path));
        QTest::qWait(1500);
        device.stop();
        pty.hangUp();
        // Told, and the cycle goes on until it is stopped.
        QByteArray errBytes;
        QVERIFY(QTest::qWaitFor([&] { return (errBytes += tool.readAllStandardError()).contains("scollegato"); }, 5000));
        QCOMPARE(tool.state(), QProcess::Running);
        tool.terminate();
        QVERIFY(QTest::qWaitFor([&] { return tool.state() == QProcess::NotRunning; }, 10000));
        QCOMPARE(tool.exitCode(), 1);
        QCOMPARE(QString::fromUtf8(tool.readAllStandardOutput()), QStringLiteral("end\t1\t%1\n").arg(path));
        const QString err = QString::fromUtf8(errBytes + tool.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("schedule: warning: Il registratore sulla porta %1 si è scollegato.").arg(pty.path())),
                 qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("schedule: the recorder on %1 stopped responding 1 times").arg(pty.path())),
                 qPrintable(err));
        // The cycle's whole records stay: well over the header by then.
        const qint64 size = QFileInfo(path).size();
        QVERIFY2(size > 4 * kRecordSize && size % kRecordSize == 0, qPrintable(QString::number(size)));
    }

    // What is attached, and who it says it is; a silent port is listed as
    // not speaking; a port that does not exist is refused with its reason.
    void listsRecorders()
    {
        IdentifiedDevice device;
        PtyPair silent;
        const CliRun run = runTool({"recorders", device.pty.path(), "serial:" + silent.path(), "--listen", "0.5"});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.code, 0);
        const QStringList lines = run.lines();
        QCOMPARE(lines.size(), 2);
        const QStringList speaking = lines[0].split(u'\t');
        QCOMPARE(speaking.mid(0, 3), (QStringList{device.pty.path(), "id:serra-3", "yes"}));
        QVERIFY2(speaking.value(3).toDouble() > 0, qPrintable(lines[0]));
        QCOMPARE(lines[1], silent.path() + "\t" + silent.path() + "\tno\t");

        const CliRun missing = runTool({"recorders", "/nessuna/porta"});
        QCOMPARE(missing.code, 1);
        QVERIFY2(missing.err.startsWith("zelvane-cli: recorders: Impossibile aprire la porta /nessuna/porta"),
                 qPrintable(missing.err));
    }

    void setsAnId()
    {
        IdentifiedDevice device;
        const CliRun run = runTool({"recorders", device.pty.path(), "--set-id", "pianta-B"});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.code, 0);
        QCOMPARE(run.lines(), (QStringList{"port: " + device.pty.path(), "identity: id:pianta-B"}));
        QCOMPARE(runTool({"recorders", device.pty.path(), "--set-id", "pianta B"}).code, 2);
        QCOMPARE(runTool({"recorders", device.pty.path(), "--set-id", QString(33, u'x')}).code, 2);
    }

    void badRecorder_data()
    {
        QTest::addColumn<QString>("recorder");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unknown") << "k8047" << 2 << "names no recorder";
        QTest::newRow("no port") << "serial:" << 2 << "names no serial port";
        QTest::newRow("bad baud") << "serial:/dev/ttyUSB0@veloce" << 2 << "is no baud rate";
        QTest::newRow("missing port") << "serial:/nessuna/porta" << 1 << "Impossibile aprire la porta /nessuna/porta";
    }
    void badRecorder()
    {
        QFETCH(QString, recorder);
        QFETCH(int, code);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QProcess tool;
        tool.start(QStringLiteral(ZELVANE_CLI),
                   {"record", "--seconds", "1", "--out", dir.filePath("p.txt"), "--recorder", recorder});
        QVERIFY(tool.waitForFinished(10000));
        QCOMPARE(tool.exitCode(), code);
        const QString err = QString::fromUtf8(tool.readAllStandardError());
        QVERIFY2(err.contains(reason) && err.count('\n') == 1, qPrintable(err));
        QVERIFY(QDir(dir.path()).isEmpty());
    }
};

QTEST_MAIN(TestCliSerial)
#include "tst_serial.moc"
