/*
 * Writes the note and marks stored in a database for one recording into a separate file. The
 * recording's header is read first into content.headerInfo, so a missing, unreadable or too-short
 * recording fails with its own message before the database is touched. Next the output name is
 * checked against the recording, then the database is opened, read and written out.
 */
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/MarksDatabase.h"

#include "engine/export/NotesExport.h"

#include <QFileInfo>

namespace zelvane::cli {

int runExportNotes(const QStringList &args)
{
    MarksOptions options;
    // Exactly two positional files: the recording, then the output.
    if (!parseMarksOptions(QStringLiteral("export-notes"), args, 2, options))
        return kExitUsage;
    const QString recording = options.files.at(0);
    const QString out = options.files.at(1);
    const QString &databasePath = options.databasePath;

    NotesExportContent content;
    QString detail;
    // Only the Unreadable case carries a detailed reason in detail; the other cases build their
    // message from the path.
    switch (readHeaderInfo(recording, content.headerInfo, &detail)) {
    case HeaderProblem::None:
        break;
    case HeaderProblem::Missing:
        printError(QStringLiteral("%1: no such file").arg(recording));
        return kExitFailure;
    case HeaderProblem::NotAFile:
        printError(QStringLiteral("%1: not a recording file").arg(recording));
        return kExitFailure;
    case HeaderProblem::Unreadable:
        printError(detail);
        return kExitFailure;
    case HeaderProblem::NoHeader:
        printError(QStringLiteral("%1: shorter than a header record").arg(recording));
        return kExitFailure;
    }
    // Refuses an output that would carry the recording's name.
    if (sameNameAsRecording(out, recording)) {
        printError(kSameNameWarning);
        return kExitFailure;
    }

    const std::unique_ptr<Database> database = openExistingDatabase(databasePath);
    if (!database)
        return kExitFailure;
    QString error;
    // The || short-circuits, so nothing is written when reading fails; both steps report through
    // the same error string.
    if (!readNotesAndMarks(*database, QFileInfo(recording).fileName(), content, error)
        || !writeExportFile(out, notesExportBytes(content), error)) {
        printError(error);
        return kExitFailure;
    }
    printLine(QStringLiteral("exported: ") + out);
    printLine(QStringLiteral("marks: ") + QString::number(content.marks.size()));
    return 0;
}

} // namespace zelvane::cli
