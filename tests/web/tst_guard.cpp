/*
 * Checks the web layer's request guard, its data-folder path lookup and its live event feed as
 * plain functions, with no server running. Table rows give guardRequest an AccessRule and the
 * parsed facts of one request, and compare the status it returns; 0 means the request may go on. A
 * second table puts real files and symbolic links in a temporary folder and checks which names
 * fileInDataFolder resolves to a path inside the data folder. The last test fills a LiveFeed with
 * batches at chosen times and checks resuming by event id and dropping by age.
 */
#include "web/LiveFeed.h"
#include "web/RequestGuard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zelvane::web;

class GuardTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusesByHostOriginTokenAndMethod_data();
    void refusesByHostOriginTokenAndMethod();
    void pathsStayInTheDataFolder_data();
    void pathsStayInTheDataFolder();
    void feedResumesAfterTheLastEventSeen();
};

// The network rows spell this token out in their cookie, header and query strings, and the prefix
// row uses it cut short, so changing it means changing those rows too.
static const std::string kToken = "s3cret-token-of-the-lab";

void GuardTest::refusesByHostOriginTokenAndMethod_data()
{
    // Rows with network false use a rule with only the loopback address and no token; rows with
    // network true use a LAN address, an extra host name and the token. The status is what
    // guardRequest must return, 0 when the request may proceed.
    QTest::addColumn<bool>("network");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("origin"); // "-" for none
    QTest::addColumn<QString>("cookie");
    QTest::addColumn<QString>("authorization");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("status");

    QTest::newRow("loopback page") << false << "GET" << "127.0.0.1:8180" << "-" << "" << "" << "/" << 0;
    QTest::newRow("localhost name") << false << "HEAD" << "localhost:8180" << "-" << "" << "" << "/" << 0;
    QTest::newRow("ipv6 loopback") << false << "GET" << "[::1]:8180" << "-" << "" << "" << "/" << 0;
    QTest::newRow("own origin") << false << "GET" << "127.0.0.1:8180" << "http://127.0.0.1:8180" << "" << "" << "/" << 0;
    // A host name the rule does not list is refused on the right port, and a listed address on
    // another port is refused as well.
    QTest::newRow("rebound name") << false << "GET" << "evil.example:8180" << "-" << "" << "" << "/" << 403;
    QTest::newRow("other port") << false << "GET" << "127.0.0.1:80" << "-" << "" << "" << "/" << 403;
    QTest::newRow("no host") << false << "GET" << "" << "-" << "" << "" << "/" << 403;
    QTest::newRow("foreign origin") << false << "GET" << "127.0.0.1:8180" << "http://evil.example" << "" << ""
                                    << "/" << 403;
    // Only an origin matching the rule's host with the http scheme passes; the literal "null" and
    // the same host over https both count as foreign.
    QTest::newRow("null origin") << false << "GET" << "127.0.0.1:8180" << "null" << "" << "" << "/" << 403;
    QTest::newRow("https origin") << false << "GET" << "127.0.0.1:8180" << "https://127.0.0.1:8180" << "" << ""
                                  << "/" << 403;
    // Method refusals come back as 405 rather than 403, and only GET and HEAD are shown passing.
    QTest::newRow("post") << false << "POST" << "127.0.0.1:8180" << "-" << "" << "" << "/" << 405;
    QTest::newRow("delete") << false << "DELETE" << "127.0.0.1:8180" << "-" << "" << "" << "/" << 405;
    // A missing token gives 401, while a wrong or truncated one gives 403; the prefix row shows
    // that the whole value is compared, not a leading match.
    QTest::newRow("network no token") << true << "GET" << "192.168.1.20:8180" << "-" << "" << "" << "/" << 401;
    QTest::newRow("network wrong cookie") << true << "GET" << "192.168.1.20:8180" << "-" << "zelvane_token=nope"
                                          << "" << "/" << 403;
    QTest::newRow("network token prefix") << true << "GET" << "192.168.1.20:8180" << "-"
                                          << "zelvane_token=s3cret-token-of-the" << "" << "/" << 403;
    // The token cookie is found among several cookie pairs. The token may also come from a Bearer
    // authorization header or from a token query parameter on the target.
    QTest::newRow("network cookie") << true << "GET" << "192.168.1.20:8180" << "-"
                                    << "a=1; zelvane_token=s3cret-token-of-the-lab" << "" << "/api/state" << 0;
    QTest::newRow("network bearer") << true << "GET" << "192.168.1.20:8180" << "-" << ""
                                    << "Bearer s3cret-token-of-the-lab" << "/" << 0;
    QTest::newRow("network link") << true << "GET" << "serra-pc:8180" << "-" << "" << ""
                                  << "/?token=s3cret-token-of-the-lab" << 0;
    // The host is checked before the token, so a correct token from a foreign host still gets 403;
    // a correct token does not make POST acceptable either.
    QTest::newRow("network host before token") << true << "GET" << "evil.example:8180" << "-"
                                               << "zelvane_token=s3cret-token-of-the-lab" << "" << "/" << 403;
    QTest::newRow("network post with token") << true << "POST" << "192.168.1.20:8180" << "-" << ""
                                             << "Bearer s3cret-token-of-the-lab" << "/" << 405;
}

