// The publisher against Debian's mosquitto on loopback: what subscribers
// read, an outage of the broker, a publisher killed outright, and the
// reasons check-mqtt gives when a connection cannot be made.

#include "BrokerProcess.h"
#include "TcpProxy.h"
#include "TestSubscriber.h"

#include "fakes/CliProcess.h"
#include "fakes/FakeClock.h"
#include "fleet/FleetPublisher.h"

#include <QElapsedTimer>
#include <QSysInfo>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace zelvane;
using namespace zelvane::fleet;
using namespace zelvane::test;

namespace {
// Fixed UTC start every test builds its times from, so summary times can be compared as exact ISO
// strings.
const QDateTime kStart(QDate(2026, 12, 11), QTime(10, 15, 30), Qt::UTC);

// A server that takes each connection and hangs up at once.
class HangingUpServer
{
public:
    // Listens on a loopback port that the kernel picks, and closes every accepted connection on a
    // background thread until destroyed.
    HangingUpServer()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves the port at 0, so bind takes any free port; getsockname then
        // reads back the one chosen.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(m_fd, 8);
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &len);
        // Read back only after getsockname, because before that the address still holds port 0.
        port = ntohs(a.sin_port);
        // Each accepted socket is closed at once, so a client sees its connection end before any
        // MQTT reply comes.
        m_thread = std::thread([this] {
            while (!m_stop) {
                const int c = ::accept(m_fd, nullptr, nullptr);
                if (c >= 0)
                    ::close(c);
            }
        });
    }
    // m_stop is set before shutdown, so when shutdown wakes the blocked accept the loop sees the
    // flag and ends; join then waits for the thread before the object goes.
    ~HangingUpServer()
    {
        m_stop = true;
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
    }
    // Port the test substitutes for %HANGUP% in the check-mqtt rows.
    int port = 0;

private:
    int m_fd = -1;
    // Atomic because the test thread writes it while the accept thread reads it.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
} // namespace

// Runs the fleet publisher and the command-line tool against one mosquitto started in
// initTestCase; each test uses its own recorder name and queue folder, and subscribes only to that
// recorder's topics where it can.
class BrokerTest : public QObject
{
    Q_OBJECT

    BrokerProcess m_broker;
    // Shared scratch folder for queue folders and settings files; it lasts for the whole run, so
    // each test passes its own queue name.
    QTemporaryDir m_dir;

    // Short keepalive and a 100–400 ms retry backoff keep reconnects and the last will well inside
    // the QTRY timeouts; the queue sits under m_dir by the name given, so two publishers share a
    // queue only when a test passes the same name.
    FleetPublisher::Setup setup(const QString &recorder, int port, const QString &queue)
    {
        FleetPublisher::Setup s;
        s.settings.enabled = true;
        s.settings.keepaliveSeconds = 5;
        s.settings.retryMinMs = 100;
        s.settings.retryMaxMs = 400;
        s.settings.queueFolder = m_dir.filePath(queue);
        s.address.host = QStringLiteral("127.0.0.1");
        s.address.port = port;
        s.machine = QStringLiteral("serra");
        s.recorder = recorder;
        s.version = QStringLiteral("5.6.0");
        return s;
    }

    // A summary of 100 readings whose first channel is i % 256 throughout and second spans 0–255
    // with sum 12800, a mean of 128. Second 3, for example, has first-channel min, max and mean 3.
    static SecondSummary second(int i)
    {
        SecondSummary s;
        s.second = kStart.addSecs(i);
        s.count = 100;
        s.min = {i % 256, 0};
        s.max = {i % 256, 255};
        s.sum = {std::int64_t(i % 256) * 100, 12800};
        return s;
    }

