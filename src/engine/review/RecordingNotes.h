#pragma once

#include "engine/live/CurrentRecording.h"
#include "core/Database.h"
#include "platform/Prompts.h"

#include <QString>

#include <array>
#include <optional>

namespace zelvane {

inline const QString kOpenFileForNotes = QStringLiteral(QT_TRANSLATE_NOOP("zelvane::Texts","Per inserire le note devi prima aprire un file"));
inline const QString kKnobsSaved = QStringLiteral(QT_TRANSLATE_NOOP("zelvane::Texts","Regolazioni salvate"));

// The note and the four knob settings of a recording, kept in its one
// RegInfo row: saving the note keeps the knobs and saving the knobs keeps
// the note. A save that fails says why; the caller keeps what the user typed.
class RecordingNotes
{
public:
    // Knob order: G1, G2, R1, R2 (columns mG1, mG2, mR1, mR2).
    using Knobs = std::array<int, 4>;
    enum class Saved { Nothing, Yes, Failed };

    RecordingNotes(Database &database, Prompts &prompts);

    // The note shown when the notes window opens; empty when there is none.
    // A database that cannot be read gives a message and an empty note.
    QString loadNote(const QString &title);
    // "Salva" of the notes window; a note of blanks only is not saved.
    Saved saveNote(const QString &title, const QString &text);
    // "Salva" of the knob window. Without a current recording the user is
    // asked to open one first; the file chosen becomes the current recording.
    Saved saveKnobs(CurrentRecording &current, const Knobs &knobs);

private:
    bool failed(const QString &what);

    Database &m_database;
    Prompts &m_prompts;
};

} // namespace zelvane
