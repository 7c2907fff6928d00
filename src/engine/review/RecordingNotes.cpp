/*
 * Reads and writes the note and the knob settings kept in a recording's RegInfo row, found by the
 * recording's title. Each save first looks the row up, then updates it or inserts it. The database
 * is checked for a failure after the lookup and again after the write, so a failed lookup never
 * leads to a write, and a message is shown only once both steps succeed.
 */
#include "engine/review/RecordingNotes.h"

#include "engine/review/MarkCommands.h"

#include <QCoreApplication>

namespace zelvane {

RecordingNotes::RecordingNotes(Database &database, Prompts &prompts)
    : m_database(database)
    , m_prompts(prompts)
{
}

bool RecordingNotes::failed(const QString &what)
{
    // A true result means the last database step failed and the cause has been reported; every
    // caller returns at once.
    return reportDatabaseFailure(m_database, m_prompts, what);
}

QString RecordingNotes::loadNote(const QString &title)
{
    m_database.connectDatabase();
    const std::optional<RegInfoRow> row = m_database.findRegInfo(title);
    if (failed(QCoreApplication::translate("zelvane::RecordingNotes", "Impossibile leggere le note: ")))
        return {};
    // No row and a row without a note both give an empty string.
    return row && row->regNote ? *row->regNote : QString();
}

RecordingNotes::Saved RecordingNotes::saveNote(const QString &title, const QString &text)
{
    if (text.trimmed().isEmpty())
        return Saved::Nothing;
    const QString cause = QCoreApplication::translate("zelvane::RecordingNotes", "Le note non sono state salvate: ");
    const bool exists = m_database.findRegInfo(title).has_value();
    if (failed(cause))
        return Saved::Failed;
    if (exists)
        m_database.updateNote(title, text);
    else
        m_database.insertNote(title, text);
    if (failed(cause))
        return Saved::Failed;
    m_prompts.message(kNotesSaved);
    return Saved::Yes;
}

RecordingNotes::Saved RecordingNotes::saveKnobs(CurrentRecording &current, const Knobs &knobs)
{
    // With no current recording the user picks a file first; the choice is stored as the current
    // recording, and a cancelled dialog saves nothing.
    if (current.title().isEmpty()) {
        const FileChoice choice = m_prompts.openFile(kRecordingFilter);
        current.set(choice);
        if (choice.cancelled())
            return Saved::Nothing;
    }
    const QString &title = current.title();
    const QString cause = QCoreApplication::translate("zelvane::RecordingNotes", "Le regolazioni non sono state salvate: ");
    const bool exists = m_database.findRegInfo(title).has_value();
    if (failed(cause))
        return Saved::Failed;
    // The array is unpacked in the order G1, G2, R1, R2.
    const auto [g1, g2, r1, r2] = knobs;
    if (exists)
        m_database.updateKnobs(title, g1, g2, r1, r2);
    else
        m_database.insertKnobs(title, g1, g2, r1, r2);
    if (failed(cause))
        return Saved::Failed;
    m_prompts.message(kKnobsSaved);
    return Saved::Yes;
}

} // namespace zelvane
