/*
 * Finds the first record stamped at or after a given date and time and prints its number and
 * stamp. It takes exactly two bare arguments, with no QCommandLineParser, so the time text is one
 * quoted argument.
 */
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/OpenRecording.h"

#include "core/FindTime.h"

namespace zelvane::cli {

namespace {

struct FindTimeOptions
{
    QString path;
    QString whenText; // as given, for the reason when nothing is found
    QDateTime when;
};

bool parseOptions(const QStringList &args, FindTimeOptions &options)
{
    // A first argument starting with "--" is taken as a misplaced option rather than a file name.
    if (args.size() != 2 || args.first().startsWith(QLatin1String("--"))) {
        printError(QStringLiteral("find-time takes FILE and \"dd/mm/yyyy hh:mm:ss\""));
        return false;
    }
    options.path = args.at(0);
    options.whenText = args.at(1);
    options.when = parseGoToTime(options.whenText);
    // An invalid QDateTime is how parseGoToTime reports text it could not read.
    if (!options.when.isValid()) {
        printError(QStringLiteral("find-time: '%1' is not a date and time dd/mm/yyyy hh:mm:ss").arg(options.whenText));
        return false;
    }
    return true;
}

} // namespace

int runFindTime(const QStringList &args)
{
    FindTimeOptions options;
    if (!parseOptions(args, options))
        return kExitUsage;
    RecordingFileReader reader;
    if (!openRecording(options.path, reader))
        return kExitFailure;

    qint64 record = 0;
    QDateTime stamp;
    QString error;
    switch (findRecordAtOrAfter(reader, options.when, &record, &stamp, &error)) {
    case FindTimeResult::Found:
        printLine(QStringLiteral("record: ") + QString::number(record));
        printLine(QStringLiteral("stamp: ") + stamp.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
        return 0;
    case FindTimeResult::TooLate:
        // The trimmed text is echoed, so the message shows the time as the user meant it even when
        // padded.
        printError(QStringLiteral("%1: no record was completed at %2 or later")
                       .arg(options.path, options.whenText.trimmed()));
        return kExitFailure;
    case FindTimeResult::Damaged:
        printError(QStringLiteral("%1: %2").arg(options.path, error));
        return kExitFailure;
    }
    // Reached only when the result is none of the values handled above.
    return kExitFailure;
}

} // namespace zelvane::cli