void GuardTest::refusesByHostOriginTokenAndMethod()
{
    QFETCH(bool, network);
    QFETCH(QString, method);
    QFETCH(QString, host);
    QFETCH(QString, origin);
    QFETCH(QString, cookie);
    QFETCH(QString, authorization);
    QFETCH(QString, target);
    QFETCH(int, status);

    AccessRule rule;
    if (network) {
        rule.hosts = ownHosts("192.168.1.20", 8180, {"serra-pc"});
        rule.token = kToken;
    } else {
        rule.hosts = ownHosts("127.0.0.1", 8180, {});
    }
    RequestFacts r;
    r.method = method.toStdString();
    r.host = host.toStdString();
    // The "-" marker leaves origin unset, which is not the same as sending an empty Origin value.
    if (origin != QLatin1String("-"))
        r.origin = origin.toStdString();
    r.cookie = cookie.toStdString();
    r.authorization = authorization.toStdString();
    r.target = target.toStdString();
    QCOMPARE(guardRequest(rule, r), status);
}

void GuardTest::pathsStayInTheDataFolder_data()
{
    // An empty expected value means fileInDataFolder must return nothing; otherwise the result
    // must equal the canonical data folder path joined with the expected name.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected"); // relative to the data folder; empty: refused

    QTest::newRow("plain") << "prova.txt" << "prova.txt";
    // Percent escapes in the name are decoded, so %40 becomes @ and %20 a blank. An escaped slash,
    // escaped or doubly escaped dots, a backslash, a leading slash and a leading dot are all
    // refused.
    QTest::newRow("sub folder") << "serra/a%40b.txt" << "serra/a@b.txt";
    QTest::newRow("encoded blank") << "due%20parole.txt" << "due parole.txt";
    QTest::newRow("dot dot") << "../outside.txt" << "";
    QTest::newRow("dot dot inside") << "serra/../prova.txt" << "";
    QTest::newRow("encoded dots") << "%2e%2e/outside.txt" << "";
    QTest::newRow("encoded dots upper") << "%2E%2E/outside.txt" << "";
    QTest::newRow("encoded slash") << "serra%2fa%40b.txt" << "";
    QTest::newRow("double encoded") << "%252e%252e/outside.txt" << "";
    QTest::newRow("backslash") << "serra\\a@b.txt" << "";
    QTest::newRow("absolute") << "/etc/passwd" << "";
    QTest::newRow("hidden") << ".segreto.txt" << "";
    // fuori.txt and dentro.txt are symbolic links made by the test. The one leading outside the
    // data folder is refused; the one leading to prova.txt inside resolves to its target's path.
    // Folders and missing names are refused too.
    QTest::newRow("link out") << "fuori.txt" << "";
    QTest::newRow("link inside") << "dentro.txt" << "prova.txt";
    QTest::newRow("folder") << "serra" << "";
    QTest::newRow("missing") << "nessuno.txt" << "";
}

