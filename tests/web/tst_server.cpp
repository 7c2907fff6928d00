/*
 * Runs the real WebServer and the zelvane-cli tool end to end, speaking raw HTTP over TCP sockets.
 * initTestCase records a short file with the tool, then starts two servers on that folder, one
 * open to this computer and one asking for a token, and the test functions share them. The helpers
 * build requests, pull the status and body out of a reply and parse SSE events. The later tests
 * launch the tool's serve command as a child process and check its output lines, the files it
 * writes and its refusals.
 */
#include "web/WebServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace zelvane::web;

namespace {

// Sends `raw` and reads until the server closes, `until` shows up, or
// `waitMs` passes.
QByteArray exchange(int port, const QByteArray &raw, int waitMs = 5000, const QByteArray &until = {})
{
    // The "no connection" text has no HTTP status line, so statusOf turns it into -1.
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    if (!s.waitForConnected(2000))
        return "no connection";
    s.write(raw);
    s.flush();
    QByteArray got;
    QElapsedTimer t;
    t.start();
    // Each pass waits at most 50 ms for data. A stream that never closes is left when the until
    // marker appears or waitMs runs out; a socket closed by the server is read once more before
    // leaving.
    while (t.elapsed() < waitMs) {
        if (s.waitForReadyRead(50))
            got += s.readAll();
        if (!until.isEmpty() && got.contains(until))
            break;
        if (s.state() != QAbstractSocket::ConnectedState) {
            got += s.readAll();
            break;
        }
    }
    return got;
}

QByteArray get(int port, const QByteArray &target, const QByteArray &extra = {})
{
    // Connection: close lets exchange return as soon as the server closes, instead of waiting out
    // waitMs. Each extra header line must end in CRLF.
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
           + "\r\nConnection: close\r\n" + extra + "\r\n";
}

int statusOf(const QByteArray &reply)
{
    // Takes the three digits after "HTTP/1.1 ": for "HTTP/1.1 404 Not Found", mid(9, 3) is "404".
    // Anything else, including an empty reply, gives -1.
    return reply.startsWith("HTTP/1.1 ") ? reply.mid(9, 3).toInt() : -1;
}

QByteArray bodyOf(const QByteArray &reply)
{
    // Everything after the first blank line; with no blank line there is no body.
    const int at = reply.indexOf("\r\n\r\n");
    return at < 0 ? QByteArray() : reply.mid(at + 4);
}

ReadingBatch batch(std::int64_t first, int count)
{
    ReadingBatch b;
    b.first = first;
    // Start times are 10 ms per reading number. Each reading carries first + i, cut to a byte, as
    // its increspature value, so batch(20, 10) holds readings 20 to 29 with offsets 0 to 90.
    b.startMs = 1'800'000'000'000 + first * 10;
    for (int i = 0; i < count; ++i) {
        b.increspature.push_back(std::uint8_t(first + i));
        b.marea.push_back(128);
        b.offsetsMs.push_back(i * 10);
    }
    return b;
}

// The reading numbers ("n") of the events in an SSE text, and their ids.
QList<std::pair<int, int>> events(const QByteArray &text)
{
    QList<std::pair<int, int>> out;
    // Matches only events of recorder 0 whose data begins with r and then n, capturing the event
    // id and n.
    static const QRegularExpression re(QStringLiteral("id: (\\d+)\nevent: r\ndata: \\{\"r\":0,\"n\":(\\d+),"));
    auto it = re.globalMatch(QString::fromUtf8(text));
    while (it.hasNext()) {
        const auto m = it.next();
        out.append({m.captured(1).toInt(), m.captured(2).toInt()});
    }
    return out;
}

} // namespace

class ServerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void refusals_data();
    void refusals();
    void pageLanguageFollowsTheBrowser_data();
    void pageLanguageFollowsTheBrowser();
    void csvDownloadIsTheToolsExport();
    void liveStreamResumesWithoutGapOrRepeat();
    void limitsOnHeadsSlowSendersAndConnections();
    void serveRecordsSeveralRecorders();
    void serveRefusesBadRecorderLists_data();
    void serveRefusesBadRecorderLists();
    void serveRefusesAnExistingRecording();

private:
    // Data folder served by both servers; it holds the recording and the settings file.
    QTemporaryDir m_dir;
    // Path of the recording as printed by the record command.
    QString m_recording;
    std::unique_ptr<WebServer> m_open;    // this computer only
    std::unique_ptr<WebServer> m_guarded; // asks for the token
};

static const std::string kToken = "token-for-the-tests-0123456789";

void ServerTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QProcess record;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The recording's 11 seconds run with ZELVANE_TEST_CLOCK_SPEED set to 100, and the process is
    // given 30 s to finish.
    env.insert(QStringLiteral("ZELVANE_TEST_CLOCK_SPEED"), QStringLiteral("100"));
    record.setProcessEnvironment(env);
    record.start(QStringLiteral(ZELVANE_CLI),
                 {QStringLiteral("record"), QStringLiteral("--seconds"), QStringLiteral("11"), QStringLiteral("--out"),
                  m_dir.filePath(QStringLiteral("prova.txt"))});
    QVERIFY(record.waitForFinished(30000));
    QCOMPARE(record.exitCode(), 0);
    // The tool's standard output is the path of the file it wrote; later tests serve and export
    // that file.
    m_recording = QString::fromUtf8(record.readAllStandardOutput()).trimmed();
    QVERIFY(QFileInfo(m_recording).isFile());
    // A settings file with a token line is placed in the served folder, so the refusals table can
    // check that /files/ does not hand it out.
    QFile secret(m_dir.filePath(QStringLiteral("Zelvane_web.ini")));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("token=\"x\"\n");
    secret.close();

    WebServer::Config c;
    c.dataFolder = m_dir.path();
    // The short head timeout and the four-connection limit are what
    // limitsOnHeadsSlowSendersAndConnections relies on.
    c.headTimeoutMs = 300;
    c.maxConnections = 4;
    m_open = std::make_unique<WebServer>(c);
    QString error;
    QVERIFY2(m_open->start(&error), qPrintable(error));
    // The same config plus the token starts the guarded server, so both servers share the folder
    // and the limits.
    c.token = kToken;
    m_guarded = std::make_unique<WebServer>(c);
    QVERIFY2(m_guarded->start(&error), qPrintable(error));
}

void ServerTest::refusals_data()
{
    QTest::addColumn<bool>("guarded");
    QTest::addColumn<QByteArray>("request"); // %P is the port
    QTest::addColumn<int>("status");

    // Every row except the one with a body ends its head with Connection: close and the blank
    // line.
    const QByteArray tail = "Connection: close\r\n\r\n";
    QTest::newRow("page") << false << "GET / HTTP/1.1\r\nHost: 127.0.0.1:%P\r\n" + tail << 200;
    QTest::newRow("head") << false << "HEAD /api/state HTTP/1.1\r\nHost: localhost:%P\r\n" + tail << 200;
    QTest::newRow("foreign host") << false << "GET / HTTP/1.1\r\nHost: evil.example:%P\r\n" + tail << 403;
    QTest::newRow("foreign origin") << false
                                    << "GET /api/state HTTP/1.1\r\nHost: 127.0.0.1:%P\r\nOrigin: http://evil.example\r\n"
                                           + tail
                                    << 403;
    QTest::newRow("post") << false << "POST /api/state HTTP/1.1\r\nHost: 127.0.0.1:%P\r\nContent-Length: 0\r\n" + tail
                          << 405;
    // Its body unread, the answer must still arrive rather than a reset.
    QTest::newRow("post with body") << false
                                    << QByteArray("POST /api/state HTTP/1.1\r\nHost: 127.0.0.1:%P\r\nContent-Length: 5\r\n\r\nhello")
                                    << 405;
    QTest::newRow("put") << false << "PUT /files/x HTTP/1.1\r\nHost: 127.0.0.1:%P\r\n" + tail << 405;
    // Names leaving the files area, plain or escaped, and the settings file all answer 404, the
    // same as an unknown path.
    QTest::newRow("dot dot") << false << "GET /files/../etc/passwd HTTP/1.1\r\nHost: 127.0.0.1:%P\r\n" + tail << 404;
    QTest::newRow("encoded dots") << false << "GET /files/%2e%2e/%2e%2e/etc/passwd HTTP/1.1\r\nHost: 127.0.0.1:%P\r\n" + tail
                                  << 404;
    QTest::newRow("settings file") << false << "GET /files/Zelvane_web.ini HTTP/1.1\r\nHost: 127.0.0.1:%P\r\n" + tail
                                   << 404;
    QTest::newRow("unknown") << false << "GET /admin HTTP/1.1\r\nHost: 127.0.0.1:%P\r\n" + tail << 404;
    // The guarded server answers 401 without a token and 403 with a wrong one. A token in the link
    // gives 303 and sets it as a cookie, which later requests can then carry.
    QTest::newRow("no token") << true << "GET / HTTP/1.1\r\nHost: 127.0.0.1:%P\r\n" + tail << 401;
    QTest::newRow("wrong token") << true << "GET / HTTP/1.1\r\nHost: 127.0.0.1:%P\r\nCookie: zelvane_token=guess\r\n" + tail
                                 << 403;
    QTest::newRow("token cookie") << true
                                  << "GET /api/state HTTP/1.1\r\nHost: 127.0.0.1:%P\r\nCookie: zelvane_token="
                                         + QByteArray::fromStdString(kToken) + "\r\n" + tail
                                  << 200;
    QTest::newRow("token link") << true
                                << "GET /?token=" + QByteArray::fromStdString(kToken)
                                       + " HTTP/1.1\r\nHost: 127.0.0.1:%P\r\n" + tail
                                << 303;
}

