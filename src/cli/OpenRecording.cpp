/*
 * Checks a path from the cheapest test to the dearest before a command reads it: that it exists,
 * that it is not a folder, that it is some other kind of file, then the reader's own open, then
 * the whole-record and header checks that `checks` asks for. Each refusal prints one line on
 * stderr and returns at once, so a path that fails several tests reports only the first.
 */
#include "cli/OpenRecording.h"

#include "cli/Console.h"

#include <QFileInfo>

namespace zelvane::cli {

bool openRecording(const QString &path, RecordingFileReader &reader, RecordingChecks checks)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        printError(QStringLiteral("%1: no such file").arg(path));
        return false;
    }
    if (info.isDir()) {
        printError(QStringLiteral("%1: is a folder, not a recording file").arg(path));
        return false;
    }
    if (!info.isFile()) {
        printError(QStringLiteral("%1: not a recording file").arg(path));
        return false;
    }
    QString error;
    if (!reader.open(path, &error)) {
        printError(error);
        return false;
    }
    if (checks.wholeRecords && reader.hasPartialRecord()) {
        printError(QStringLiteral("%1: length %2 is not a whole number of %3-byte records")
                       .arg(path)
                       .arg(reader.fileLength())
                       .arg(kRecordSize));
        return false;
    }
    // This is reached only when the length divides evenly into records, so a zero count here means
    // the file holds no record at all.
    if (checks.wholeRecords && reader.recordCount() == 0) {
        printError(QStringLiteral("%1: empty file, not even a header record").arg(path));
        return false;
    }
    if (checks.recordingHeader) {
        const QString refusal = notARecording(reader, path);
        if (!refusal.isEmpty()) {
            printError(refusal);
            return false;
        }
    }
    return true;
}

} // namespace zelvane::cli
