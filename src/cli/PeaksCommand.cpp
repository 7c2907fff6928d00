#include "cli/Commands.h"
#include "cli/Console.h"

#include "acquisition/RecordingFile.h"
#include "playback/PeakSearch.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace zelvane::cli {

int runPeaks(const QStringList &args)
{
    QCommandLineParser parser;
    const QCommandLineOption squaresOption(QStringLiteral("squares"), QStringLiteral("squares"), QStringLiteral("N"));
    parser.addOption(squaresOption);
    if (!parser.parse(QStringList{QStringLiteral("peaks")} + args)) {
        printError(QStringLiteral("peaks: %1").arg(parser.errorText()));
        return kExitUsage;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1) {
        printError(QStringLiteral("peaks takes exactly one FILE, %1 given").arg(files.size()));
        return kExitUsage;
    }
    if (!parser.isSet(squaresOption)) {
        printError(QStringLiteral("peaks: --squares N is required (N from 0 to 4)"));
        return kExitUsage;
    }
    bool ok = false;
    const int squares = parser.value(squaresOption).toInt(&ok);
    if (!ok || squares < 0 || squares > 4) {
        printError(QStringLiteral("peaks: --squares must be a whole number from 0 to 4, not '%1'")
                       .arg(parser.value(squaresOption)));
        return kExitUsage;
    }

    const QString path = files.first();
    const QFileInfo info(path);
    if (!info.exists()) {
        printError(QStringLiteral("%1: no such file").arg(path));
        return kExitFailure;
    }
    if (info.isDir()) {
        printError(QStringLiteral("%1: is a folder, not a recording file").arg(path));
        return kExitFailure;
    }
    RecordingFileReader reader;
    QString error;
    if (!reader.open(path, &error)) {
        printError(error);
        return kExitFailure;
    }
    if (reader.hasPartialRecord()) {
        printError(QStringLiteral("%1: length %2 is not a whole number of %3-byte records")
                       .arg(path)
                       .arg(reader.fileLength())
                       .arg(kRecordSize));
        return kExitFailure;
    }
    if (reader.recordCount() == 0) {
        printError(QStringLiteral("%1: empty file, not even a header record").arg(path));
        return kExitFailure;
    }
    const QString refusal = notARecording(reader, path);
    if (!refusal.isEmpty()) {
        printError(refusal);
        return kExitFailure;
    }

    // Record by record, so a recording of days needs no more memory than one.
    RecordingRecord record;
    qint64 count = 0;
    for (qint64 n = 2; n <= reader.recordCount(); ++n) {
        if (!reader.read(n, record)) {
            printError(QStringLiteral("%1: record %2 cannot be read").arg(path).arg(n));
            return kExitFailure;
        }
        const int position = firstPeakIn(record, 1, squares);
        if (position == 0)
            continue;
        ++count;
        // A stamp that is not a time leaves its column empty.
        printLine(QStringLiteral("%1\t%2\t%3\t%4")
                      .arg(n)
                      .arg(position)
                      .arg(decodedSample(record, fieldIncrespature, position))
                      .arg(stampTimeText(record)));
    }
    printLine(QStringLiteral("peaks: %1").arg(count));
    return 0;
}

} // namespace zelvane::cli
