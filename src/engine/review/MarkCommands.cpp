/*
 * Carries out the mark commands for the current recording and the chart screen now shown. It
 * reports results to the window through signals rather than by touching widgets. Each database
 * step goes through retried(): it tries once, reconnects and tries once more, and shows the
 * database's reason if both fail, so a command either completes or stops with a message. A chart
 * click queues the red line and flags the writer before any database work, so the line appears
 * even when no recording is current. showMarkNote remembers the last record it looked up, so the
 * database is asked once per screen.
 */
#include "engine/review/MarkCommands.h"

#include "engine/live/ChartTrace.h"
#include "engine/live/RecordingControl.h"
#include "platform/Language.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace zelvane {

// Relies on lastError() being empty after a statement that succeeded. A non-empty reason is shown
// after `what`, and true tells the caller to stop.
bool reportDatabaseFailure(Database &database, Prompts &prompts, const QString &what)
{
    if (database.lastError().isEmpty())
        return false;
    prompts.message(what + database.lastError());
    return true;
}

// m_current is bound to the object recording.current() refers to. Later set() calls on it, here or
// elsewhere, are therefore seen by every command.
MarkCommands::MarkCommands(SessionActivity &activity, RecordingControl &recording, Database &database, Prompts &prompts, ChartTrace &chart,
                           QObject *parent)
    : QObject(parent)
    , m_activity(activity)
    , m_recording(recording)
    , m_current(recording.current())
    , m_database(database)
    , m_prompts(prompts)
    , m_chart(chart)
{
}

// Lookups report success as lastError().isEmpty() rather than by their result, because finding no
// mark is a valid answer. Since the step may run twice, every lambda here overwrites what it
// captured instead of adding to it.
bool MarkCommands::retried(const std::function<bool()> &step)
{
    if (step())
        return true;
    // A connection dropped by Stop or a file replaced meanwhile: a fresh
    // connection is all most failures need.
    if (m_database.connectDatabase() && step())
        return true;
    // The reason shown is that of the second try, on the fresh connection.
    m_prompts.message(m_database.lastError());
    return false;
}

void MarkCommands::chartClicked(bool markTicked)
{
    if (!markTicked)
        return;
    // The pending mark for the writer and the red line do not depend on a title. Only the database
    // part below needs a current recording.
    m_recording.writer().setMarkPending(true);
    m_chart.markLine();
    Q_EMIT chartChanged();
    if (!hasCurrentRecording())
        return;

    const QString title = m_current.title();
    // A mark is keyed by title and the record of the screen shown, so there is at most one per
    // screen. Clicking a screen that already has one opens its comment window instead of inserting
    // again.
    const qint32 record = m_chart.displayedRecord();
    bool exists = false;
    if (!retried([&] {
            exists = !m_database.findMark(title, record).empty();
            return m_database.lastError().isEmpty();
        }))
        return;
    if (exists) {
        // Pausing keeps the screen on this mark while the comment window is open.
        m_activity.setPaused(true);
        Q_EMIT pauseRequested();
        Q_EMIT commentWindowRequested(false, title, record);
        return;
    }
    if (!retried([&] { return m_database.insertMark(title, record); }))
        return;
    // Emitted before the question, so lists refresh even if the user declines to comment.
    Q_EMIT marksChanged(title);
    // The playback runs on while the question is open: the comment is for
    // the mark just set, not for the screen shown when it is answered.
    if (m_prompts.askYesNo(kAskMarkComment)) {
        // Pausing happens only once the user chose to comment. `record` was taken before the
        // question, so it still names the new mark.
        m_activity.setPaused(true);
        Q_EMIT pauseRequested();
        Q_EMIT commentWindowRequested(false, title, record);
    }
}

void MarkCommands::previousMarkClicked()
{
    stepToMark(false);
}

void MarkCommands::nextMarkClicked()
{
    stepToMark(true);
}