void ServerTest::refusals()
{
    QFETCH(bool, guarded);
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    const int port = (guarded ? m_guarded : m_open)->port();
    // replace changes the fetched copy in place, putting the server's actual port where %P stands,
    // since the Host check expects that port.
    const QByteArray reply = exchange(port, request.replace("%P", QByteArray::number(port)));
    QCOMPARE(statusOf(reply), status);
    if (status == 303)
        QVERIFY(reply.contains("Set-Cookie: zelvane_token=" + QByteArray::fromStdString(kToken) + "; Path=/; HttpOnly"));
    // Whatever the status, the token must not appear in the body, including the 303 reply that
    // sets it as a cookie.
    QVERIFY(!bodyOf(reply).contains(QByteArray::fromStdString(kToken)));
}

void ServerTest::pageLanguageFollowsTheBrowser_data()
{
    QTest::addColumn<QByteArray>("accept");
    QTest::addColumn<QByteArray>("lang");
    // Italian is the default. English is chosen when the browser weighs it above Italian and above
    // zero, and languages the page lacks, such as de and fr, are skipped. With "de;q=1, it;q=0.5,
    // en;q=0.7", de is skipped and en at 0.7 beats it at 0.5.
    QTest::newRow("none") << QByteArray() << QByteArray("it");
    QTest::newRow("english") << QByteArray("en-GB,en;q=0.9") << QByteArray("en");
    QTest::newRow("italian first") << QByteArray("it-IT,it;q=0.9,en;q=0.8") << QByteArray("it");
    QTest::newRow("english weighed higher") << QByteArray("de;q=1, it;q=0.5, en;q=0.7") << QByteArray("en");
    QTest::newRow("english refused") << QByteArray("en;q=0, fr") << QByteArray("it");
}

void ServerTest::pageLanguageFollowsTheBrowser()
{
    QFETCH(QByteArray, accept);
    QFETCH(QByteArray, lang);
    const int port = m_open->port();
    const QByteArray reply =
        exchange(port, get(port, "/", accept.isEmpty() ? QByteArray() : "Accept-Language: " + accept + "\r\n"));
    QVERIFY(bodyOf(reply).contains("<html lang=\"" + lang + "\">"));
}

void ServerTest::csvDownloadIsTheToolsExport()
{
    const QString expected = m_dir.filePath(QStringLiteral("atteso.csv"));
    QProcess tool;
    tool.start(QStringLiteral(ZELVANE_CLI), {QStringLiteral("export"), m_recording, QStringLiteral("--format"),
                                             QStringLiteral("csv"), QStringLiteral("--out"), expected});
    QVERIFY(tool.waitForFinished(30000));
    QCOMPARE(tool.exitCode(), 0);
    QFile f(expected);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray csv = f.readAll();
    // Over 1000 lines ensure that the byte-for-byte comparison below covers a real recording, not
    // an empty export.
    QVERIFY(csv.count('\n') > 1000);

    // The file name is percent-encoded for the URL, and the 20 s wait allows for the larger body.
    const QByteArray name = QUrl::toPercentEncoding(QFileInfo(m_recording).fileName());
    const QByteArray reply = exchange(m_open->port(), get(m_open->port(), "/export/csv/" + name), 20000);
    QCOMPARE(statusOf(reply), 200);
    QCOMPARE(bodyOf(reply), csv);
    QVERIFY(reply.contains("Content-Disposition: attachment"));
}

