/*
 * Builds and writes the plain-text export of a recording's note and marks. readHeaderInfo takes
 * the header info from record 1 of the recording file, readNotesAndMarks takes the note and marks
 * from the database, and notesExportBytes lays them out in code page 1252. writeExportFile then
 * stages the bytes into place. exportNotesAndMarks runs these in order between the Open and Save
 * prompts and stops at the first problem with a message.
 */
#include "engine/export/NotesExport.h"

#include "core/RecordingFile.h"
#include "engine/review/MarkCommands.h"
#include "core/Cp1252.h"
#include "platform/StagedFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace zelvane {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Texts typed in the windows carry bare line feeds; the file wants CR LF.
QString withCrLf(QString text)
{
    // Turning existing CR LF into LF first keeps the next replace from producing CR CR LF:
    // "a\r\nb\nc" becomes "a\nb\nc", then "a\r\nb\r\nc".
    text.replace(kCrLf, QStringLiteral("\n"));
    text.replace(u'\n', kCrLf);
    return text;
}

} // namespace

QByteArray notesExportBytes(const NotesExportContent &content)
{
    QString text = QStringLiteral("Nome del file: ") + content.title + kCrLf;
    text += QStringLiteral("Data e ora creazione file: ") + content.headerInfo + kCrLf;
    // A recording with no note still gets its line, left empty.
    text += withCrLf(content.note.value_or(QString())) + kCrLf;
    text += QStringLiteral("-------------- Mark e commenti --------------") + kCrLf;
    for (const MarkRow &mark : content.marks) {
        text += QStringLiteral("n° record=") + QString::number(mark.numeroRecord) + kCrLf;
        // Each mark gives a line with its record number, then its comment or the placeholder, then
        // a blank line.
        text += (mark.markNote ? withCrLf(*mark.markNote) : QStringLiteral(" senza commento ")) + kCrLf + kCrLf;
    }
    return toCp1252(text);
}

HeaderProblem readHeaderInfo(const QString &recordingPath, QString &headerInfo, QString *detail)
{
    const QFileInfo info(recordingPath);
    if (!info.exists())
        return HeaderProblem::Missing;
    if (!info.isFile())
        return HeaderProblem::NotAFile;
    RecordingFileReader reader;
    if (!reader.open(recordingPath, detail))
        return HeaderProblem::Unreadable;
    RecordingRecord header;
    // Record 1 is the header, so a file with no records, or one whose first record cannot be read,
    // has no header.
    if (reader.recordCount() < 1 || !reader.read(1, header))
        return HeaderProblem::NoHeader;
    headerInfo = decodeHeader(header).headerInfo;
    return HeaderProblem::None;
}

QString headerProblemText(HeaderProblem problem, const QString &recordingPath)
{
    const QString path = QDir::toNativeSeparators(recordingPath);
    switch (problem) {
    case HeaderProblem::None:
        return {};
    case HeaderProblem::Missing:
        return QCoreApplication::translate("zelvane::NotesExport", "Il file di registrazione %1 non esiste: scegliere un file esistente.").arg(path);
    case HeaderProblem::NotAFile:
        return QCoreApplication::translate("zelvane::NotesExport", "%1 non è un file di registrazione.").arg(path);
    case HeaderProblem::Unreadable:
        return QCoreApplication::translate("zelvane::NotesExport", "Il file di registrazione %1 non si può leggere.").arg(path);
    case HeaderProblem::NoHeader:
        return QCoreApplication::translate("zelvane::NotesExport", "Il file %1 è troppo corto per essere una registrazione: manca l'intestazione.").arg(path);
    }
    return {};
}

bool readNotesAndMarks(Database &database, const QString &title, NotesExportContent &content, QString &error)
{
    content.title = title;
    const std::optional<RegInfoRow> row = database.findRegInfo(title);
    // The lookup is judged by lastError() alone, so a missing row with no error goes on with no
    // note.
    if (!database.lastError().isEmpty()) {
        error = database.lastError();
        return false;
    }
    content.note = row ? row->regNote : std::nullopt;
    content.marks = database.listMarks(title);
    // error takes listMarks' outcome and stays empty on success, which is what the return value
    // tests.
    error = database.lastError();
    return error.isEmpty();
}

bool sameNameAsRecording(const QString &exportPath, const QString &recordingPath)
{
    const QFileInfo out(exportPath);
    const QFileInfo recording(recordingPath);
    // A matching file name is refused whatever the folder. Otherwise canonical paths are compared
    // only when the target exists, because canonicalFilePath() is empty for a missing file.
    if (out.fileName() == recording.fileName())
        return true;
    return out.exists() && out.canonicalFilePath() == recording.canonicalFilePath();
}

bool writeExportFile(const QString &path, const QByteArray &bytes, QString &error, FileIO &io)
{
    return writeWholeFile(path, bytes, &error, io);
}

void exportNotesAndMarks(Database &database, Prompts &prompts, const std::function<void()> &stopAction,
                         FileIO &io)
{
    const FileChoice recording = prompts.openFile(kRecordingFilter);
    if (recording.cancelled())
        return;

    NotesExportContent content;
    // No detail is asked for, so the message is the problem text alone.
    const HeaderProblem problem = readHeaderInfo(recording.fileName, content.headerInfo);
    if (problem != HeaderProblem::None) {
        prompts.message(headerProblemText(problem, recording.fileName));
        return;
    }

    // The Stop action runs only once a readable recording has been chosen, so a cancelled or bad
    // choice leaves playback as it was.
    stopAction();
    QString error;
    if (!database.connectDatabase(&error) || !readNotesAndMarks(database, recording.fileTitle, content, error)) {
        prompts.message(error);
        return;
    }

    const FileChoice target = prompts.saveFile(kRecordingFilter);
    if (target.cancelled())
        return;
    if (sameNameAsRecording(target.fileName, recording.fileName)) {
        prompts.message(kSameNameWarning, {}, Prompts::Icon::Warning);
        return;
    }
    if (!writeExportFile(target.fileName, notesExportBytes(content), error, io)) {
        prompts.message(error);
        return;
    }
    prompts.message(kExportDone);
}

} // namespace zelvane
