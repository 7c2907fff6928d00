/*
 * Runs check-update: it asks the update host for its version cookie and turns the answer into an
 * exit code, printing the download page when a newer version exists. Messages the check would show
 * become printed lines and every question is answered no, so nothing waits on a person. The result
 * arrives through the finished signal, which sets the code and leaves the event loop entered after
 * check().
 */
#include "cli/Commands.h"
#include "cli/Console.h"

#include "platform/Clock.h"
#include "platform/NetworkUpdateSource.h"
#include "platform/Prompts.h"
#include "engine/update/UpdateAddress.h"
#include "engine/update/UpdateCheck.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace zelvane::cli {

namespace {

// Exit codes besides 0 and kExitFailure: 3 when a newer version exists, 4 when the cookie names no
// version.
constexpr int kExitNewerVersion = 3;
constexpr int kExitNoVersion = 4;

// Each message the window would show becomes a "message:" line.
class PrintedMessages : public Prompts
{
public:
    void message(const QString &text, const QString &, Icon) override
    {
        printLine(QStringLiteral("message: ") + text);
    }
    // Every question gets no, and every request for text, a file or a colour gets nothing.
    bool askYesNo(const QString &, const QString &, Icon, bool) override { return false; }
    std::optional<QString> inputText(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    FileChoice saveFile(const QString &, const QString &) override { return {}; }
    FileChoice openFile(const QString &, const QString &) override { return {}; }
    std::optional<std::uint32_t> chooseColour(std::uint32_t) override { return std::nullopt; }
};

} // namespace

namespace {

// The update host: --url, or the one the build or the environment names.
// False with the reason in `error`.
bool parseOptions(const QStringList &args, QUrl &host, QString *error)
{
    QCommandLineParser parser;
    const QCommandLineOption url(QStringLiteral("url"), {}, QStringLiteral("BASE"));
    parser.addOption(url);
    // QCommandLineParser takes the first element as the program name, hence the command name in
    // front.
    if (!parser.parse(QStringList{QStringLiteral("check-update")} + args)) {
        *error = QStringLiteral("check-update: %1").arg(parser.errorText());
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("check-update: unexpected argument '%1'").arg(parser.positionalArguments().first());
        return false;
    }
    // --url replaces the default host; the default is checked only when --url is absent, so an
    // empty default never blocks a good --url.
    host = updateHost();
    if (parser.isSet(url)) {
        host = parseUpdateHost(parser.value(url));
        if (host.isEmpty()) {
            *error = QStringLiteral("check-update: --url needs an http or https address, not '%1'").arg(parser.value(url));
            return false;
        }
    } else if (host.isEmpty()) {
        *error = QStringLiteral("check-update: no usable update address; give --url BASE");
        return false;
    }
    return true;
}

} // namespace

int runCheckUpdate(const QStringList &args)
{
    QUrl host;
    QString error;
    if (!parseOptions(args, host, &error)) {
        printError(error);
        return kExitUsage;
    }

    SystemClock clock;
    PrintedMessages prompts;
    // A script gets the download page's address printed; no browser is opened.
    NetworkUpdateSource source;
    UpdateCheck check(source, clock, prompts);
    check.setHost(host);
    // For the tool's own tests only: a shorter time to ask for the cookie again.
    if (const int ms = qEnvironmentVariableIntValue("ZELVANE_TEST_COOKIE_WAIT_MS"); ms > 0)
        check.setCookieWait(ms);

    // Stays kExitFailure unless the finished handler assigns another code.
    int code = kExitFailure;
    QObject::connect(&check, &UpdateCheck::finished, &check, [&](UpdateCheck::Result result) {
        switch (result) {
        case UpdateCheck::Result::UpToDate:
            code = 0;
            break;
        case UpdateCheck::Result::NewerVersion:
            printLine(QStringLiteral("download: ") + downloadPageUrl(host).toString());
            code = kExitNewerVersion;
            break;
        case UpdateCheck::Result::NoConnection:
            printError(QStringLiteral("check-update: no version cookie from %1").arg(versionPageUrl(host).toString()));
            code = kExitFailure;
            break;
        case UpdateCheck::Result::NoVersion:
            printError(QStringLiteral("check-update: %1 names no version (no \"ver=\" in its cookie)")
                           .arg(versionPageUrl(host).toString()));
            code = kExitNoVersion;
            break;
        }
        // exit leaves the exec below; its return value is ignored, since code already holds the
        // answer.
        QCoreApplication::exit(code);
    });
    check.check();
    QCoreApplication::exec();
    return code;
}

} // namespace zelvane::cli