void ServerTest::liveStreamResumesWithoutGapOrRepeat()
{
    // Publishes three batches of ten readings, numbered from 0, 10 and 20. The stream never
    // closes, so exchange stops once the event with n 20 arrives. No other test here publishes to
    // m_open, so these three are all the feed holds.
    for (int i = 0; i < 3; ++i)
        m_open->publish(batch(i * 10, 10));
    const QByteArray first = exchange(m_open->port(), get(m_open->port(), "/api/live"), 3000, "\"n\":20,");
    const auto seen = events(first);
    QCOMPARE(seen.size(), 3);
    QCOMPARE(seen[0].second, 0);
    QCOMPARE(seen[2].second, 20);
    // Away while two more batches come; back with the number of the last one seen.
    m_open->publish(batch(30, 10));
    m_open->publish(batch(40, 10));
    // The id of the last event seen goes back in Last-Event-ID, as an EventSource does when it
    // reconnects. The reply must hold just the two batches published meanwhile, with ids
    // continuing from it by one.
    const QByteArray lastId = QByteArray::number(seen[2].first);
    const QByteArray again = exchange(m_open->port(), get(m_open->port(), "/api/live", "Last-Event-ID: " + lastId + "\r\n"),
                                      3000, "\"n\":40,");
    const auto resumed = events(again);
    QCOMPARE(resumed.size(), 2);
    QCOMPARE(resumed[0].second, 30);
    QCOMPARE(resumed[1].second, 40);
    QCOMPARE(resumed[0].first, seen[2].first + 1);
}

void ServerTest::limitsOnHeadsSlowSendersAndConnections()
{
    const int port = m_open->port();
    // A head over the limit is refused, not read on.
    const QByteArray big = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\nX-Junk: "
                           + QByteArray(9000, 'a') + "\r\n\r\n";
    // 431 is the HTTP status for request header fields that are too large.
    QCOMPARE(statusOf(exchange(port, big)), 431);

    // Slow senders are closed once their time is up, and meanwhile those past
    // the limit are turned away at once; the server still answers afterwards.
    std::vector<std::unique_ptr<QTcpSocket>> slow;
    // Four sockets, matching maxConnections, each send a request line but never finish the head,
    // holding every slot until the 300 ms head timeout.
    for (int i = 0; i < 4; ++i) {
        slow.push_back(std::make_unique<QTcpSocket>());
        slow.back()->connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        QVERIFY(slow.back()->waitForConnected(2000));
        slow.back()->write("GET / HTTP/1.1\r\n");
        slow.back()->flush();
    }
    // The 50 ms pause lets the server accept all four before the fifth connection arrives.
    QTest::qWait(50);
    const auto turnedAway = m_open->counters().turnedAway.load();
    // The fifth connection gets no bytes at all within 1 s, not an error page, and turnedAway
    // grows by exactly one.
    QCOMPARE(exchange(port, get(port, "/"), 1000), QByteArray());
    QCOMPARE(m_open->counters().turnedAway.load(), turnedAway + 1);
    // Each slow socket must end up closed by the server, given 2 s beyond the head timeout.
    for (auto &s : slow)
        QVERIFY(s->state() == QAbstractSocket::UnconnectedState || s->waitForDisconnected(2000));
    // A fresh request answering 200 shows that the slots freed by those closes can be used again.
    QCOMPARE(statusOf(exchange(port, get(port, "/api/state"))), 200);
}

// Two named recorders in one `serve`: each on the page under its name, each
// recording into a file named after it.
void ServerTest::serveRecordsSeveralRecorders()
{
    QTemporaryDir dir;
    QProcess serve;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZELVANE_TEST_CLOCK_SPEED"), QStringLiteral("100"));
    serve.setProcessEnvironment(env);
    // Port 0 in --listen leaves the choice of port to the system, so the port is read back from
    // the url line. The second recorder takes its name from the --name that follows it.
    serve.start(QStringLiteral(ZELVANE_CLI),
                {"serve", "--listen", "127.0.0.1:0", "--out", dir.filePath("prova.txt"), "--recorder",
                 "Pianta A=simulated", "--recorder", "simulated", "--name", "B"});
    QByteArray out;
    // Waits for four stdout lines: the url, a line not checked here, and one recording line per
    // recorder.
    QVERIFY(QTest::qWaitFor([&] { return (out += serve.readAllStandardOutput()).count('\n') >= 4; }, 10000));
    const QDate d = QDate::currentDate();
    // Day, month and year without padding, so the names match what serve builds from today's date.
    // The blank in Pianta A becomes a hyphen, and @0 follows the day.
    const QString day = QStringLiteral("%1-%2-%3").arg(d.day()).arg(d.month()).arg(d.year());
    const QString a = "prova_Pianta-A_" + day + "@0.txt";
    const QString b = "prova_B_" + day + "@0.txt";
    const QStringList lines = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(lines.size() == 4 && lines[0].startsWith("url: http://127.0.0.1:"), qPrintable(QString::fromUtf8(out)));
    QCOMPARE(lines.mid(2), (QStringList{"recording: " + dir.filePath(a), "recording: " + dir.filePath(b)}));
    const int port = lines[0].section(u':', 3).section(u'/', 0, 0).toInt();

    // Both in the live feed, each under its own number.
    const QByteArray live = exchange(port, get(port, "/api/live"), 5000, "data: {\"r\":1,");
    QVERIFY2(live.contains("data: {\"r\":0,") && live.contains("data: {\"r\":1,"), live.left(300).constData());
    // A recorder's status is handed to the server by its outlet's timer, not
    // with the readings: on a busy machine a poll may come before it.
    QStringList seen;
    const QStringList expected{"0 Pianta A " + a + " recording", "1 B " + b + " recording"};
    (void)QTest::qWaitFor([&] {
        seen.clear();
        const QJsonArray recorders = QJsonDocument::fromJson(bodyOf(exchange(port, get(port, "/api/state"))))
                                         .object()
                                         .value("recorders")
                                         .toArray();
        for (const QJsonValue &r : recorders)
            seen << QString::number(r["id"].toInt()) + ' ' + r["name"].toString() + ' ' + r["file"].toString() + ' '
                        + r["state"].toString();
        return seen == expected;
    }, 5000);
    QCOMPARE(seen, expected);

    // terminate asks serve to stop, and exit code 0 shows the stop was orderly; otherwise its
    // stderr is printed.
    serve.terminate();
    QVERIFY(serve.waitForFinished(10000));
    QVERIFY2(serve.exitCode() == 0, serve.readAllStandardError().constData());
    // Each recording of whole 2052-byte records, the last one finished at the stop.
    for (const QString &name : {a, b}) {
        const qint64 size = QFileInfo(dir.filePath(name)).size();
        QVERIFY2(size >= 2052 && size % 2052 == 0, qPrintable(name + ' ' + QString::number(size)));
    }
}

