/*
 * Tests the tool's check-update command against a loopback HTTP server in this process, judging by
 * the cookie the server sets. Each slot starts a server, chooses the cookies it answers with, runs
 * the tool through runCli and compares the exit code, the stdout lines and stderr. The exit codes
 * checked are 0 up to date, 3 newer version, 4 no version in the cookie, 1 no connection and 2 for
 * a bad argument.
 */
#include "fakes/LoopbackHttpServer.h"

#include "Version.h"

#include <QEventLoop>
#include <QProcess>
#include <QTest>
#include <QTimer>

using namespace zelvane::test;

namespace {

// What one run of the tool left: its exit code, its stdout cut into non-empty lines, and stderr
// whole.
struct Run
{
    int code = -1; // -1 when it crashed or had to be killed
    QStringList out;
    QString err;
};

// The tool runs while this process's event loop serves the version page.
// The cookie is asked for again for 300 ms, not 30 s (a test-only setting of the tool).
Run runCli(const QStringList &args, const QString &updateUrl = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Dropping ZELVANE_UPDATE_URL keeps an address in the test's own environment from reaching the
    // tool, so only updateUrl can set it.
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "ZELVANE_UPDATE_URL"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("ZELVANE_TEST_COOKIE_WAIT_MS"), QStringLiteral("300"));
    if (!updateUrl.isEmpty())
        env.insert(QStringLiteral("ZELVANE_UPDATE_URL"), updateUrl);
    process.setProcessEnvironment(env);

    QEventLoop loop;
    // The loop quits on whichever comes first, the tool finishing or the 20 s timer.
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    process.start(QStringLiteral(ZELVANE_CLI), QStringList{QStringLiteral("check-update")} + args);
    loop.exec();

    Run run;
    // Still running means the timer ended the loop: the tool is killed and reaped, and the run
    // keeps code -1 with no output.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // A crash leaves code at -1 whatever exitCode() holds.
    if (process.exitStatus() == QProcess::NormalExit)
        run.code = process.exitCode();
    // SkipEmptyParts drops the empty piece after the last newline, so "a\n" is one line.
    run.out = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The line the tool prints when the offered version equals v.
QString upTo(const QString &v)
{
    return QStringLiteral("message: Il tuo programma è già aggiornato all'ultima versione disponibile -> Ver.") + v;
}

} // namespace

class TestCliUpdate : public QObject
{
    Q_OBJECT

    // The program's own version and the next minor one, as the server offers them.
    const QString current = QStringLiteral("%1.%2").arg(zelvane::kVersionMajor).arg(zelvane::kVersionMinor);
    // One minor above the program's own, so the server offers something newer: a program at 2.7 is
    // offered 2.8.
    const QString next = QStringLiteral("%1.%2").arg(zelvane::kVersionMajor).arg(zelvane::kVersionMinor + 1);

private Q_SLOTS:
    void upToDate()
    {
        LoopbackHttpServer server;
        server.setCookies = {"ver=" + current.toLatin1()};
        const Run run = runCli({QStringLiteral("--url"), server.base().toString()});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out, QStringList{upTo(current)});
        // A single request: with the version in the cookie nothing is fetched again.
        QCOMPARE(server.paths, QByteArrayList{"/zelvane/index.htm"});
    }

    void newerVersionPrintsTheDownloadPage()
    {
        LoopbackHttpServer server;
        // The ver pair sits between others joined by '&', so the tool has to pick it out.
        server.setCookies = {"a=1&ver=" + next.toLatin1() + "&b=2"};
        // The address may also come from the environment.
        const Run run = runCli({}, server.base().toString());
        QCOMPARE(run.code, 3);
        QCOMPARE(run.out.size(), 2);
        QVERIFY(run.out.at(0).startsWith(
            QStringLiteral("message: E' disponibile una versione più aggiornata del programma (Versione ") + next
            + u')'));
        QCOMPARE(run.out.at(1), QStringLiteral("download: ") + server.base().toString() + QStringLiteral("/zelvane/"));
    }

    void cookieWithoutVersion()
    {
        LoopbackHttpServer server;
        // A cookie without ver: code 4, the reason on stderr, nothing on stdout.
        server.setCookies = {"session=42"};
        const Run run = runCli({QStringLiteral("--url"), server.base().toString()});
        QCOMPARE(run.code, 4);
        QVERIFY(run.out.isEmpty());
        QVERIFY(run.err.contains(QStringLiteral("no version")));
    }

    void noCookieAndNoServer()
    {
        // A server that answers without the cookie: no version, after the retries.
        LoopbackHttpServer server;
        Run run = runCli({QStringLiteral("--url"), server.base().toString()});
        QCOMPARE(run.code, 4);
        QCOMPARE(run.out, QStringList{QStringLiteral("message: La pagina degli aggiornamenti non indica la versione "
                                                     "del programma: riprova più tardi")});
        QCOMPARE(run.err.count(u'\n'), 1);
        const QStringList connection{QStringLiteral(
            "message: Problemi con il collegamento al server: verifica la connessione ad internet e riprova")};

        // Listening on port 0 and closing again gives a port that now refuses connections, which
        // the tool reports with code 1.
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        const QString url = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
        closed.close();
        run = runCli({QStringLiteral("--url"), url});
        QCOMPARE(run.code, 1);
        QCOMPARE(run.out, connection);
    }

    void badAddresses_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("file scheme") << QStringList{"--url", "file:///etc/passwd"};
        QTest::newRow("not an address") << QStringList{"--url", "::"};
        QTest::newRow("missing value") << QStringList{"--url"};
        QTest::newRow("stray argument") << QStringList{"now"};
    }
    void badAddresses()
    {
        QFETCH(QStringList, args);
        const Run run = runCli(args);
        // Every row is a usage error: code 2, one line on stderr, nothing on stdout.
        QCOMPARE(run.code, 2);
        QVERIFY(run.out.isEmpty());
        QCOMPARE(run.err.count(u'\n'), 1);
    }
};

QTEST_MAIN(TestCliUpdate)
#include "tst_update.moc"
