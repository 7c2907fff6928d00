// MainWindow's overview strip and events list (menu "Strumenti"): each in a
// window of its own, since the fixed layout of the main window has no row
// free under the chart's scroll bar. Both act on playback as the scroll bar
// does.

#include "engine/review/MarkCommands.h"
#include "core/FullScale.h"
#include "platform/Colours.h"
#include "app/EventsWindow.h"
#include "app/MainWindow.h"
#include "app/OverviewStrip.h"
#include "app/OverviewWindow.h"

#include <QAction>
#include <QFileInfo>
#include <QScrollBar>

namespace zelvane {

void MainWindow::wireOverview()
{
    connect(overviewAction, &QAction::triggered, this, &MainWindow::openOverview);
    connect(eventsAction, &QAction::triggered, this, &MainWindow::openEvents);
    // The record the playback reads next, one past the one on screen.
    connect(&m_playback, &Playback::scrollMoved, this, [this](std::int32_t, std::int32_t value) {
        if (m_overviewWindow && m_overviewWindow->path() == currentRecording().path())
            m_overviewWindow->strip()->setCursorRecord(std::max(value - 1, 2));
    });
    // A recording being written grows in the strip with each record, not
    // only at the window's own look once a second.
    connect(&m_recordingControl, &RecordingControl::recordNumberChanged, this, [this] {
        if (m_overviewWindow && m_overviewWindow->path() == currentRecording().path())
            m_overviewWindow->refreshNow();
    });
}

QString MainWindow::chooseRecordingForTool()
{
    if (!currentRecording().path().isEmpty())
        return currentRecording().path();
    // Only looked at: the current recording, which notes and marks go onto,
    // stays as it is.
    return m_prompts.openFile(kRecordingFilter).fileName;
}

void MainWindow::openOverview()
{
    showInOverview(chooseRecordingForTool());
}

void MainWindow::showInOverview(const QString &path)
{
    if (path.isEmpty())
        return;
    if (!m_overviewWindow) {
        m_overviewWindow = new OverviewWindow(this);
        // Below the main window, so the chart and the strip are seen together.
        const QRect main = frameGeometry();
        m_overviewWindow->move(main.left(), main.top() + main.height());
        m_overviewWindow->resize(std::max(main.width(), 900), m_overviewWindow->height());
        m_overviewWindow->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_overviewWindow->strip(), &OverviewStrip::seekRequested, this, &MainWindow::seekFromOverview);
        connect(m_overviewWindow, &OverviewWindow::readFailed, this,
                [this](const QString &reason) { m_prompts.message(reason, {}, Prompts::Icon::Warning); });
        connect(m_overviewWindow, &OverviewWindow::otherRecordingRequested, this, [this] {
            showInOverview(m_prompts.openFile(kRecordingFilter, m_overviewWindow->path()).fileName);
        });
    }
    OverviewStrip *strip = m_overviewWindow->strip();
    strip->style().increspatura = colourFromValue(m_trace.look().colourIncrespature);
    strip->style().marea = colourFromValue(m_trace.look().colourMarea);
    QString error;
    if (!m_overviewWindow->open(path, &error)) {
        m_prompts.message(error, {}, Prompts::Icon::Warning);
        return;
    }
    showOverviewMarks();
    // The playback's place is shown on its own recording only.
    strip->setCursorRecord(path == currentRecording().path() && m_playback.isPlaying()
                               ? std::max(positionScrollBar->value() - 1, 2)
                               : 0);
    m_overviewWindow->show();
    m_overviewWindow->raise();
}

void MainWindow::showOverviewMarks(const QString &title)
{
    if (!m_overviewWindow)
        return;
    const QString shown = QFileInfo(m_overviewWindow->path()).fileName();
    if (!title.isEmpty() && title != shown)
        return;
    OverviewStrip *strip = m_overviewWindow->strip();
    strip->style().databaseMarks.clear();
    // Without the database the strip still shows the marks the file carries.
    if (m_database.ensureConnected())
        for (const MarkRow &mark : m_database.listMarks(shown))
            strip->style().databaseMarks.push_back(mark.numeroRecord);
    strip->update();
}

void MainWindow::openEvents()
{
    const QString path = chooseRecordingForTool();
    if (path.isEmpty())
        return;
    if (!m_eventsWindow) {
        m_eventsWindow = new EventsWindow(m_prompts, double(kFullScaleVolt), this);
        m_eventsWindow->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_eventsWindow, &EventsWindow::playFrom, this, &MainWindow::playFrom);
        connect(m_eventsWindow, &EventsWindow::exportEdf, this,
                [this](const QString &recording, const std::vector<ExportEvent> &events) {
                    exportRecording(true, recording, events);
                });
    }
    m_eventsWindow->setRecording(path);
    m_eventsWindow->show();
    m_eventsWindow->raise();
}

void MainWindow::seekFromOverview(qint64 record)
{
    // The scroll bar's seek on the recording playing; any other recording
    // shown is played from there, as "Vai a" plays the current one. A live
    // session has no place to go to.
    if (m_session.isRunning() || !m_overviewWindow)
        return;
    playFrom(m_overviewWindow->path(), record);
}

void MainWindow::seekTo(qint64 record)
{
    // As a move of positionScrollBar by the user: the bar shows it, the playback
    // takes it by the scroll bar's rule.
    showScrollPosition(std::max<std::int32_t>(positionScrollBar->maximum(), std::int32_t(record)), std::int32_t(record));
    m_playback.scrollChanged(int(record));
}

void MainWindow::playFrom(const QString &path, qint64 record)
{
    if (!m_playback.isPlaying() || currentRecording().path() != path) {
        currentRecording().set(path, QFileInfo(path).fileName());
        m_playback.playRecording();
        if (!m_playback.isPlaying())
            return;
    }
    seekTo(record);
}

} // namespace zelvane
