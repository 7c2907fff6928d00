/*
 * Drives the record command with several recorders at once, using fake serial devices on
 * pseudo-terminals, simulated recorders and a sensor fed from a thread, then checks the files each
 * run leaves in a temporary folder. The refusal rows check that a bad set of recorders, names or
 * sensors is rejected with one stderr line before any recording file appears. The other tests run
 * whole recordings and read back their data, ledgers, wav files and a CSV export. The last one
 * pulls one device out mid-run and checks that the other device's recording stays whole.
 */
#include "fakes/CliProcess.h"
#include "fakes/PtyPair.h"
#include "fakes/Ramp.h"
#include "fakes/RampDevice.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

using namespace zelvane;
using namespace zelvane::test;

namespace {

// Day, month and year joined by "-" with no zero padding, for example 5-3-2026, as the expected
// recording names carry them.
QString today()
{
    const QDate d = QDate::currentDate();
    return QStringLiteral("%1-%2-%3").arg(d.day()).arg(d.month()).arg(d.year());
}

} // namespace

// Several recorders in one `record` run: one recording each, named after
// the recorder; what is wrong with the set is refused before anything starts.
class TestCliMultiRecord : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusesBeforeStarting_data()
    {
        // PTY is a streaming device's port, LINK a link to it, HELD a port
        // another program has open.
        QTest::addColumn<QStringList>("recorders");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("reason");
        // Exit code 2 is for a bad set of options, 1 for a port that cannot be opened.
        QTest::newRow("same name") << QStringList{"--recorder", "A=simulated", "--recorder", "A=simulated"} << 2
                                   << "record: 'A' (simulated) and 'A' (simulated) have the same name";
        // "Pianta A" and "pianta-a" differ as written but clash once made into file names, which
        // turn the space into "-" and, by this row, ignore case.
        QTest::newRow("same file name") << QStringList{"--recorder", "Pianta A=simulated", "--recorder", "pianta-a=simulated"}
                                        << 2 << "'Pianta A' (simulated) and 'pianta-a' (simulated) have the same name";
        QTest::newRow("same device by a link")
            << QStringList{"--recorder", "A=serial:LINK", "--recorder", "B=serial:PTY"} << 2 << "are the same device PTY";
        // A port given without @ shows as @115200 in the message, and the same port at two speeds
        // still counts as one device.
        QTest::newRow("same device by --name")
            << QStringList{"--recorder", "serial:PTY", "--name", "A", "--recorder", "serial:PTY@9600", "--name", "B"}
            << 2 << "'A' (serial:PTY@115200) and 'B' (serial:PTY@9600) are the same device";
        QTest::newRow("no names") << QStringList{"--recorder", "simulated", "--recorder", "simulated"} << 2
                                  << "record: recorder 1 (simulated) needs a name";
        QTest::newRow("names short") << QStringList{"--recorder", "simulated", "--recorder", "simulated", "--name", "A"}
                                     << 2 << "1 --name for 2 --recorder without a name of its own";
        // A recorder named with NAME= takes no --name, so the lone --name has no recorder left to
        // go to.
        QTest::newRow("named twice") << QStringList{"--recorder", "A=simulated", "--name", "B"} << 2
                                     << "1 --name for 0 --recorder without";
        QTest::newRow("slash in a name") << QStringList{"--recorder", "a/b=simulated", "--recorder", "c=simulated"} << 2
                                         << "the name of 'a/b' (simulated) cannot go into a file name";
        QTest::newRow("port missing")
            << QStringList{"--recorder", "A=simulated", "--recorder", "B=serial:/nessuna/porta"} << 1
            << "record: B: Impossibile aprire la porta /nessuna/porta";
        QTest::newRow("port busy") << QStringList{"--recorder", "A=serial:PTY", "--recorder", "B=serial:HELD"} << 1
                                   << "record: B: Impossibile aprire la porta HELD";
        QTest::newRow("sensor for no such recorder")
            << QStringList{"--recorder", "A=simulated", "--recorder", "B=simulated", "--sensor", "serra=serial:PTY",
                           "--sensor-for", "A,C"}
            << 2 << "record: --sensor-for: no --recorder is named 'C'";
        QTest::newRow("sensor on a recorder's port by a link")
            << QStringList{"--recorder", "A=serial:PTY", "--sensor", "serra=serial:LINK"} << 2
            << "record: sensor 'serra' is on the port of 'A' (serial:PTY@115200)";
        QTest::newRow("sensor without a port") << QStringList{"--sensor", "serra=simulated"} << 2
                                               << "record: --sensor needs NAME=serial:PORT, not 'serra=simulated'";
        QTest::newRow("sensor-for without a sensor") << QStringList{"--recorder", "A=simulated", "--sensor-for", "A"}
                                                     << 2 << "record: 1 --sensor-for for 0 --sensor";
        QTest::newRow("sensor port missing")
            << QStringList{"--recorder", "A=simulated", "--sensor", "serra=serial:/nessuna/porta"} << 1
            << "record: sensor serra: Impossibile aprire la porta /nessuna/porta";
    }
    void refusesBeforeStarting()
    {
        QFETCH(QStringList, recorders);
        QFETCH(int, code);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        RampDevice device(200, false);
        // A second pseudo-terminal that this test holds open stands for a port another program has
        // open.
        PtyPair held;
        QSerialPort holder(held.path());
        QVERIFY(holder.open(QIODevice::ReadWrite));
        const QString link = dir.filePath("by-id-link");
        // A symbolic link to the device's port, so the tool must resolve links to see two
        // spellings as one device.
        QVERIFY(QFile::link(device.pty.path(), link));
        for (QString &arg : recorders)
            arg.replace("LINK", link).replace("HELD", held.path()).replace("PTY", device.pty.path());
        // The expected text names the real paths, so it gets the same swaps as the arguments.
        reason.replace("HELD", held.path()).replace("PTY", device.pty.path());

        const CliRun run = runTool(QStringList{"record", "--seconds", "1", "--out", dir.filePath("prova.txt")} + recorders);
        QCOMPARE(run.code, code);
        QVERIFY2(run.err.contains(reason) && run.err.count(u'\n') == 1, qPrintable(run.err));
        QCOMPARE(run.out, QByteArray());
        // The link is the only file in the folder: no recording, ledger or wav was started before
        // the refusal.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"by-id-link"});
    }

    // Two devices, two recordings, each with every line of its own device
    // exactly once, named after its recorder; simulated and serial side by side.
    void recordsEachDeviceWhole()
    {
        QTemporaryDir dir;
        RampDevice a(1000, true);
        RampDevice b(1000, false);
        // One recorder is named with NAME=, one with a following --name and one is simulated;
        // --wav is checked below by a wav file beside each serial recording.
        const CliRun run = runTool({"record", "--seconds", "2.1", "--rate", "1000", "--out", dir.filePath("prova.txt"),
                                    "--recorder", "Pianta A=serial:" + a.pty.path(), "--recorder", "serial:" + b.pty.path(),
                                    "--name", "Pianta B", "--recorder", "Sim=simulated", "--wav"});
        // The fake devices are stopped only once the tool has exited.
        a.stop();
        b.stop();
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        QCOMPARE(run.code, 0);
        // Each file name is the --out stem, the recorder's name with spaces made "-", today's date
        // and a run number after @.
        const QString stem = dir.filePath("prova_%1_" + today() + "@0");
        // Paths come one per stdout line, in the order the recorders were given.
        QCOMPARE(run.lines(), (QStringList{stem.arg("Pianta-A") + ".txt", stem.arg("Pianta-B") + ".txt",
                                           stem.arg("Sim") + ".txt"}));
        for (const QString name : {"Pianta-A", "Pianta-B"}) {
            RampCheck ramp;
            QVERIFY(ramp.addRecording(stem.arg(name) + ".txt"));
            // 2100 readings: four whole records of them.
            QCOMPARE(ramp.readings, 4 * 512LL);
            QVERIFY2(ramp.clean() && ramp.missing == 0, qPrintable(name));
            QVERIFY(QFile::exists(stem.arg(name) + "_Increspatura.wav"));
            QVERIFY(QFile::exists(stem.arg(name) + ".ledger"));
        }
        QCOMPARE(QFileInfo(stem.arg("Sim") + ".txt").size(), 5 * 2052LL);

        // A second run on the same day takes @1 for each.
        const CliRun again = runTool({"record", "--seconds", "0.1", "--out", dir.filePath("prova.txt"), "--recorder",
                                      "Sim=simulated", "--recorder", "Pianta A=simulated"});
        // "Pianta A" is now a simulated recorder, but a file for that name and day already has @0,
        // so it takes @1 as well.
        QCOMPARE(again.code, 0);
        QCOMPARE(again.lines(), (QStringList{dir.filePath("prova_Sim_" + today() + "@1.txt"),
                                             dir.filePath("prova_Pianta-A_" + today() + "@1.txt")}));
    }

    // Each recording's ledger carries its recorder's name, so recordings made
    // side by side are lined up under the names they were recorded with (what
    // is not a letter, digit, '-', '_' or '.' becomes '_', so no column splits).
    void alignedExportNamesTheRecorders()
    {
        QTemporaryDir dir;
        const CliRun run = runTool({"record", "--seconds", "0.6", "--rate", "1000", "--out", dir.filePath("prova.txt"), "--recorder",
                                    "Vaso 2, sud=simulated", "--recorder", "Pianta A=simulated"});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.lines().size(), 2);
        const QString out = dir.filePath("insieme.csv");
        // Both recordings are exported side by side into one CSV, whose header names each
        // recorder's channel columns.
        const CliRun exported = runTool({"export", run.lines().at(0), run.lines().at(1), "--format", "csv", "--out", out});
        QVERIFY2(exported.code == 0, qPrintable(exported.err));
        QFile csv(out);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // "Vaso 2, sud" becomes Vaso_2__sud: the space, the comma and the next space each turn
        // into "_".
        QCOMPARE(csv.readLine().trimmed(),
                 QByteArray("clock_utc,elapsed_s,Vaso_2__sud_increspatura_V,Vaso_2__sud_marea_V,"
                            "Pianta_A_increspatura_V,Pianta_A_marea_V"));
    }

    // A sensor of the surroundings bound to A: A's ledger carries its values
    // as if A had sent them, B's does not.
    void sensorValuesGoToTheBoundRecording()
    {
        QTemporaryDir dir;
        RampDevice a(200, false);
        PtyPair sensor;
        // Atomic because the feeder thread reads it while the test thread clears it.
        std::atomic<bool> sending{true};
        std::thread feeder([&] {
            while (sending) {
                // One line every 100 ms over a 2 s run gives about 20 sensor lines; the check
                // below asks only for 10.
                sensor.write("E T=21.5 H=55\n");
                QThread::msleep(100);
            }
        });
        const CliRun run = runTool({"record", "--seconds", "2", "--rate", "200", "--out", dir.filePath("p.txt"),
                                    "--recorder", "A=serial:" + a.pty.path(), "--recorder", "B=simulated", "--sensor",
                                    "serra=serial:" + sensor.path(), "--sensor-for", "A"});
        // Cleared before join, since the feeder loops until it sees false and join would otherwise
        // wait forever.
        sending = false;
        feeder.join();
        a.stop();
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        QCOMPARE(run.code, 0);
        QCOMPARE(run.lines().size(), 2);
        // Gathers the values of every "env" event in the ledger beside a recording, found by
        // swapping ".txt" for ".ledger"; a missing ledger gives an empty list, and lines that are
        // not JSON objects give empty objects that fail the event test.
        const auto envValues = [](const QString &recording) {
            QList<QJsonObject> values;
            QFile ledger(recording.chopped(4) + ".ledger");
            if (!ledger.open(QIODevice::ReadOnly))
                return values;
            for (const QByteArray &line : ledger.readAll().split('\n')) {
                const QJsonObject o = QJsonDocument::fromJson(line).object();
                if (o.value("event").toString() == "env")
                    values << o.value("values").toObject();
            }
            return values;
        };
        const QList<QJsonObject> onA = envValues(run.lines().at(0));
        QVERIFY2(onA.size() >= 10, qPrintable(QString::number(onA.size())));
        for (const QJsonObject &v : onA)
            QCOMPARE(v, (QJsonObject{{"T", 21.5}, {"H", 55}}));
        // B is not named in --sensor-for, so its ledger holds no env event at all.
        QCOMPARE(envValues(run.lines().at(1)), QList<QJsonObject>{});
    }

    // One device pulled out: the run names it and ends with 1, and the
    // other device's recording has lost nothing.
    void unplugLosesNothingElsewhere()
    {
        QTemporaryDir dir;
        RampDevice a(500, false);
        RampDevice b(500, false);
        // Started directly rather than through runTool, so the test can unplug a device while the
        // run goes on.
        QProcess tool;
        tool.start(QStringLiteral(ZELVANE_CLI),
                   {"record", "--seconds", "60", "--rate", "500", "--out", dir.filePath("p.txt"), "--recorder",
                    "A=serial:" + a.pty.path(), "--recorder", "B=serial:" + b.pty.path()});
        QVERIFY(tool.waitForStarted());
        // Lets both recorders get going before B is pulled out.
        QTest::qWait(600);
        b.unplug();
        QByteArray err;
        // readAllStandardError hands over only what is new, so each poll adds to err; the wait
        // ends at B's disconnect warning or after 20 s.
        QVERIFY(QTest::qWaitFor([&] { return (err += tool.readAllStandardError()).contains("scollegato"); }, 20000));
        // A keeps recording for 2.5 s more, so its recording holds enough readings to check.
        QTest::qWait(2500);
        tool.terminate();
        QVERIFY(tool.waitForFinished(10000));
        a.stop();
        // Though ended by terminate(), the run must still exit with 1 and finish its report on
        // stderr.
        QCOMPARE(tool.exitCode(), 1);
        err += tool.readAllStandardError();
        const QString text = QString::fromUtf8(err);
        const QString bPort = b.pty.path();
        QVERIFY2(text.contains(QStringLiteral("zelvane-cli: record: B: warning: Il registratore sulla porta %1 si è "
                                              "scollegato.")
                                   .arg(bPort)),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("record: B: the recorder on %1 stopped responding 1 times").arg(bPort)),
                 qPrintable(text));
        // The last stderr line names the recorder whose recordings are not whole.
        QVERIFY2(text.endsWith("zelvane-cli: record: the recordings of B are not whole\n"), qPrintable(text));
        // A's recording must give no message at all.
        QVERIFY2(!text.contains("record: A"), qPrintable(text));

        const QStringList paths = QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(paths.size(), 2);
        RampCheck whole;
        QVERIFY(whole.addRecording(paths[0]));
        // Over 3 s at 500 lines a second: at least two whole records.
        QVERIFY2(whole.readings >= 2 * 512, qPrintable(QString::number(whole.readings)));
        QVERIFY(whole.clean());
        QCOMPARE(whole.missing, 0LL);
        RampCheck cut;
        // B's recording is cut short, so only clean() is asked of it, not missing == 0.
        QVERIFY(cut.addRecording(paths[1]));
        QVERIFY(cut.clean());
    }
};

QTEST_MAIN(TestCliMultiRecord)
#include "tst_multirecord.moc"