void ServerTest::serveRefusesBadRecorderLists_data()
{
    QTest::addColumn<QStringList>("recorders");
    QTest::addColumn<QString>("reason");
    // Two rows: a second recorder named A by --name, clashing with A=simulated, and a second
    // recorder given no name although there is more than one.
    QTest::newRow("same name") << QStringList{"--recorder", "A=simulated", "--recorder", "simulated", "--name", "A"}
                               << "zelvane-cli: serve: 'A' (simulated) and 'A' (simulated) have the same name";
    QTest::newRow("no name") << QStringList{"--recorder", "A=simulated", "--recorder", "simulated"}
                             << "zelvane-cli: serve: recorder 2 (simulated) needs a name";
}

// Refused before anything starts: no server, no file.
void ServerTest::serveRefusesBadRecorderLists()
{
    QFETCH(QStringList, recorders);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QProcess serve;
    serve.start(QStringLiteral(ZELVANE_CLI),
                QStringList{"serve", "--listen", "127.0.0.1:0", "--out", dir.filePath("prova.txt")} + recorders);
    QVERIFY(serve.waitForFinished(10000));
    // The exit code is 2 here, against 1 for an existing recording; stdout must stay empty, and
    // stderr must hold only the one reason line.
    QCOMPARE(serve.exitCode(), 2);
    QCOMPARE(serve.readAllStandardOutput(), QByteArray());
    const QString err = QString::fromUtf8(serve.readAllStandardError());
    QVERIFY2(err.startsWith(reason) && err.count(u'\n') == 1, qPrintable(err));
    // An empty folder shows that no recording file was created.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

// As `record` without --replace: refused before the server starts, and the
// recording already there is left as it was.
void ServerTest::serveRefusesAnExistingRecording()
{
    QTemporaryDir dir;
    // prova_B.txt is the name the command reports as existing for recorder B, so creating it first
    // makes serve refuse.
    const QString taken = dir.filePath("prova_B.txt");
    QFile file(taken);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("old") == 3);
    file.close();
    QProcess serve;
    serve.start(QStringLiteral(ZELVANE_CLI), {"serve", "--listen", "127.0.0.1:0", "--out", dir.filePath("prova.txt"),
                                              "--recorder", "A=simulated", "--recorder", "B=simulated"});
    QVERIFY(serve.waitForFinished(10000));
    // Exit code 1, with the taken path named in the only error line.
    QCOMPARE(serve.exitCode(), 1);
    QCOMPARE(serve.readAllStandardOutput(), QByteArray());
    QCOMPARE(QString::fromUtf8(serve.readAllStandardError()),
             QStringLiteral("zelvane-cli: serve: %1 exists already\n").arg(taken));
    // Only the old file remains, so recorder A's file was not created either, and the old file's
    // content is still "old".
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"prova_B.txt"});
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("old"));
}

QTEST_GUILESS_MAIN(ServerTest)
#include "tst_server.moc"