    // Summaries of seconds 0, 1, 2 … in order, each once, with its own time
    // and values; the mark and the loss between second `eventsAfter` - 1 and
    // the next.
    static void checkOrder(const QList<Received> &all, int eventsAfter)
    {
        // Number of summaries seen so far, which is also the second the next summary must carry.
        int expected = 0;
        for (int k = 0; k < all.size(); ++k) {
            const QJsonObject o = all[k].json();
            if (all[k].topic.endsWith("/summary")) {
                QCOMPARE(o.value("time").toString(), kStart.addSecs(expected).toString(Qt::ISODate));
                // Volts of second(expected): with 6 V over 256 steps, second 3 gives 6 × 3 / 256 =
                // 0.0703125, rounded to 0.0703.
                QCOMPARE(o.value("increspature").toObject().value("min").toDouble(),
                         std::round(6.0 * (expected % 256) / 256 * 10000) / 10000);
                ++expected;
            } else {
                // Neither non-summary may arrive until exactly eventsAfter summaries have been
                // seen; the one at index eventsAfter is the event and the one after it the loss.
                QCOMPARE(expected, eventsAfter);
                QCOMPARE(all[k].topic.section(u'/', -1), k == eventsAfter ? QStringLiteral("event") : QStringLiteral("loss"));
            }
        }
        // Every message except two was a summary, so nothing arrived twice and nothing extra came.
        QCOMPARE(expected, all.size() - 2);
    }

private Q_SLOTS:
    // The broker is started once for all tests; BrokerProcess gives the plain, password and TLS
    // ports used below.
    void initTestCase()
    {
        QVERIFY2(m_broker.setUp(), "mosquitto did not start (bash scripts/setup.sh installs it)");
    }

    // Feeds readings through a fake clock and checks each topic the publisher writes: status,
    // summaries, events, losses and the home-assistant discovery config.
    void publishesStatusSummaryEventsAndDiscovery()
    {
        // Subscribes to everything, so both the zelvane and homeassistant topics are seen.
        TestSubscriber sub(QStringLiteral("sub-payloads"), m_broker.port, QStringLiteral("#"));
        QTRY_VERIFY_WITH_TIMEOUT(sub.subscribed(), 5000);
        FakeClock clock(kStart);
        // The fake clock starts at 0 ms, so the status time below is kStart plus what advance
        // adds.
        clock.setMs(0);
        FleetPublisher p(setup(QStringLiteral("simulato"), m_broker.port, "q-payloads"), clock);
        QCOMPARE(p.prefix(), QStringLiteral("zelvane/serra/simulato/"));
        QString error;
        QVERIFY2(p.start(&error), qPrintable(error));

        p.setRecordingFile(QStringLiteral("/srv/serra/prova_11-12-2026@0.txt"));
        p.setRunning(true);
        // Three readings in 10:15:30 (values 0, 128, 255 and 10, 20, 30); the one at 31.000 closes
        // that second and reports three missed, which becomes the jump loss; the one at 33.500
        // comes 2.5 s after the last and becomes the stall.
        p.reading(0, 10, kStart, 0);
        p.reading(128, 20, kStart.addMSecs(10), 0);
        p.reading(255, 30, kStart.addMSecs(999), 0);
        p.reading(7, 7, kStart.addMSecs(1000), 3);   // closes 10:15:30; three never came
        p.reading(7, 7, kStart.addMSecs(3500), 0);   // 2.5 s of silence
        p.mark(12);
        // 4000 ms on the fake clock make the status time 10:15:34.000.
        clock.advance(4000);
        p.setPaused(true);

        // Pausing republishes status, so waiting for "paused" also waits for the figures that
        // follow.
        QTRY_VERIFY_WITH_TIMEOUT(sub.last("status").value("state") == QLatin1String("paused"), 5000);
        const QJsonObject status = sub.last("status");
        QCOMPARE(status.value("file").toString(), QStringLiteral("/srv/serra/prova_11-12-2026@0.txt"));
        // Five readings came, and the losses count the three the device reported missed.
        QCOMPARE(status.value("readings").toInt(), 5);
        QCOMPARE(status.value("losses").toInt(), 3);
        QCOMPARE(status.value("last_reading").toString(), QStringLiteral("2026-12-11T10:15:33.500Z"));
        QCOMPARE(status.value("time").toString(), QStringLiteral("2026-12-11T10:15:34.000Z"));
        QVERIFY(sub.messages("zelvane/serra/simulato/status").last().topic == QLatin1String("zelvane/serra/simulato/status"));

        // Only 10:15:30 and 10:15:31 had readings; seconds 32 and 33 were silent and give no
        // summary.
        QTRY_COMPARE_WITH_TIMEOUT(sub.messages("/summary").size(), 2, 5000);
        const QJsonObject s0 = sub.messages("/summary").first().json();
        QCOMPARE(s0.value("time").toString(), QStringLiteral("2026-12-11T10:15:30Z"));
        QCOMPARE(s0.value("readings").toInt(), 3);
        // (0 + 128 + 255) / 3 × 6 / 256 = 2.99219, rounded to 0.1 mV.
        QCOMPARE(s0.value("increspature").toObject().value("mean").toDouble(), 2.9922);
        QCOMPARE(s0.value("marea").toObject().value("max").toDouble(), 0.7031);
        QCOMPARE(sub.messages("/summary").last().json().value("time").toString(),
                 QStringLiteral("2026-12-11T10:15:31Z"));

        QStringList events;
        for (const Received &r : sub.messages("zelvane/serra/simulato/event"))
            events << r.json().value("kind").toString();
        // start from setRunning, mark from mark(12), pause from setPaused, in that order.
        QCOMPARE(events, QStringList({"start", "mark", "pause"}));
        QCOMPARE(sub.messages("/event")[1].json().value("record").toInt(), 12);

        const QList<Received> losses = sub.messages("zelvane/serra/simulato/loss");
        QCOMPARE(losses.size(), 2);
        QCOMPARE(losses[0].json().value("kind").toString(), QStringLiteral("jump"));
        QCOMPARE(losses[0].json().value("missed").toInt(), 3);
        QCOMPARE(losses[1].json().value("kind").toString(), QStringLiteral("stall"));
        QCOMPARE(losses[1].json().value("seconds").toDouble(), 2.5);
        // The stall is dated from the reading before the silence, 10:15:31.000, not from the one
        // that ended it.
        QCOMPARE(losses[1].json().value("from").toString(), QStringLiteral("2026-12-11T10:15:31.000Z"));

        // One discovery message per sensor; this one points at the summary topic for values and
        // the status topic for availability.
        const QList<Received> config =
            sub.messages("homeassistant/sensor/zelvane_serra_simulato_increspature_mean/config");
        QCOMPARE(config.size(), 1);
        const QJsonObject c = config.first().json();
        QCOMPARE(c.value("state_topic").toString(), QStringLiteral("zelvane/serra/simulato/summary"));
        QCOMPARE(c.value("unit_of_measurement").toString(), QStringLiteral("V"));
        QCOMPARE(c.value("availability_topic").toString(), QStringLiteral("zelvane/serra/simulato/status"));

        // Stopping leaves status at "offline"; waiting on "simulato/status" skips the other
        // recorders' status topics seen through '#'.
        p.stop(2000);
        QTRY_COMPARE_WITH_TIMEOUT(sub.last("simulato/status").value("state").toString(), QStringLiteral("offline"), 5000);
    }

