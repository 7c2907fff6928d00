/*
 * Provides the helpers that the marks subcommands share, namely --db parsing and opening an
 * existing database, and runs the marks command. The marks command opens the recording without
 * requiring a sound header, reads its marks from the database by file name, and prints one line
 * per mark with the record number, the record's time and the note in tab-separated columns.
 */
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/MarksDatabase.h"
#include "cli/OpenRecording.h"

#include "core/RecordingFile.h"
#include "platform/AppPaths.h"

#include <QFileInfo>

namespace zelvane::cli {

bool parseMarksOptions(const QString &command, const QStringList &args, qsizetype files, MarksOptions &options)
{
    QCommandLineParser parser;
    const QCommandLineOption db(QStringLiteral("db"), QStringLiteral("database file"), QStringLiteral("PATH"));
    parser.addOption(db);
    if (!parser.parse(QStringList{command} + args)) {
        printError(QStringLiteral("%1: %2").arg(command, parser.errorText()));
        return false;
    }
    const QStringList positional = parser.positionalArguments();
    // Any count other than the exact one fails: "marks takes 1 file argument, 2 given" (no plural
    // "s" when files is 1).
    if (positional.size() != files) {
        printError(QStringLiteral("%1 takes %2 file argument%3, %4 given")
                       .arg(command)
                       .arg(files)
                       .arg(files == 1 ? QString() : QStringLiteral("s"))
                       .arg(positional.size()));
        return false;
    }
    options.files = positional;
    options.databasePath = parser.isSet(db) ? parser.value(db) : programFile(QStringLiteral("zelvane.mdb"));
    return true;
}

std::unique_ptr<Database> openExistingDatabase(const QString &path)
{
    const QFileInfo info(path);
    // A missing path and a path that is not a regular file get separate messages before any
    // connection is tried.
    if (!info.exists()) {
        printError(QStringLiteral("%1: no such database").arg(path));
        return nullptr;
    }
    if (!info.isFile()) {
        printError(QStringLiteral("%1: not a database file").arg(path));
        return nullptr;
    }
    // Returned through unique_ptr, so the caller owns the connection and it closes when that
    // pointer goes.
    auto database = std::make_unique<Database>(path);
    QString error;
    if (!database->connectDatabase(&error)) {
        printError(error);
        return nullptr;
    }
    return database;
}

namespace {

QString oneLineComment(QString text)
{
    // "\r\n" is replaced first so a Windows line break becomes one " / " and not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" / "));
    text.replace(u'\n', QStringLiteral(" / "));
    text.replace(u'\r', QStringLiteral(" / "));
    // Other control characters would break the columns a script splits on.
    for (QChar &c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u' ';
    return text;
}

} // namespace

int runMarks(const QStringList &args)
{
    MarksOptions options;
    if (!parseMarksOptions(QStringLiteral("marks"), args, 1, options))
        return kExitUsage;
    const QString path = options.files.first();
    const QString &databasePath = options.databasePath;
    RecordingFileReader reader;
    // The marks are the database's: a damaged header hides none of them.
    if (!openRecording(path, reader, {.recordingHeader = false}))
        return kExitFailure;

    const std::unique_ptr<Database> database = openExistingDatabase(databasePath);
    if (!database)
        return kExitFailure;
    const std::vector<MarkRow> marks = database->listMarks(QFileInfo(path).fileName());
    // listMarks returns a list even on failure, so lastError tells an empty result from a failed
    // read.
    if (!database->lastError().isEmpty()) {
        printError(database->lastError());
        return kExitFailure;
    }

    RecordingRecord record;
    for (const MarkRow &mark : marks) {
        // Record 1 is the header: only data records carry a time.
        QString time;
        // If the record cannot be read the time stays empty and the mark is still listed.
        if (mark.numeroRecord >= 2 && reader.read(mark.numeroRecord, record))
            time = decodeStamp(record).time;
        // An absent note prints as an empty third column, so every line keeps three columns.
        printLine(QString::number(mark.numeroRecord) + u'\t' + oneLineComment(time) + u'\t'
                  + oneLineComment(mark.markNote.value_or(QString())));
    }
    return 0;
}

} // namespace zelvane::cli
