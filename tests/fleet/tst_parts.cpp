// The publisher's parts without a broker: addresses, the second summaries,
// the settings file's password rule and the disk queue.

#include "fleet/DiskQueue.h"
#include "fleet/FleetMessages.h"
#include "fleet/FleetSettings.h"
#include "fleet/MqttAddress.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace zelvane::fleet;

// Tests the address parser, the per-second summary, the settings password rule and the disk
// journal without any broker.
class PartsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parsesAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("shown");   // display() when ok, a piece of the reason when not
        // Ports are filled in by default, 1883 for mqtt and 8883 for mqtts.
        QTest::newRow("plain") << "mqtt://serra.local" << true << "mqtt://serra.local:1883";
        QTest::newRow("tls default port") << "mqtts://serra.local" << true << "mqtts://serra.local:8883";
        // The scheme is matched without case and shown in lower case; a lone trailing slash is
        // accepted and dropped.
        QTest::newRow("user and port") << "MQTT://ugo@10.0.0.5:1884/" << true << "mqtt://ugo@10.0.0.5:1884";
        QTest::newRow("ipv6") << "mqtt://[::1]:1883" << true << "mqtt://[::1]:1883";
        QTest::newRow("port at the top") << "mqtt://h:65535" << true << "mqtt://h:65535";
        // Rejected addresses are checked for a piece of their reason, not the whole text.
        QTest::newRow("other scheme") << "http://serra.local" << false << "mqtt://host";
        QTest::newRow("no scheme") << "serra.local:1883" << false << "mqtt://host";
        QTest::newRow("port zero") << "mqtt://h:0" << false << "65535";
        QTest::newRow("port too high") << "mqtt://h:65536" << false << "65535";
        // A port must be plain digits from 1 to 65535: 0, 65536 and +80 all fail.
        QTest::newRow("port signed") << "mqtt://h:+80" << false << "65535";
        QTest::newRow("port empty") << "mqtt://h:" << false << "porta";
        QTest::newRow("no host") << "mqtt://ugo@:1883" << false << "host";
        QTest::newRow("path") << "mqtt://h/zelvane" << false << "path";
        // A password in the URL is refused, and the reason points to the password variable.
        QTest::newRow("password") << "mqtt://ugo:segreto@h" << false << "ZELVANE_MQTT_PASSWORD";
        // An IPv6 host has to be in brackets; the reason shows the bracketed form.
        QTest::newRow("bare ipv6") << "mqtt://::1" << false << "[::1]";
    }
    void parsesAddresses()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, shown);
        QString error;
        // Gives either an address or an empty optional with the reason in error.
        const std::optional<MqttAddress> a = MqttAddress::parse(text, &error);
        QCOMPARE(a.has_value(), ok);
        if (ok) {
            QCOMPARE(a->display(), shown);
        } else {
            QVERIFY2(error.contains(shown), qPrintable(error));
            // A password typed into the address is never repeated back.
            QVERIFY(!error.contains(QLatin1String("segreto")));
        }
    }

    // Three readings in one second, then one in the next: the first second is
    // told with its volts (6 V over 256 steps), rounded to 0.1 mV.
    void summarisesWholeSeconds()
    {
        // A summary comes back only when a reading from a later second closes the current one.
        SummaryBuilder b;
        const QDateTime t0(QDate(2026, 12, 11), QTime(10, 15, 30), Qt::UTC);
        QVERIFY(!b.add(0, 10, t0));
        QVERIFY(!b.add(128, 20, t0.addMSecs(10)));
        QVERIFY(!b.add(255, 30, t0.addMSecs(999)));
        // The first reading of 10:15:31 closes 10:15:30 and starts the next second.
        const std::optional<SecondSummary> s = b.add(7, 7, t0.addMSecs(1000));
        QVERIFY(s);
        const QJsonObject o = QJsonDocument::fromJson(summaryPayload(*s)).object();
        QCOMPARE(o.value("time").toString(), QStringLiteral("2026-12-11T10:15:30Z"));
        QCOMPARE(o.value("readings").toInt(), 3);
        const QJsonObject i = o.value("increspature").toObject();
        QCOMPARE(i.value("min").toDouble(), 0.0);
        QCOMPARE(i.value("mean").toDouble(), 2.9922); // 383/3 × 6/256 = 2.99219
        QCOMPARE(i.value("max").toDouble(), 5.9766);  // 255 × 6/256 = 5.97656
        const QJsonObject m = o.value("marea").toObject();
        QCOMPARE(m.value("min").toDouble(), 0.2344);  // 0.234375
        QCOMPARE(m.value("mean").toDouble(), 0.4688); // 0.46875
        QCOMPARE(m.value("max").toDouble(), 0.7031);  // 0.703125
        // environment is left out when the summary has none and written as given when set.
        QVERIFY(!o.contains("environment")); // a device that sends none
        SecondSummary withSurroundings = *s;
        withSurroundings.environment = {{"T", 21.5}, {"L", 830}};
        const QJsonObject e = QJsonDocument::fromJson(summaryPayload(withSurroundings)).object();
        QCOMPARE(e.value("environment").toObject(), (QJsonObject{{"T", 21.5}, {"L", 830}}));
        // flush hands back the second still open, here the lone reading at 10:15:31.
        const std::optional<SecondSummary> last = b.flush();
        QVERIFY(last);
        QCOMPARE(last->count, 1);
        QCOMPARE(isoUtc(last->second, true), QStringLiteral("2026-12-11T10:15:31Z"));
        // A second flush with nothing open gives nothing.
        QVERIFY(!b.flush());
    }

    // Only the owner may read a settings file that holds a password.
    void refusesAPasswordOthersMayRead_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("ok");
        QTest::newRow("owner only") << 0600 << true;
        QTest::newRow("group reads") << 0640 << false;
        QTest::newRow("all read") << 0644 << false;
    }
    void refusesAPasswordOthersMayRead()
    {
        QFETCH(int, mode);
        QFETCH(bool, ok);
        // With the variable unset the password can come only from the file.
        qunsetenv(kMqttPasswordVariable);
        QTemporaryDir dir;
        const QString path = dir.filePath("mqtt.ini");
        FleetSettings written;
        written.url = "mqtt://ugo@serra";
        // A space and quotes check that the password round-trips through the file unchanged.
        written.password = "pomodoro \"42\"";
        written.keepaliveSeconds = 7;
        QString error;
        QVERIFY2(written.write(path, &error), qPrintable(error));
        struct stat st{};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        // write itself leaves the file readable by its owner only.
        QCOMPARE(int(st.st_mode & 0777), 0600);
        // Mode of the file is changed after writing, so read sees the mode the row gives.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
        FleetSettings read;
        // read succeeds or fails by the file's mode; with 0640 or 0644 the error tells how to fix
        // the mode and never shows the password.
        QCOMPARE(FleetSettings::read(path, read, &error), ok);
        if (ok) {
            QCOMPARE(read.password, written.password);
            QCOMPARE(read.keepaliveSeconds, 7);
            QCOMPARE(read.url, written.url);
        } else {
            QVERIFY(error.contains("chmod 600"));
            QVERIFY(!error.contains("pomodoro"));
        }
    }

    // Writes a journal, appends a half-written line as a crash would, and checks that reopening
    // keeps the whole lines and drops the torn one.
    void queueKeepsOrderAndCutsATornLine()
    {
        QTemporaryDir dir;
        QString error;
        std::int64_t firstSeq = 0;
        {
            DiskQueue q;
            // The second argument is the queue's limit in messages; 100 is far above what this
            // test adds.
            QVERIFY2(q.open(dir.path(), 100, &error), qPrintable(error));
            QVERIFY(q.append({MessageKind::Summary, "z/summary", "{\"n\":1}", false}, &error));
            QVERIFY(q.append({MessageKind::Event, "z/event", "{\"n\":2}", false}, &error));
            // A space in the topic and in the payload, with retain set, must all survive the
            // journal.
            QVERIFY(q.append({MessageKind::Summary, "z/sum mary", "{\"n\": 3}", true}, &error));
            QVERIFY(q.sync(&error));
            firstSeq = q.entries().front().seq;
            // Marks the first message as done, so reopening must not bring it back.
            q.done(firstSeq);
        }
        // A crash in the middle of a line.
        QFile journal(dir.filePath("queue.journal"));
        QVERIFY(journal.open(QIODevice::Append));
        // A line cut off in the middle, with no closing brace and no newline.
        journal.write("M 99 0 0 40 z/summary {\"n\":");
        journal.close();

        DiskQueue q;
        QVERIFY2(q.open(dir.path(), 100, &error), qPrintable(error));
        // The done entry and the torn line are both gone; the two whole entries remain.
        QCOMPARE(q.size(), std::size_t(2));
        QCOMPARE(q.entries()[0].payload, QByteArray("{\"n\":2}"));
        QCOMPARE(q.entries()[0].kind, MessageKind::Event);
        QCOMPARE(q.entries()[1].topic, QStringLiteral("z/sum mary"));
        QCOMPARE(q.entries()[1].payload, QByteArray("{\"n\": 3}"));
        QVERIFY(q.entries()[1].retain);
        QVERIFY(q.append({MessageKind::Loss, "z/loss", "{\"n\":4}", false}, &error));
        // Sequence numbers keep rising across reopen, so a new entry never takes an old one's
        // number.
        QVERIFY(q.entries()[2].seq > q.entries()[1].seq);
        QVERIFY(q.entries()[1].seq > firstSeq);
        // The torn text is cut, not ended with a newline before the next entry.
        QVERIFY(!journal.open(QIODevice::ReadOnly) || !journal.readAll().contains("\"n\":\nM"));
    }

    // Limit 3: each new message pushes out the oldest summary not yet sent;
    // events and losses stay, and a summary with none older to replace gives way itself.
    void queueBoundDropsOldestSummariesOnly()
    {
        // Trace with limit 3: S3 pushes out S2 (S1 is sent); after unsendAll, L1 pushes out S1; E2
        // pushes out S3; E3 finds no summary and the queue grows to four; S4 has no older summary
        // and is dropped itself. Four summaries dropped in all.
        QTemporaryDir dir;
        QString error;
        // Lists the payloads in queue order, joined by commas, to compare with the expected order.
        const auto names = [](DiskQueue &q) {
            QStringList out;
            for (const DiskQueue::Entry &e : q.entries())
                out << QString::fromUtf8(e.payload);
            return out.join(u',');
        };
        {
            DiskQueue q;
            QVERIFY(q.open(dir.path(), 3, &error));
            const auto add = [&](MessageKind k, const char *name) { QVERIFY(q.append({k, "t", name, false}, &error)); };
            add(MessageKind::Event, "E1");
            add(MessageKind::Summary, "S1");
            add(MessageKind::Summary, "S2");
            // A summary marked sent is passed over when choosing which summary to drop.
            q.entries()[1].sent = true; // S1 is with the broker: it cannot give way
            add(MessageKind::Summary, "S3");
            QCOMPARE(names(q), QStringLiteral("E1,S1,S3"));
            q.unsendAll();
            // unsendAll clears the sent mark, so S1 may now be dropped.
            add(MessageKind::Loss, "L1");
            QCOMPARE(names(q), QStringLiteral("E1,S3,L1"));
            add(MessageKind::Event, "E2");
            QCOMPARE(names(q), QStringLiteral("E1,L1,E2"));
            add(MessageKind::Event, "E3");
            QCOMPARE(names(q), QStringLiteral("E1,L1,E2,E3"));
            add(MessageKind::Summary, "S4");
            QCOMPARE(names(q), QStringLiteral("E1,L1,E2,E3"));
            // S2, S1, S3 and S4 make four.
            QCOMPARE(q.droppedSummaries(), std::int64_t(4));
            QVERIFY(q.sync(&error));
        }
        // What is on disk after sync reads back in the same order.
        DiskQueue again;
        QVERIFY(again.open(dir.path(), 3, &error));
        QCOMPARE(names(again), QStringLiteral("E1,L1,E2,E3"));
    }

    // A second queue on a folder that is already open fails, and the error names the folder.
    void queueFolderServesOneProgram()
    {
        QTemporaryDir dir;
        QString error;
        DiskQueue first;
        QVERIFY(first.open(dir.path(), 10, &error));
        DiskQueue second;
        QVERIFY(!second.open(dir.path(), 10, &error));
        QVERIFY2(error.contains(dir.path()), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(PartsTest)
#include "tst_parts.moc"
