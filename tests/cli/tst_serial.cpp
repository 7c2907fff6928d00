#include "core/RecordingFile.h"
#include "fakes/PtyPair.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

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
        QVERIFY2(r.sent.startsWith("G 1 5\nG 2 5\nG 3 5\nG 4 5\nL 1\n"), r.sent.constData());
        QVERIFY2(r.sent.endsWith("L 0\n"), r.sent.constData());
    }

    void hangUpEndsNonZero()
    {
        Recording r({"--seconds", "60"});
        r.stream();
        QTest::qWait(400);
        r.pty.hangUp();
        QVERIFY(r.finish(10000));
        QCOMPARE(r.tool.exitCode(), 1);
        const QString err = r.err();
        QVERIFY2(err.startsWith(QStringLiteral("zelvane-cli: Il registratore sulla porta %1 si è scollegato. La "
                                               "sessione è stata fermata.\n")
                                    .arg(r.pty.path())),
                 qPrintable(err));
        // What was written stays: the header, whole.
        QCOMPARE(QFileInfo(r.out()).size(), qint64(kRecordSize));
    }

    void hangUpEndsTheSchedule()
    {
        // Cycles of ten minutes from 00:01 on a clock 60 times the wall
        // clock's (a test-only setting of the tool): the device goes during
        // the first.
        QTemporaryDir dir;
        PtyPair pty;
        QTimer device;
        QObject::connect(&device, &QTimer::timeout, [&] {
            pty.write("512,730\n");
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
        QVERIFY(QTest::qWaitFor([&] { return tool.state() == QProcess::NotRunning; }, 10000));
        QCOMPARE(tool.exitCode(), 1);
        QCOMPARE(QString::fromUtf8(tool.readAllStandardOutput()), QStringLiteral("end\t1\t%1\n").arg(path));
        const QString err = QString::fromUtf8(tool.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("Il registratore sulla porta %1 si è scollegato.").arg(pty.path())),
                 qPrintable(err));
        // The cycle's whole records stay: well over the header by then.
        const qint64 size = QFileInfo(path).size();
        QVERIFY2(size > 4 * kRecordSize && size % kRecordSize == 0, qPrintable(QString::number(size)));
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
