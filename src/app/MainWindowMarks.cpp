// The main window's marks, notes, knob saving, export and viewer: the chart
// click and its red line, the mark buttons, the note display beside the
// chart, and the windows MarkCommentWindow, NotesWindow and RecordingViewerWindow.

#include "engine/review/MarkCommands.h"
#include "core/FullScale.h"
#include "engine/export/NotesExport.h"
#include "engine/review/RecordingNotes.h"
#include "core/PeakSearch.h"
#include "engine/review/Playback.h"
#include "app/ChartView.h"
#include "app/MainWindow.h"
#include "app/RecordingViewerWindow.h"
#include "app/TextBoxes.h"
#include "app/MarkCommentWindow.h"
#include "app/NotesWindow.h"
#include "app/KnobsWindow.h"
#include "platform/Language.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace zelvane {

void MainWindow::wireMarks()
{
    m_marks = new MarkCommands(m_activity, m_recordingControl, m_database, m_prompts, m_trace, this);
    // A click on the chart is the chart's own: it never reaches the frame
    // around it, whose click means Pause.
    chartView->installEventFilter(this);

    connect(m_marks, &MarkCommands::chartChanged, this, &MainWindow::repaintCharts);
    connect(m_marks, &MarkCommands::pauseRequested, this, [this] { showPaused(true); });
    connect(m_marks, &MarkCommands::commentWindowRequested, this, &MainWindow::openMarkWindow);
    connect(m_marks, &MarkCommands::markFound, &m_playback, &Playback::showMarkRecord);
    // The overview strip shows the marks as they are set and deleted.
    connect(m_marks, &MarkCommands::marksChanged, this, [this](const QString &title) { showOverviewMarks(title); });
    connect(m_marks, &MarkCommands::flyNoteChanged, this, [this](const QString &t) { setBoxText(markNoteBox, t); });
    connect(m_marks, &MarkCommands::flyNoteVisibleChanged, markNoteBox, &QWidget::setVisible);

    connect(previousMarkButton, &QPushButton::clicked, m_marks, &MarkCommands::previousMarkClicked);
    connect(nextMarkButton, &QPushButton::clicked, m_marks, &MarkCommands::nextMarkClicked);
    // Stepping to a mark moves the playback: while the live chart runs there
    // is none to move, and the two buttons rest.
    connect(&m_session, &LiveSession::runningChanged, this, [this](bool running) {
        previousMarkButton->setEnabled(!running);
        nextMarkButton->setEnabled(!running);
    });
    connect(markListButton, &QPushButton::clicked, m_marks, &MarkCommands::listMarksClicked);
    connect(notesButton, &QPushButton::clicked, this, &MainWindow::openNoteWindow);
    connect(showMarkNotesBox, &QCheckBox::clicked, this, [this](bool ticked) {
        if (!m_marks->showNoteToggled(ticked) && ticked) {
            const QSignalBlocker quiet(showMarkNotesBox);
            showMarkNotesBox->setChecked(false);
        }
    });
    connect(deleteAllMarksAction, &QAction::triggered, m_marks, &MarkCommands::deleteAllMarksClicked);
    connect(exportNotesAction, &QAction::triggered, this, [this] {
        exportNotesAndMarks(m_database, m_prompts, [this] { m_session.stopAction(); });
    });
    connect(viewRecordingAction, &QAction::triggered, this, &MainWindow::openViewer);

    // The live session starts a new screen at each wrap of the chart;
    // playback tells when a screen's first record has been read.
    // Only a recording's screens have marks: without one, the current file is
    // the last one played, whose notes belong to other screens. A new
    // session starts with the box cleared of them.
    connect(&m_session, &LiveSession::chartChanged, this, [this] {
        if (m_recordingControl.isRecording())
            showMarkNote(m_trace.displayedRecord());
    });
    connect(&m_session, &LiveSession::runningChanged, this, [this](bool running) {
        if (running)
            setBoxText(markNoteBox, translatedText(kShowNoteIntro));
    });
    // The note is headed by the time of the record just read, which the
    // time label only shows at the engine's next refresh.
    connect(&m_playback, &Playback::screenShown, this, [this](std::int32_t shown) {
        const QString time = stampTimeText(m_playback.record());
        showMarkNote(shown, time.isEmpty() ? readingTimeLabel->text() : time);
    });
}

void MainWindow::wireKnobWindow(KnobsWindow *window)
{
    connect(window, &KnobsWindow::saveRequested, this, [this, window] {
        RecordingNotes(m_database, m_prompts).saveKnobs(currentRecording(), window->knobs());
    });
}

void MainWindow::showMarkNote(qint32 displayedRecord, const QString &timeText)
{
    if (!showMarkNotesBox->isChecked())
        return;
    m_marks->showMarkNote(displayedRecord, timeText.isEmpty() ? readingTimeLabel->text() : timeText);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == chartView) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            return true;
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (chartView->rect().contains(mouse->position().toPoint()))
                marksOfShownChart().chartClicked(markBox->isChecked());
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::openMarkWindow(bool listOnly, const QString &title, qint32 record)
{
    // A window left open for another mark would save onto that one.
    if (m_markWindow
        && (m_markWindow->comment().title() != title || m_markWindow->comment().record() != record)) {
        m_markWindow->hide();
        m_markWindow->deleteLater();
        m_markWindow = nullptr;
    }
    if (!m_markWindow) {
        m_markWindow = new MarkCommentWindow(MarkComment(m_database, m_prompts, title, record), listOnly, this);
        connect(m_markWindow, &MarkCommentWindow::markDeleted, this, [this, title](const QString &t) {
            setBoxText(markNoteBox, t);
            showOverviewMarks(title);
        });
    } else if (listOnly) {
        m_markWindow->saveButton->setEnabled(false);
        m_markWindow->deleteButton->setEnabled(false);
    }
    m_markWindow->show();
    m_markWindow->raise();
    m_markWindow->activateWindow();
}

void MainWindow::openNoteWindow()
{
    if (!m_marks->hasCurrentRecording()) {
        m_prompts.message(kOpenFileForNotes);
        return;
    }
    if (!m_noteWindow)
        m_noteWindow = new NotesWindow(RecordingNotes(m_database, m_prompts), currentRecording().title(), currentRecording().description(),
                                    this);
    m_noteWindow->show();
    m_noteWindow->raise();
    m_noteWindow->activateWindow();
}

void MainWindow::openViewer()
{
    if (!m_viewer)
        m_viewer = new RecordingViewerWindow(m_prompts, [this] { return double(kFullScaleVolt); }, this);
    m_viewer->show();
    m_viewer->raise();
    m_viewer->activateWindow();
}

} // namespace zelvane