// Asks the database for the neighbouring mark of the current title, starting from the screen
// shown. No mark in that direction ends the command silently.
void MarkCommands::stepToMark(bool forward)
{
    if (!hasCurrentRecording())
        return;
    const QString title = m_current.title();
    const qint32 from = m_chart.displayedRecord();
    std::optional<MarkRow> mark;
    if (!retried([&] {
            mark = forward ? m_database.nextMark(title, from) : m_database.previousMark(title, from);
            return m_database.lastError().isEmpty();
        }))
        return;
    if (!mark)
        return;
    // Only the record is reported; the playback does the moving.
    Q_EMIT markFound(mark->numeroRecord);
}

void MarkCommands::listMarksClicked()
{
    if (!hasCurrentRecording()) {
        m_prompts.message(kOpenFileForMarks);
        return;
    }
    // listOnly true: the window opens on the whole list rather than one mark.
    Q_EMIT commentWindowRequested(true, m_current.title(), m_chart.displayedRecord());
}

void MarkCommands::deleteAllMarksClicked()
{
    const FileChoice choice = m_prompts.openFile(kRecordingFilter);
    // The file chosen becomes the current recording, except while one is
    // being written: its marks must keep going to its own title.
    if (!m_recording.isRecording()) {
        // Deletion below uses the chosen file's title, not m_current. So while recording, the
        // marks of the file being written stay under their own title.
        m_current.set(choice);
    }
    // A cancelled dialog gives a blank name and ends here, after the question above was skipped.
    if (choice.fileName.trimmed().isEmpty())
        return;
    if (!m_prompts.askYesNo(QCoreApplication::translate("zelvane::MarkCommands", "Vuoi eliminare tutti i mark dal file di registrazione: ")
                            + choice.fileName))
        return;
    if (!retried([&] { return m_database.deleteAllMarks(choice.fileTitle); }))
        return;
    Q_EMIT marksChanged(choice.fileTitle);
    m_prompts.message(QCoreApplication::translate("zelvane::MarkCommands", "Tutti i marker sono stati eliminati dal file di registrazione: ")
                      + choice.fileTitle);
}

void MarkCommands::showMarkNote(qint32 displayedRecord, const QString &timeText)
{
    // m_lastNotedRecord starts unset, so the first screen is always looked up.
    if (m_current.title().isEmpty() || m_lastNotedRecord == displayedRecord)
        return;
    // Once per screen, and silent: a playback is no place for a message box
    // on every screen. A screen whose look-up failed keeps the previous text.
    if (m_database.connectDatabase()) {
        const std::vector<MarkRow> marks = m_database.findMark(m_current.title(), displayedRecord);
        // Only the first mark's note is used. A mark without a note leaves the previous text.
        // Example: record 57 at "10:15:30" shows "n° Record 57 alle 10:15:30", then CRLF and the
        // note.
        if (!marks.empty() && marks.front().markNote)
            Q_EMIT flyNoteChanged(QCoreApplication::translate("zelvane::MarkCommands", "n° Record ") + QString::number(marks.front().numeroRecord)
                                  + QCoreApplication::translate("zelvane::MarkCommands", " alle ") + timeText + QStringLiteral("\r\n")
                                  + *marks.front().markNote);
    }
    // Set even when the look-up failed, so a failed screen is not asked again until another screen
    // has been shown.
    m_lastNotedRecord = displayedRecord;
}

// Unticking hides the note box without asking. Ticking asks first, and a No returns false so the
// caller can untick the box again.
bool MarkCommands::showNoteToggled(bool ticked)
{
    if (!ticked) {
        Q_EMIT flyNoteVisibleChanged(false);
        return false;
    }
    if (!m_prompts.askYesNo(kShowNoteQuestion)) {
        Q_EMIT flyNoteVisibleChanged(false);
        return false;
    }
    Q_EMIT flyNoteVisibleChanged(true);
    // The intro sentence fills the box until the first screen with a commented mark replaces it.
    Q_EMIT flyNoteChanged(translatedText(kShowNoteIntro));
    return true;
}

} // namespace zelvane
