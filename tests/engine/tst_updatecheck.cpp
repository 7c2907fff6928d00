/*
 * Tests the update check. It fetches a version page from a loopback HTTP server, reads the "ver="
 * pieces of the cookie the page sets, compares them with the program's 5.6 and prompts the user.
 * Each Rig wires the real network source (with the browser replaced by a recording list), a fake
 * clock, scripted prompts and one UpdateCheck. check() runs asynchronously and emits finished once
 * with a Result. Calling step() after each clock advance drives the timed waits and cookie
 * retries. The pure helpers that decode cookie text, find versions, read version numbers and build
 * page URLs are tested directly with data rows.
 */
#include "fakes/FakeClock.h"
#include "fakes/LoopbackHttpServer.h"
#include "fakes/ScriptedPrompts.h"

#include "platform/NetworkUpdateSource.h"
#include "engine/update/CookieText.h"
#include "engine/update/UpdateAddress.h"
#include "engine/update/UpdateCheck.h"

#include <QSignalSpy>
#include <QTest>

using namespace zelvane;
using namespace zelvane::test;

namespace {

// The real network source, with the browser replaced by a list of addresses.
class RecordingSource : public NetworkUpdateSource
{
public:
    // Every address the check asked the browser to open, in order. After a newer version it must
    // hold only the download page.
    QList<QUrl> opened;
    // Counts each cookie read, retries included. The timed tests match it against the fake clock:
    // two reads at once, then one per 5 s.
    int asks = 0;
    // Reports success without opening anything, so the check goes on as though the browser had
    // opened.
    bool openInBrowser(const QUrl &page) override
    {
        opened << page;
        return true;
    }
    std::optional<QByteArray> takeCookieText(const QUrl &page) override
    {
        // Counts the read and then delegates, so the real cookie store is still read and emptied.
        ++asks;
        return NetworkUpdateSource::takeCookieText(page);
    }
};

// The message expected for UpToDate when the cookie names 5.6. It is the same text upTo("5.6")
// builds.
const QString up56 = QStringLiteral("Il tuo programma è già aggiornato all'ultima versione disponibile -> Ver.5.6");

QString newer(const QString &v)
{
    // The message expected when a piece names a version above the program's 5.6. The version is
    // spliced in as the cookie wrote it.
    return QStringLiteral("E' disponibile una versione più aggiornata del programma (Versione ") + v
           + QStringLiteral("), adesso il programma sarà chiuso e verrà aperto un browser da dove puoi scaricare "
                            "l'aggiornamento, dopo riavvia il programma");
}

QString upTo(const QString &v)
{
    // The message shown for a piece that is not above 5.6. It carries the text as written, so
    // "5.10" is shown as "5.10" even though it reads as 5.1.
    return QStringLiteral("Il tuo programma è già aggiornato all'ultima versione disponibile -> Ver.") + v;
}

// Member order matters here: members initialise in declaration order. So the source, clock and
// prompts exist before check is built from them, and check exists before the spy that watches it.
struct Rig
{
    LoopbackHttpServer server;
    FakeClock clock;
    ScriptedPrompts prompts;
    RecordingSource source;
    UpdateCheck check{source, clock, prompts};
    // Records each finished emission. result() reads the first argument of the first emission, so
    // it may only be called after finished has fired.
    QSignalSpy finished{&check, &UpdateCheck::finished};
    // Each on or off switch of the wait window. Tests expect it to open first and close last.
    QList<bool> waitWindow;

    Rig()
    {
        // Points the check at the loopback server, so both the requested paths and the cookies
        // come from it.
        check.setHost(server.base());
        // The version the cookies are compared with. ver=5.7 is newer, while ver=5.6 and ver=5.10
        // (read as 5.1) are not.
        check.setProgramVersion(5, 6);
        // The connection's context object is check, so it goes away with check. The lambda
        // captures the rig to append each state.
        QObject::connect(&check, &UpdateCheck::waitWindowChanged, &check, [this](bool on) { waitWindow << on; });
    }
    UpdateCheck::Result result() const { return finished.at(0).at(0).value<UpdateCheck::Result>(); }
};

} // namespace

class TestUpdateCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A percent sign consumes the next two characters whatever they are, reading hex digits until
    // the first other character. So "%4g5" gives \x04 then "5", and "%zz1" gives NUL then "1".
    // Escaped codes become the character with that code, as "%e8" gives è.
    void decodesCookieText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("escaped equals") << QByteArray("ver%3D5.7") << QStringLiteral("ver=5.7");
        QTest::newRow("plus is a blank") << QByteArray("a+b") << QStringLiteral("a b");
        QTest::newRow("lower-case hex, code page") << QByteArray("%e8%41") << QStringLiteral("èA");
        QTest::newRow("one digit at the end") << QByteArray("x%4") << QStringLiteral("x\x04");
        QTest::newRow("percent last") << QByteArray("x%") << QStringLiteral("x") + QChar(0);
        QTest::newRow("no hex digits") << QByteArray("%zz1") << QString(QChar(0)) + QStringLiteral("1");
        QTest::newRow("one hex digit then other") << QByteArray("%4g5") << QStringLiteral("\x04" "5");
        QTest::newRow("plain") << QByteArray("ver=5.6") << QStringLiteral("ver=5.6");
    }
    void decodesCookieText()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, decoded);
        QCOMPARE(decodeCookieText(text), decoded);
    }

    // Text is split into &-separated pieces. Each piece yields what follows its first "ver=",
    // trimmed. A second "ver=" in the same piece stays in the value, and the match is
    // case-sensitive.
    void findsVersions_data()
    {
        QTest::addColumn<QString>("decoded");
        QTest::addColumn<QStringList>("versions");
        QTest::newRow("middle piece") << "a=1&ver=5.7&b=2" << QStringList{"5.7"};
        QTest::newRow("blanks") << "  ver=  5.6  &x=1" << QStringList{"5.6"};
        QTest::newRow("first ver= of a piece") << "v=ver=5.5ver=6" << QStringList{"5.5ver=6"};
        QTest::newRow("two pieces") << "ver=5.5&ver=5.6" << QStringList{"5.5", "5.6"};
        QTest::newRow("none") << "a=1; b=2" << QStringList{};
        QTest::newRow("case matters") << "VER=5.7" << QStringList{};
    }
    void findsVersions()
    {
        QFETCH(QString, decoded);
        QFETCH(QStringList, versions);
        QCOMPARE(versionsInCookie(decoded), versions);
    }

    void readsVersionNumbers_data()
    {
        // Only the leading decimal number counts. "5.10" is therefore 5.1, below 5.6. Reading
        // stops at a second dot or a letter, and text with no leading digit gives 0.
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::newRow("5.6") << "5.6" << 5.6;
        QTest::newRow("5.10 reads 5.1") << "5.10" << 5.1;
        QTest::newRow("5.6.1") << "5.6.1" << 5.6;
        QTest::newRow("trailing text") << "5.7beta" << 5.7;
        QTest::newRow("whole") << "6" << 6.0;
        QTest::newRow("not a number") << "v5.7" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
    }
    void readsVersionNumbers()
    {
        QFETCH(QString, text);
        QFETCH(double, number);
        QCOMPARE(versionNumber(text), number);
    }

    void pagesOnTheHost()
    {
        // Both pages sit under "zelvane/" on the host, keeping its port and base path.
        QCOMPARE(versionPageUrl(QUrl("http://example.org")), QUrl("http://example.org/zelvane/index.htm"));
        QCOMPARE(downloadPageUrl(QUrl("http://example.org:81/base/")), QUrl("http://example.org:81/base/zelvane/"));
        // Hosts with a file or javascript scheme, or with a query, give an empty URL. Surrounding
        // blanks are trimmed.
        QVERIFY(parseUpdateHost("file:///bin/sh").isEmpty());
        QVERIFY(parseUpdateHost("javascript:alert(1)").isEmpty());
        QVERIFY(parseUpdateHost("http://h/?q=1").isEmpty());
        QCOMPARE(parseUpdateHost(" https://h.example/ "), QUrl("https://h.example/"));
    }

    // Against the loopback server: what the page's cookie makes the check say.
    void answersFromTheCookie_data()
    {
        QTest::addColumn<QByteArrayList>("cookies");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<UpdateCheck::Result>("result");
        using R = UpdateCheck::Result;
        QTest::newRow("same version") << QByteArrayList{"ver=5.6"} << QStringList{up56} << R::UpToDate;
        QTest::newRow("newer") << QByteArrayList{"ver=5.7"} << QStringList{newer("5.7")} << R::NewerVersion;
        QTest::newRow("5.10 is 5.1") << QByteArrayList{"ver=5.10"} << QStringList{upTo("5.10")} << R::UpToDate;
        QTest::newRow("among other pieces") << QByteArrayList{"a=1&ver=5.7&b=2"} << QStringList{newer("5.7")}
                                            << R::NewerVersion;
        QTest::newRow("encoded") << QByteArrayList{"v=ver%3D+5.7+"} << QStringList{newer("5.7")} << R::NewerVersion;
        // Each older piece is shown in cookie order, and the result stays UpToDate.
        QTest::newRow("two older pieces in order")
            << QByteArrayList{"a=ver=5.5&ver=5.6"} << QStringList{upTo("5.5"), up56} << R::UpToDate;
        // The first newer piece opens the download page and stops. 5.9 is never shown.
        QTest::newRow("first newer piece ends it")
            << QByteArrayList{"a=ver=5.5&ver=5.8&ver=5.9"} << QStringList{upTo("5.5"), newer("5.8")}
            << R::NewerVersion;
        // A cookie without ver= finishes at once with NoVersion and no prompt. The empty-cookie
        // retry case instead ends with kNoVersionText.
        QTest::newRow("no ver") << QByteArrayList{"a=1"} << QStringList{} << R::NoVersion;
        // Only the first 256 characters of the cookie are searched. A version at the start is
        // found, but one after 300 characters of padding is not.
        QTest::newRow("long, version within 256")
            << QByteArrayList{"ver=5.6&pad=" + QByteArray(400, 'x')} << QStringList{up56} << R::UpToDate;
        QTest::newRow("long, version beyond 256")
            << QByteArrayList{"pad=" + QByteArray(300, 'x') + "&ver=5.7"} << QStringList{} << R::NoVersion;
    }
    void answersFromTheCookie()
    {
        QFETCH(QByteArrayList, cookies);
        QFETCH(QStringList, messages);
        QFETCH(UpdateCheck::Result, result);

        Rig rig;
        rig.server.setCookies = cookies;
        rig.check.check();
        // check() returns before the reply arrives. QTRY_COMPARE then spins the event loop until
        // finished fires.
        QVERIFY(rig.check.isRunning());
        QTRY_COMPARE(rig.finished.size(), 1);
        QCOMPARE(rig.result(), result);
        QCOMPARE(rig.prompts.shown, messages);
        QCOMPARE(rig.prompts.titles, QStringList(messages.size(), QStringLiteral("Zelvane")));
        // Exactly one request reaches the server, for the version page.
        QCOMPARE(rig.server.paths, QByteArrayList{"/zelvane/index.htm"});
        // The browser opens only for NewerVersion, and then only the download page.
        QCOMPARE(rig.source.opened,
                 result == UpdateCheck::Result::NewerVersion ? QList<QUrl>{downloadPageUrl(rig.server.base())}
                                                             : QList<QUrl>{});
        QCOMPARE(rig.waitWindow.first(), true);
        QCOMPARE(rig.waitWindow.last(), false);
        QVERIFY(!rig.check.isRunning());
    }

    // A server that answers without the cookie is asked again every 5 s for
    // 30 s; then the page is said to name no version (the connection works).
    void pageWithoutCookieIsAskedAgainThenNamesNoVersion()
    {
        Rig rig;
        rig.check.check();
        // Two cookie reads happen as soon as the page arrives, before the fake clock moves.
        QTRY_COMPARE(rig.source.asks, 2);
        QVERIFY(rig.finished.isEmpty());
        // Seconds 1 to 29 add one read at each multiple of 5 s, which makes five reads in all.
        for (int second = 1; second < 30; ++second) {
            rig.clock.advance(1000);
            rig.check.step();
        }
        QCOMPARE(rig.source.asks, 2 + 5);
        QVERIFY(rig.finished.isEmpty());
        // Reaching 30 s ends the retries with NoVersion, because the page itself did answer.
        rig.clock.advance(1000);
        rig.check.step();
        QCOMPARE(rig.finished.size(), 1);
        QCOMPARE(rig.result(), UpdateCheck::Result::NoVersion);
        QCOMPARE(rig.prompts.shown, QStringList{UpdateCheck::kNoVersionText});
        QCOMPARE(rig.waitWindow, (QList<bool>{true, false}));
    }

    // A server that accepts and stays silent: 20 s for the page, then the
    // cookie is asked for at once and every 5 s up to 30 s more.
    void silentServerIsGivenUpAfterTheWaits()
    {
        Rig rig;
        // hold makes the server accept the request but not reply. The size check below only
        // confirms the request arrived.
        rig.server.hold = true;
        rig.check.check();
        QTRY_COMPARE(rig.server.paths.size(), 1);

        // One millisecond short of the page wait, nothing happens yet.
        rig.clock.advance(UpdateCheck::kPageWaitMs - 1);
        rig.check.step();
        QVERIFY(rig.prompts.shown.isEmpty());
        QCOMPARE(rig.source.asks, 0);

        // At exactly kPageWaitMs, the slow-page prompt appears and the two immediate cookie reads
        // follow.
        rig.clock.advance(1);
        rig.check.step();
        QCOMPARE(rig.prompts.shown, QStringList{UpdateCheck::kSlowPageText});
        QCOMPARE(rig.source.asks, 2);

        for (int second = 1; second < 30; ++second) {
            rig.clock.advance(1000);
            rig.check.step();
        }
        QCOMPARE(rig.source.asks, 2 + 5); // at 5, 10, 15, 20 and 25 s
        QVERIFY(rig.finished.isEmpty());
        QVERIFY(rig.check.isRunning());

        // Thirty seconds after the page wait, an eighth read is made and the check gives up with
        // NoConnection.
        rig.clock.advance(1000);
        rig.check.step();
        QCOMPARE(rig.source.asks, 8);
        QCOMPARE(rig.finished.size(), 1);
        QCOMPARE(rig.result(), UpdateCheck::Result::NoConnection);
        QCOMPARE(rig.prompts.shown, (QStringList{UpdateCheck::kSlowPageText, UpdateCheck::kNoConnectionText}));
        QCOMPARE(rig.prompts.titles, (QStringList{"Zelvane", "Zelvane"}));
        QCOMPARE(rig.waitWindow, (QList<bool>{true, false}));
    }

    // A page slower than 20 s still counts when its cookie comes within the retries.
    void latePageStillCounts()
    {
        Rig rig;
        rig.server.hold = true;
        rig.server.setCookies = {"ver=5.6"};
        rig.check.check();
        QTRY_COMPARE(rig.server.paths.size(), 1);
        // Seven seconds past the page wait keeps the check within its 30 s of cookie retries.
        // Releasing the server then delivers the page in time to count.
        rig.clock.advance(UpdateCheck::kPageWaitMs + 7000);
        rig.check.step();
        QCOMPARE(rig.prompts.shown, QStringList{UpdateCheck::kSlowPageText});

        rig.server.release();
        QTRY_COMPARE(rig.finished.size(), 1);
        QCOMPARE(rig.result(), UpdateCheck::Result::UpToDate);
        QCOMPARE(rig.prompts.shown, (QStringList{UpdateCheck::kSlowPageText, up56}));
    }

    void unreachableServerReportsTheConnection()
    {
        Rig rig;
        // Listening and then closing leaves a local port with nothing behind it. The connection is
        // refused, and the check finishes without any clock advance.
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        const quint16 port = closed.serverPort();
        closed.close();
        rig.check.setHost(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
        rig.check.check();
        QTRY_COMPARE(rig.finished.size(), 1);
        QCOMPARE(rig.result(), UpdateCheck::Result::NoConnection);
        QCOMPARE(rig.prompts.shown, QStringList{UpdateCheck::kNoConnectionText});
    }

    // The cookie read is taken out of the store: a second check asks afresh.
    void secondCheckSeesTheNewValue()
    {
        Rig rig;
        rig.server.setCookies = {"ver=5.6"};
        rig.check.check();
        QTRY_COMPARE(rig.finished.size(), 1);
        // The second check starts after the first has finished. The new cookie value is read, not
        // the one taken before.
        rig.server.setCookies = {"ver=5.7"};
        rig.check.check();
        QTRY_COMPARE(rig.finished.size(), 2);
        QCOMPARE(rig.prompts.shown, (QStringList{up56, newer("5.7")}));
    }

    void manualEntryOnlyOpensTheDownloadPage()
    {
        Rig rig;
        // Opens only the download page. The server gets no request and no prompt is shown.
        rig.check.openDownloadPage();
        QCOMPARE(rig.source.opened, QList<QUrl>{downloadPageUrl(rig.server.base())});
        QVERIFY(rig.server.paths.isEmpty());
        QVERIFY(rig.prompts.shown.isEmpty());
    }
};

QTEST_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
