#include "Version.h"
#include "cli/Commands.h"
#include "cli/Console.h"
#include "platform/FileIO.h"

#include <QCoreApplication>

using namespace zelvane::cli;

namespace {

void printHelp()
{
    printLine(QStringLiteral("Usage: zelvane-cli COMMAND [ARGUMENTS]"));
    printLine(QString());
    printLine(QStringLiteral("Commands:"));
    printLine(QStringLiteral("  info FILE                     comment, header, record counts, marks and times "
                             "of a recording file"));
    printLine(QStringLiteral("  record --seconds S --out FILE [--wav] [--replace] [--comment TEXT]   record S "
                             "seconds from the simulated recorder and print the file's path; an existing FILE "
                             "is replaced only with --replace"));
    printLine(QString());
    printLine(QStringLiteral("Options:"));
    printLine(QStringLiteral("  --help                        this list"));
    printLine(QStringLiteral("  --version                     the version"));
}

} // namespace

int main(int argc, char **argv)
{
    // A file-size limit must fail the write, not kill the tool mid-record.
    zelvane::ignoreFileSizeSignal();

    // Taken before Qt sees them, and Qt is shown only the program's name: an
    // application object removes options of its own, such as -reverse, which
    // could well be a comment's text.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    int qtArgc = 1;

    if (args.isEmpty()) {
        printError(QStringLiteral("no command given; see zelvane-cli --help"));
        return kExitUsage;
    }
    const QString command = args.takeFirst();

    if (command == QLatin1String("--help") || command == QLatin1String("-h") || command == QLatin1String("help")) {
        printHelp();
        return 0;
    }
    if (command == QLatin1String("--version")) {
        printLine(QStringLiteral("zelvane-cli %1").arg(QLatin1String(zelvane::kVersionText)));
        return 0;
    }
    if (command == QLatin1String("info")) {
        QCoreApplication app(qtArgc, argv);
        return runInfo(args);
    }
    if (command == QLatin1String("record"))
        return runRecord(args, qtArgc, argv);

    printError(QStringLiteral("unknown command '%1'; see zelvane-cli --help").arg(command));
    return kExitUsage;
}
