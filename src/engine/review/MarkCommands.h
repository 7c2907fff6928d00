#pragma once

#include "engine/live/CurrentRecording.h"
#include "engine/SessionActivity.h"
#include "core/Database.h"
#include "engine/live/ChartTrace.h"
#include "platform/Prompts.h"

#include <QObject>

#include <functional>
#include <optional>

namespace zelvane {

class RecordingControl;

// Texts of the mark commands, shown exactly as written.
inline const QString kAskMarkComment = QStringLiteral(QT_TRANSLATE_NOOP("zelvane::Texts","Vuoi inserire anche un commento?"));
inline const QString kOpenFileForMarks = QStringLiteral(QT_TRANSLATE_NOOP("zelvane::Texts","Per vedere i mark devi prima aprire un file"));
inline const QString kShowNoteQuestion = QStringLiteral(QT_TRANSLATE_NOOP("zelvane::Texts",
    "Questa funzione permette di visualizzare le note inserite sui mark, attivo?"));
inline const QString kShowNoteIntro = QStringLiteral(QT_TRANSLATE_NOOP("zelvane::Texts",
    "In questo riquadro vengono visualizzate le note inserite sui mark, mentre scorre la lettura dei dati"));
inline const QString kNotesSaved = QStringLiteral(QT_TRANSLATE_NOOP("zelvane::Texts","Note salvate"));
inline const QString kRecordingFilter = QStringLiteral("Text files (*.TXT)|*.txt");

// After a statement: when it failed, shows `what` and the database's reason
// and returns true.
bool reportDatabaseFailure(Database &database, Prompts &prompts, const QString &what);

// The mark commands of the main window: the chart click, "< Mark",
// " Mark >", "Lista mark", "Elimina tutti i mark", the note display beside
// the chart and its check box. Every command acts on the current recording
// (its path and title) and on the chart screen now shown
// (the chart trace's displayedRecord). A running live session or playback sees what
// a command did at its next pass, through `paused`; a mark found by "< Mark"
// or " Mark >" is told by markFound() to the playback.
//
// A database step that fails is retried once on a fresh connection; if it
// fails again the command says why and stops, so nothing is ever reported as
// done that was not.
class MarkCommands : public QObject
{
    Q_OBJECT

public:
    MarkCommands(SessionActivity &activity, RecordingControl &recording, Database &database, Prompts &prompts, ChartTrace &chart,
                 QObject *parent = nullptr);

    bool hasCurrentRecording() const { return !m_current.isEmpty(); }
    std::optional<qint32> lastNotedRecord() const { return m_lastNotedRecord; }

public Q_SLOTS:
    // Click on the chart; `markTicked` is the state of "mark".
    void chartClicked(bool markTicked);
    void previousMarkClicked(); // "< Mark"
    void nextMarkClicked();     // " Mark >"
    void listMarksClicked();    // "Lista mark"
    void deleteAllMarksClicked(); // menu "Elimina tutti i mark"
    // The note of the mark on a new chart screen, looked up once per screen.
    // `timeText` is the time of the record shown ("hh:mm:ss").
    void showMarkNote(qint32 displayedRecord, const QString &timeText);
    // The check box that shows mark comments was ticked or unticked by the user; returns
    // whether it stays ticked.
    bool showNoteToggled(bool ticked);

Q_SIGNALS:
    void chartChanged();                     // the red line was queued
    void pauseRequested();                   // paused is set: colour the Pause button
    // Open the comment window for the mark of `record` in the recording `title`.
    void commentWindowRequested(bool listOnly, const QString &title, qint32 record);
    // "< Mark" / " Mark >" found the mark of `record`: the playback goes there.
    void markFound(qint32 record);
    // A mark of the recording `title` was set, or all of them deleted.
    void marksChanged(const QString &title);
    void flyNoteChanged(const QString &text); // the comment shown under the chart
    void flyNoteVisibleChanged(bool visible);

private:
    // Runs a database step; on failure reconnects and tries once more. False
    // with a message naming the cause when both tries fail.
    bool retried(const std::function<bool()> &step);
    void stepToMark(bool forward);

    SessionActivity &m_activity;
    RecordingControl &m_recording;
    CurrentRecording &m_current;
    Database &m_database;
    Prompts &m_prompts;
    ChartTrace &m_chart;
    std::optional<qint32> m_lastNotedRecord;
};

} // namespace zelvane
