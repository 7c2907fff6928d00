#include "cli/Commands.h"
#include "cli/Console.h"

#include "playback/FindTime.h"

#include <QFileInfo>

namespace zelvane::cli {

int runFindTime(const QStringList &args)
{
    if (args.size() != 2 || args.first().startsWith(QLatin1String("--"))) {
        printError(QStringLiteral("find-time takes FILE and \"dd/mm/yyyy hh:mm:ss\""));
        return kExitUsage;
    }
    const QString path = args.at(0);
    const QDateTime when = parseGoToTime(args.at(1));
    if (!when.isValid()) {
        printError(QStringLiteral("find-time: '%1' is not a date and time dd/mm/yyyy hh:mm:ss").arg(args.at(1)));
        return kExitUsage;
    }
    if (!QFileInfo::exists(path)) {
        printError(QStringLiteral("%1: no such file").arg(path));
        return kExitFailure;
    }
    RecordingFileReader reader;
    QString error;
    if (!reader.open(path, &error)) {
        printError(error);
        return kExitFailure;
    }
    const QString refusal = notARecording(reader, path);
    if (!refusal.isEmpty()) {
        printError(refusal);
        return kExitFailure;
    }
    qint64 record = 0;
    QDateTime stamp;
    switch (findRecordAtOrAfter(reader, when, &record, &stamp, &error)) {
    case FindTimeResult::Found:
        printLine(QStringLiteral("record: ") + QString::number(record));
        printLine(QStringLiteral("stamp: ") + stamp.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
        return 0;
    case FindTimeResult::TooLate:
        printError(QStringLiteral("%1: no record was completed at %2 or later").arg(path, args.at(1).trimmed()));
        return kExitFailure;
    case FindTimeResult::Damaged:
        printError(QStringLiteral("%1: %2").arg(path, error));
        return kExitFailure;
    }
    return kExitFailure;
}

} // namespace zelvane::cli