void GuardTest::pathsStayInTheDataFolder()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);

    QTemporaryDir top;
    // The data folder is a child of the temporary folder, so outside.txt sits one step above it,
    // where an escaping name would land.
    const QString data = top.path() + QStringLiteral("/dati");
    QVERIFY(QDir().mkpath(data + QStringLiteral("/serra")));
    for (const QString &name : {QStringLiteral("/dati/prova.txt"), QStringLiteral("/dati/serra/a@b.txt"),
                                QStringLiteral("/dati/due parole.txt"), QStringLiteral("/dati/.segreto.txt"),
                                QStringLiteral("/outside.txt")}) {
        QFile f(top.path() + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(QFile::link(top.path() + QStringLiteral("/outside.txt"), data + QStringLiteral("/fuori.txt")));
    QVERIFY(QFile::link(data + QStringLiteral("/prova.txt"), data + QStringLiteral("/dentro.txt")));

    // On refusal, QVERIFY2 prints whatever path was returned by mistake.
    const auto found = fileInDataFolder(data, path.toStdString());
    if (expected.isEmpty()) {
        QVERIFY2(!found, qPrintable(found.value_or(QString())));
    } else {
        QVERIFY(found);
        // The comparison uses canonicalPath because the temporary folder itself may lie under a
        // symbolic link, and links inside resolve to their targets.
        QCOMPARE(*found, QDir(data).canonicalPath() + u'/' + expected);
    }
}

void GuardTest::feedResumesAfterTheLastEventSeen()
{
    // The window is 60000 ms. Batches added at 0, 1000, 2000, 3000 and 4000 ms get ids 1 to 5 in
    // order, while b.first, reported as n, goes 0, 2, 4, 6, 8.
    LiveFeed feed(60000);
    ReadingBatch b;
    b.increspature = {1, 2};
    b.marea = {3, 4};
    b.offsetsMs = {0, 10};
    for (int i = 0; i < 5; ++i) {
        b.first = i * 2;
        feed.add(b, 1000 * i);
    }
    QCOMPARE(feed.since(std::nullopt).size(), std::size_t(5));
    // since(3) returns the events after id 3, which are ids 4 and 5; the second one carries n 8
    // from the fifth batch. since(5) is empty because 5 is the newest id.
    const auto after3 = feed.since(3);
    QCOMPARE(after3.size(), std::size_t(2));
    QVERIFY(after3[0]->starts_with("id: 4\n"));
    QVERIFY(after3[1]->find("\"n\":8,") != std::string::npos);
    QVERIFY(feed.since(5).empty());
    // Events older than the window go; a viewer away longer gets what is left.
    feed.add(b, 62500);
    // Adding id 6 at 62500 ms moves the cutoff to 2500 ms, so ids 1 to 3 (at 0, 1000 and 2000 ms)
    // are dropped. since(1) then returns ids 4, 5 and 6: a viewer asking past a dropped id gets
    // what is left.
    const auto all = feed.since(1);
    QCOMPARE(all.size(), std::size_t(3));
    QVERIFY(all[0]->starts_with("id: 4\n"));
    // eventText gives the SSE text of one event: the id, the event name r, and a JSON data line.
    // In that line, n is b.first (8 after the loop), t is startMs left at 0, d holds the offsets,
    // i the increspature values and a the marea values.
    QCOMPARE(LiveFeed::eventText(7, b),
             std::string("id: 7\nevent: r\ndata: {\"r\":0,\"n\":8,\"t\":0,\"m\":0,\"d\":[0,10],\"i\":[1,2],\"a\":[3,4]}\n\n"));
}

QTEST_GUILESS_MAIN(GuardTest)
#include "tst_guard.moc"
