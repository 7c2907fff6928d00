#pragma once

#include "core/Database.h"
#include "platform/FileIO.h"
#include "platform/Prompts.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace zelvane {

inline const QString kSameNameWarning = QStringLiteral(QT_TRANSLATE_NOOP("zelvane::Texts",
    "Attenzione il nome del file per esportare le note e commenti è lo stesso della registrazione, devono essere "
    "diversi"));
inline const QString kExportDone = QStringLiteral(QT_TRANSLATE_NOOP("zelvane::Texts","Completato "));

// Everything an export of notes and marks holds.
struct NotesExportContent
{
    QString title;      // the recording's file title
    QString headerInfo; // fieldHeaderInfo of its header, blanks trimmed
    std::optional<QString> note;
    std::vector<MarkRow> marks; // by record number
};

// The export file's bytes: code page 1252, every line ended by CR LF (line
// breaks inside the note and comments too).
QByteArray notesExportBytes(const NotesExportContent &content);

// Why a recording's header could not be read.
enum class HeaderProblem { None, Missing, NotAFile, Unreadable, NoHeader };
HeaderProblem readHeaderInfo(const QString &recordingPath, QString &headerInfo, QString *detail = nullptr);
// The message the window shows for a problem.
QString headerProblemText(HeaderProblem problem, const QString &recordingPath);

// The note and marks of `title`; false with the database's reason.
bool readNotesAndMarks(Database &database, const QString &title, NotesExportContent &content, QString &error);

// An export may not take the recording's own name: the titles are compared,
// so the name is refused in any folder; the very same file is refused too.
bool sameNameAsRecording(const QString &exportPath, const QString &recordingPath);

// Writes the file through a hidden one, written and synced through the
// checked file layer and renamed into place, so a failed export never
// leaves a half-written file or clobbers an older one.
bool writeExportFile(const QString &path, const QByteArray &bytes, QString &error, FileIO &io = FileIO::system());

// Menu "Esporta note e mark": the Open dialog for the recording, the Stop
// action, the Save dialog, the checks and the file. Neither choice becomes
// the current recording: RePlay and marks go on with the one they had.
void exportNotesAndMarks(Database &database, Prompts &prompts, const std::function<void()> &stopAction,
                         FileIO &io = FileIO::system());

} // namespace zelvane
