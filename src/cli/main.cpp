#include "Version.h"
#include "cli/Commands.h"
#include "cli/Console.h"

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
    printLine(QStringLiteral("  record --seconds S --out FILE [--wav] [--comment TEXT]   record S seconds from "
                             "the simulated recorder and print the file's path"));
    printLine(QStringLiteral("  convert FILE                  convert a recording into its two WAV files and "
                             "print their paths"));
    printLine(QStringLiteral("  wavinfo FILE.wav              frequency, channels, bits, samples, length and data "
                             "chunk of a WAV file"));
    printLine(QStringLiteral("  spectrum FILE.wav --start FRAME --frames N [--right]   FFT of N frames (rounded "
                             "down to a power of two, 32..32768); the largest bin"));
    printLine(QStringLiteral("  readout X                     frequency, note and octave at x on the spectrum plot"));
    printLine(QString());
    printLine(QStringLiteral("Options:"));
    printLine(QStringLiteral("  --help                        this list"));
    printLine(QStringLiteral("  --version                     the version"));
}

} // namespace

int main(int argc, char **argv)
{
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
    if (command == QLatin1String("convert") || command == QLatin1String("wavinfo")
        || command == QLatin1String("spectrum") || command == QLatin1String("readout")) {
        QCoreApplication app(qtArgc, argv);
        if (command == QLatin1String("convert"))
            return runConvert(args);
        if (command == QLatin1String("wavinfo"))
            return runWavInfo(args);
        return command == QLatin1String("spectrum") ? runSpectrum(args) : runReadout(args);
    }
    if (command == QLatin1String("record"))
        return runRecord(args, qtArgc, argv);

    printError(QStringLiteral("unknown command '%1'; see zelvane-cli --help").arg(command));
    return kExitUsage;
}