    // Twenty seconds told, then the way to the broker cut for sixty, then
    // back: each second arrives once, in order, with its own time; the mark
    // and the loss made meanwhile arrive in their places.
    void unreachableBrokerLosesNothing()
    {
        // Only this recorder's topics, so status from other tests is not counted.
        TestSubscriber sub(QStringLiteral("sub-outage"), m_broker.port, QStringLiteral("zelvane/serra/outage/#"));
        QTRY_VERIFY_WITH_TIMEOUT(sub.subscribed(), 5000);
        // The proxy sits between publisher and broker, so the link can be cut while the broker and
        // the subscriber's own connection stay up.
        TcpProxy proxy(m_broker.port);
        QVERIFY(proxy.open());
        FakeClock clock(kStart);
        FleetPublisher p(setup(QStringLiteral("outage"), proxy.port, "q-outage"), clock);
        QString error;
        QVERIFY2(p.start(&error), qPrintable(error));
        // Summaries are published only once connected, so the first twenty go straight out.
        QTRY_COMPARE_WITH_TIMEOUT(p.linkState(), LinkState::Connected, 5000);
        for (int i = 0; i < 20; ++i)
            p.publishSummary(second(i));
        // All twenty acknowledged before the cut, so none of them is pending when it is cut.
        QTRY_COMPARE_WITH_TIMEOUT(p.link()->delivered(), std::int64_t(20), 5000);

        // After the cut the link must reach Waiting before the next sixty are published, so all of
        // them go to the queue.
        proxy.cut();
        QTRY_COMPARE_WITH_TIMEOUT(p.linkState(), LinkState::Waiting, 5000);
        // The mark and port loss come after summary 49, that is after 50 summaries, which is what
        // checkOrder(all, 50) expects.
        for (int i = 20; i < 80; ++i) {
            p.publishSummary(second(i));
            if (i == 49) {
                p.mark(7);
                p.portLost(QStringLiteral("/dev/ttyACM0 scollegato"));
            }
        }
        // 60 summaries plus the mark's event plus the port's loss make 62 held in the queue.
        QTRY_COMPARE_WITH_TIMEOUT(p.link()->pending(), std::int64_t(62), 5000);
        // Still away after several tries: nothing goes, nothing is lost.
        QTest::qWait(600);
        // The subscriber still has only the twenty sent before the cut.
        QCOMPARE(sub.messages("/summary").size(), 20);
        QVERIFY(proxy.restore());

        // The longer timeout leaves time for a retry at the 400 ms backoff and for 62 messages to
        // drain.
        QTRY_COMPARE_WITH_TIMEOUT(sub.messages("/summary").size(), 80, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(p.link()->pending(), std::int64_t(0), 5000);
        QList<Received> all;
        for (const Received &r : sub.messages()) {
            if (!r.topic.endsWith("/status"))
                all << r;
        }
        // 80 summaries, one event and one loss; status is left out because it is not part of the
        // order under test.
        QCOMPARE(all.size(), 82);
        checkOrder(all, 50);
        // Nothing was pushed out of the queue while it waited.
        QCOMPARE(p.link()->dropped(), std::int64_t(0));
        p.stop(2000);
    }

    // The broker itself stopped and started again, its sessions kept: the
    // same holds for what the publisher sent. (A broker restarted with a
    // persistent session may hand a subscriber again what it had before the
    // stop; that is the broker's at-least-once, told apart by time.)
    void restartedBrokerLosesNothing()
    {
        // Same checks as the proxy test, but the broker process itself goes away, so the
        // subscriber loses its connection too.
        TestSubscriber sub(QStringLiteral("sub-restart"), m_broker.port, QStringLiteral("zelvane/serra/restart/#"));
        QTRY_VERIFY_WITH_TIMEOUT(sub.subscribed(), 5000);
        FakeClock clock(kStart);
        FleetPublisher p(setup(QStringLiteral("restart"), m_broker.port, "q-restart"), clock);
        QString error;
        QVERIFY2(p.start(&error), qPrintable(error));
        QTRY_COMPARE_WITH_TIMEOUT(p.linkState(), LinkState::Connected, 5000);
        for (int i = 0; i < 20; ++i)
            p.publishSummary(second(i));
        QTRY_COMPARE_WITH_TIMEOUT(sub.messages("/summary").size(), 20, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(p.link()->delivered(), std::int64_t(20), 5000);
        // What the subscriber had before the stop, kept so that what the broker hands again after
        // the restart can be skipped.
        const QList<Received> before = sub.messages();

        // Publishing starts at once after the stop, so some of the sixty may be tried before the
        // publisher notices the broker is gone; pending must still reach 62.
        m_broker.stop();
        for (int i = 20; i < 80; ++i) {
            p.publishSummary(second(i));
            if (i == 49) {
                p.mark(7);
                p.portLost(QStringLiteral("/dev/ttyACM0 scollegato"));
            }
        }
        QTRY_COMPARE_WITH_TIMEOUT(p.linkState(), LinkState::Waiting, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(p.link()->pending(), std::int64_t(62), 5000);
        // The broker comes back on the same port, so the publisher's retries find it without a new
        // address.
        QVERIFY(m_broker.start());
        QTRY_COMPARE_WITH_TIMEOUT(p.link()->pending(), std::int64_t(0), 20000);

        QTRY_VERIFY_WITH_TIMEOUT(sub.messages("/summary").size() >= 80, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!sub.messages("/loss").isEmpty(), 5000);
        QList<Received> all;
        for (const Received &r : before) {
            if (!r.topic.endsWith("/status"))
                all << r;
        }
        // Only what arrived after the snapshot is looked at; a payload already seen before is a
        // redelivery, and each summary's payload differs by its time.
        for (const Received &r : sub.messages().mid(before.size())) {
            const bool again = std::any_of(before.begin(), before.end(),
                                           [&](const Received &b) { return b.payload == r.payload; });
            if (!again && !r.topic.endsWith("/status"))
                all << r;
        }
        // Same count and order as when only the link was cut.
        QCOMPARE(all.size(), 82);
        checkOrder(all, 50);
        p.stop(2000);
    }

    // Messages queued while no broker was there outlive the program: the next
    // run on the same queue sends them first.
    void queueOutlivesTheProgram()
    {
        // Checks the queue on disk: what one publisher left unsent, the next one on the same
        // folder sends first.
        TestSubscriber sub(QStringLiteral("sub-later"), m_broker.port, QStringLiteral("zelvane/serra/later/#"));
        QTRY_VERIFY_WITH_TIMEOUT(sub.subscribed(), 5000);
        FakeClock clock(kStart);
        // A loopback port with nothing listening, so the first publisher never connects.
        const int nobody = freeLoopbackPort();
        {
            // The block ends the first publisher before the second opens the same queue folder,
            // since a folder can be open for one queue at a time.
            FleetPublisher away(setup(QStringLiteral("later"), nobody, "q-later"), clock);
            QString error;
            QVERIFY2(away.start(&error), qPrintable(error));
            for (int i = 0; i < 5; ++i)
                away.publishSummary(second(i));
            QTRY_COMPARE_WITH_TIMEOUT(away.link()->pending(), std::int64_t(5), 5000);
            // Stops without waiting for delivery; the five summaries stay in the journal.
            away.stop(0);
        }
        FleetPublisher back(setup(QStringLiteral("later"), m_broker.port, "q-later"), clock);
        QString error;
        QVERIFY2(back.start(&error), qPrintable(error));
        // All five were read back from disk when the second publisher started.
        QCOMPARE(back.link()->recovered(), std::int64_t(5));
        back.publishSummary(second(5));
        // The five recovered summaries and the new one arrive as seconds 0 to 5 in that order.
        QTRY_COMPARE_WITH_TIMEOUT(sub.messages("/summary").size(), 6, 10000);
        for (int i = 0; i < 6; ++i)
            QCOMPARE(sub.messages("/summary")[i].json().value("time").toString(), kStart.addSecs(i).toString(Qt::ISODate));
        back.stop(2000);
    }

    // A recording tool killed outright, or frozen with its connection open (a
    // machine that hangs): the broker's last will reads offline within twice
    // the keepalive (5 s here).
    void deadPublisherReadsOffline_data()
    {
        // Both rows expect "offline" from the broker's last will; they differ in how the broker
        // learns the tool is gone.
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGKILL") << int(SIGKILL);
        QTest::newRow("SIGSTOP") << int(SIGSTOP);
    }
    void deadPublisherReadsOffline()
    {
        QFETCH(int, signal);
        // The signal number in the client id gives each row its own subscriber session.
        TestSubscriber sub(QStringLiteral("sub-kill-%1").arg(signal), m_broker.port,
                           QStringLiteral("zelvane/+/simulato/status"));
        QTRY_VERIFY_WITH_TIMEOUT(sub.subscribed(), 5000);
        // The tool reads this file through ZELVANE_MQTT_SETTINGS; discovery is off so only status
        // messages are involved.
        const QString settings = m_dir.filePath("kill.ini");
        FleetSettings s;
        s.keepaliveSeconds = 5;
        s.queueFolder = m_dir.filePath("q-kill");
        s.discovery = false;
        QString error;
        QVERIFY2(s.write(settings, &error), qPrintable(error));

        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZELVANE_MQTT_SETTINGS", settings);
        tool.setProcessEnvironment(env);
        // Recording for 600 seconds keeps the tool alive until the signal is sent.
        tool.start(QStringLiteral(ZELVANE_CLI),
                   {"record", "--seconds", "600", "--out", m_dir.filePath("kill.txt"), "--mqtt",
                    QStringLiteral("mqtt://127.0.0.1:%1").arg(m_broker.port)});
        QVERIFY(tool.waitForStarted(5000));
        // Status "recording" means the tool is connected, so a will is in place before the signal.
        QTRY_VERIFY_WITH_TIMEOUT(sub.last("status").value("state") == QLatin1String("recording"), 10000);
        QVERIFY(sub.last("status").value("file").toString().contains("kill_"));

        QElapsedTimer sinceKill;
        // The signal goes straight to the child's pid; the timer starts right after it.
        const pid_t pid = pid_t(tool.processId());
        ::kill(pid, signal);
        sinceKill.start();
        // The wait of 12 s is below the three-keepalive limit, so a row fails here if the will
        // comes later than that.
        QTRY_VERIFY_WITH_TIMEOUT(sub.last("status").value("state") == QLatin1String("offline"), 12000);
        const qint64 ms = sinceKill.elapsed();
        qInfo("status read offline %lld ms after %s (keepalive 5000 ms)", ms, QTest::currentDataTag());
        // A stopped tool gets SIGKILL and then SIGCONT so it ends before waitForFinished instead
        // of staying stopped.
        if (signal == SIGSTOP) {
            ::kill(pid, SIGKILL);
            ::kill(pid, SIGCONT);
        }
        tool.waitForFinished(5000);
        // A dead process's connection closes with it, so the will goes at once.
        // A hung one is found by the broker's keepalive check: 1.5 keepalives
        // of silence, seen at the broker's next look (mosquitto 2.0 looks
        // every few seconds), so there the bound is three keepalives.
        QVERIFY(ms <= (signal == SIGKILL ? 2 : 3) * 5000);
    }

    // Wrong MQTT options stop `record` before it records anything.
    void recordChecksItsMqttOptions_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("fileMode"); // of a settings file holding a password; 0: none
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says");
        // Code 2 for options that make no sense and 1 for the settings file; each row names the
        // piece of text the error must hold.
        QTest::newRow("not an address") << QStringList{"--mqtt", "tcp://127.0.0.1"} << 0 << 2 << "mqtt://host";
        QTest::newRow("ca without tls") << QStringList{"--mqtt", "mqtt://127.0.0.1", "--mqtt-ca", "/etc/ssl/ca.pem"} << 0
                                        << 2 << "mqtts://";
        QTest::newRow("prefix without mqtt") << QStringList{"--mqtt-prefix", "serra/"} << 0 << 2 << "--mqtt URL";
        // Gives the password to the tool through a settings file that others may read, which
        // record must refuse.
        QTest::newRow("password others read") << QStringList{"--mqtt", "mqtt://serra@127.0.0.1"} << 0644 << 1
                                              << "chmod 600";
    }
    void recordChecksItsMqttOptions()
    {
        QFETCH(QStringList, options);
        QFETCH(int, fileMode);
        QFETCH(int, code);
        QFETCH(QString, says);
        QTemporaryDir dir;
        const QString settings = dir.filePath("mqtt.ini");
        // fileMode only decides whether a settings file is written; its permissions are set to
        // owner read-write plus group and other read.
        if (fileMode != 0) {
            FleetSettings s;
            s.password = QStringLiteral("pomodoro-42");
            QString error;
            QVERIFY(s.write(settings, &error));
            QFile::setPermissions(settings, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                                | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        }
        CliSetup cli;
        // The password variable is empty, so only the settings file could give one.
        cli.env = {{"ZELVANE_MQTT_SETTINGS", settings}, {"ZELVANE_MQTT_PASSWORD", ""}};
        const CliRun run =
            runTool(QStringList{"record", "--seconds", "1", "--out", dir.filePath("prova.txt")} + options, cli);
        // The error text is shown on failure to make the reason visible in the test log.
        QVERIFY2(run.code == code, qPrintable(run.err));
        QVERIFY2(run.err.contains(says), qPrintable(run.err));
        QVERIFY(!run.err.contains("pomodoro"));
        // No file starting with "prova" exists, so record stopped before creating its output.
        QCOMPARE(QDir(dir.path()).entryList({"prova*"}, QDir::Files).size(), 0);
    }

    // A broker that is not there holds up nothing: the recording is whole,
    // and the reason is told once however often it is tried again.
    void recordingGoesOnWithoutTheBroker()
    {
        // Runs record for 30 seconds against a port where nothing listens and checks that the
        // recording is unaffected.
        QTemporaryDir dir;
        FleetSettings s;
        s.queueFolder = dir.filePath("queue");
        QString error;
        QVERIFY2(s.write(dir.filePath("mqtt.ini"), &error), qPrintable(error));
        CliSetup cli;
        // The clock speed variable lets a 30-second recording finish well inside the 60 s timeout.
        cli.env = {{"ZELVANE_MQTT_SETTINGS", dir.filePath("mqtt.ini")}, {"ZELVANE_TEST_CLOCK_SPEED", "100"}};
        cli.timeoutMs = 60000;
        const CliRun run = runTool({"record", "--seconds", "30", "--out", dir.filePath("prova.txt"), "--mqtt",
                                    QStringLiteral("mqtt://127.0.0.1:%1").arg(freeLoopbackPort())},
                                   cli);
        QVERIFY2(run.code == 0, qPrintable(run.err));
        // 3000 readings: five whole records of 512 after the header, 2052 bytes each.
        const QString path = run.lines().last();
        // The last line of output is the path of the recording; six blocks of 2052 bytes are the
        // header and five records.
        QCOMPARE(QFileInfo(path).size(), qint64(6 * 2052));
        // Reconnects repeat, but the refusal is reported once.
        QCOMPARE(run.err.count("connessione rifiutata"), 1);
        // What could not be sent waits on the disk for the next run.
        QVERIFY(QFileInfo(dir.filePath("queue/zelvane_%1_simulato/queue.journal").arg(topicLevel(QSysInfo::machineHostName()))).size() > 0);
    }

    void checkMqttSaysWhatFailed_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says");
        // Placeholders in each URL are replaced with ports known only once the broker and servers
        // are running.
        QTest::newRow("anonymous") << "mqtt://127.0.0.1:%PORT%" << "" << 0 << "published: zelvane/";
        QTest::newRow("right password") << "mqtt://serra@127.0.0.1:%PWPORT%" << "pomodoro-42" << 0 << "published:";
        QTest::newRow("wrong password") << "mqtt://serra@127.0.0.1:%PWPORT%" << "zucchina" << 1
                                        << "rifiutato nome utente o password";
        QTest::newRow("no password") << "mqtt://127.0.0.1:%PWPORT%" << "" << 1 << "vuole nome utente e password";
        QTest::newRow("not an address") << "http://127.0.0.1:%PORT%" << "" << 2 << "mqtt://host";
        QTest::newRow("port not a number") << "mqtt://127.0.0.1:uno" << "" << 2 << "da 1 a 65535";
        QTest::newRow("host does not resolve") << "mqtt://broker.serra.invalid" << "" << 1
                                               << "broker.serra.invalid non corrisponde a nessun indirizzo";
        QTest::newRow("nothing listens") << "mqtt://127.0.0.1:%FREE%" << "" << 1 << "connessione rifiutata";
        QTest::newRow("hangs up at once") << "mqtt://127.0.0.1:%HANGUP%" << "" << 1 << "chiuso la connessione";
        // The URL cell carries --mqtt-ca and the CA path too, split off into their own arguments
        // by the space split below.
        QTest::newRow("tls") << "mqtts://localhost:%TLSPORT% --mqtt-ca %CA%" << "" << 0 << "tls: yes";
        QTest::newRow("tls, certificate of another name") << "mqtts://127.0.0.1:%TLSPORT% --mqtt-ca %CA%" << "" << 1
                                                          << "non è valido per 127.0.0.1";
        QTest::newRow("tls, unknown authority") << "mqtts://localhost:%TLSPORT%" << "" << 1 << "connessione TLS";
    }
    void checkMqttSaysWhatFailed()
    {
        QFETCH(QString, url);
        QFETCH(QString, password);
        QFETCH(int, code);
        QFETCH(QString, says);
        // Built for every row, though only the hangs-up row uses its port.
        HangingUpServer hangup;
        // Each replace works in place and returns the string, so the calls chain.
        url.replace("%PORT%", QString::number(m_broker.port))
            .replace("%PWPORT%", QString::number(m_broker.passwordPort))
            .replace("%FREE%", QString::number(freeLoopbackPort()))
            .replace("%HANGUP%", QString::number(hangup.port))
            .replace("%TLSPORT%", QString::number(m_broker.tlsPort))
            .replace("%CA%", m_broker.caFile());
        CliSetup cli;
        // The settings path points at a file in m_dir that no step creates, so the options come
        // from the command line.
        cli.env = {{"ZELVANE_MQTT_SETTINGS", m_dir.filePath("none.ini")}, {"ZELVANE_MQTT_PASSWORD", password}};
        // Splitting on spaces turns "URL --mqtt-ca path" into three separate arguments.
        const CliRun run = runTool(QStringList{"check-mqtt"} + url.split(u' '), cli);
        const QString all = run.text() + run.err;
        QVERIFY2(run.code == code, qPrintable(all));
        QVERIFY2(all.contains(says), qPrintable(all));
        // Neither output stream may repeat the password it was given.
        if (!password.isEmpty())
            QVERIFY(!all.contains(password));
        // On failure the reason is exactly one line on stderr.
        if (code != 0)
            QCOMPARE(run.err.count(u'\n'), 1);
    }
};

// Runs without a GUI; the tests need the event loop for the QTRY waits and the QProcess.
QTEST_GUILESS_MAIN(BrokerTest)
#include "tst_broker.moc"
