/*
 * Implements the peaks command. For each data record it finds the first peak with firstPeakIn and
 * prints the record number, the position, the decoded increspature sample at that position and the
 * stamp time as one tab-separated line, then a total. The options must parse, and the file must
 * pass openRecording with whole records required, before any record is read.
 */
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/OpenRecording.h"

#include "core/RecordingFile.h"
#include "core/PeakSearch.h"

#include <QCommandLineParser>

namespace zelvane::cli {

namespace {

struct PeaksOptions
{
    QString path;
    // This has no usable default, because parseOptions refuses the command when --squares is
    // missing.
    int squares = 0; // 0..4
};

bool parseOptions(const QStringList &args, PeaksOptions &options)
{
    QCommandLineParser parser;
    const QCommandLineOption squaresOption(QStringLiteral("squares"), QStringLiteral("squares"), QStringLiteral("N"));
    parser.addOption(squaresOption);
    if (!parser.parse(QStringList{QStringLiteral("peaks")} + args)) {
        printError(QStringLiteral("peaks: %1").arg(parser.errorText()));
        return false;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1) {
        printError(QStringLiteral("peaks takes exactly one FILE, %1 given").arg(files.size()));
        return false;
    }
    if (!parser.isSet(squaresOption)) {
        printError(QStringLiteral("peaks: --squares N is required (N from 0 to 4)"));
        return false;
    }
    bool ok = false;
    options.squares = parser.value(squaresOption).toInt(&ok);
    if (!ok || options.squares < 0 || options.squares > 4) {
        printError(QStringLiteral("peaks: --squares must be a whole number from 0 to 4, not '%1'")
                       .arg(parser.value(squaresOption)));
        return false;
    }
    options.path = files.first();
    return true;
}

} // namespace

int runPeaks(const QStringList &args)
{
    PeaksOptions options;
    if (!parseOptions(args, options))
        return kExitUsage;
    const QString &path = options.path;
    RecordingFileReader reader;
    if (!openRecording(path, reader, {.wholeRecords = true}))
        return kExitFailure;

    // Record by record, so a recording of days needs no more memory than one.
    RecordingRecord record;
    qint64 count = 0;
    // Record numbers are 1-based and the loop starts at 2, so record 1 is never searched; the last
    // record searched is recordCount itself.
    for (qint64 n = 2; n <= reader.recordCount(); ++n) {
        if (!reader.read(n, record)) {
            printError(QStringLiteral("%1: record %2 cannot be read").arg(path).arg(n));
            return kExitFailure;
        }
        // The search starts at position 1, and a returned position of 0 means the record has no
        // peak.
        const int position = firstPeakIn(record, 1, options.squares);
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
    // The total line is printed even when no record has a peak, as "peaks: 0".
    printLine(QStringLiteral("peaks: %1").arg(count));
    return 0;
}

} // namespace zelvane::cli
