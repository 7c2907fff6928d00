// MainWindow's wiring of the frames "Lettura registrazione ", " Frequenza",
// "Velocità " and "Picchi increspature": clicks go to the playback engine and
// the time-scale steps, what they signal comes back into the widgets.

#include "engine/live/RecorderSet.h"
#include "engine/live/StartDialogs.h"
#include "engine/live/TimeScale.h"
#include "app/ChartView.h"
#include "app/MainWindow.h"
#include "app/TideChartWindow.h"
#include "app/KnobsWindow.h"
#include "app/WaitWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include <functional>

namespace zelvane {

namespace {
// Calls back on a left click on the chart frame itself; clicks on the chart
// inside it belong to the marks.
class FrameClick : public QObject
{
public:
    // Parented to the frame, the filter is deleted with it, so the caller can create it with new
    // and keep no pointer to it.
    FrameClick(QWidget *frame, QWidget *chart, std::function<void()> onClick)
        : QObject(frame)
        , m_chart(chart)
        , m_onClick(std::move(onClick))
    {
        frame->installEventFilter(this);
    }

protected:
    // Sees every event sent to the frame, including a press that the chart inside it leaves
    // unhandled and that reaches the frame. A press inside the chart's rectangle is left alone, so
    // only a click on the frame's own border calls back.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton && !m_chart->geometry().contains(mouse->position().toPoint()))
                m_onClick();
        }
        // Returning false lets the frame and its children go on handling every event, the press
        // included.
        return false;
    }

private:
    // Read only for its geometry; the filter does not own it.
    QWidget *m_chart;
    std::function<void()> m_onClick;
};
} // namespace

// The database is handed to the playback before any button or signal is connected. Each button is
// then connected to the engine, and each engine signal is connected to the widget that shows it.
// The time-scale buttons are wired last.
void MainWindow::wirePlayback()
{
    Playback &p = m_playback;
    p.setDatabase(&m_database);

    // Play goes through playClicked with the live session, the current recording and the prompts.
    // The other buttons go straight to the engine.
    connect(playButton, &QPushButton::clicked, this, [this] { playClicked(m_playback, m_session, currentRecording(), m_prompts); });
    connect(replayButton, &QPushButton::clicked, &p, &Playback::replayClicked);
    connect(pauseButton, &QPushButton::clicked, this, &MainWindow::pausePressed);
    // With several recorders the chart is the shown one's: a click pauses
    // that recorder, as its row's Pause does.
    new FrameClick(chartFrame, chartView, [this, &p] {
        // A running session of the shown recorder takes the click. Otherwise the playback's own
        // pause gets it: with no list, with the shown recorder stopped, or while playback or
        // search covers the chart (chartShowsRecorder is then false).
        if (chartShowsRecorder() && recorderSet().at(shownRecorder()).session().isRunning()) {
            RecorderSession &s = recorderSet().at(shownRecorder());
            // Toggles from the session's present pause state, then refreshes Start and Pause for
            // the whole set.
            s.setPaused(!s.sessionActivity().isPaused());
            showRecordersState();
            return;
        }
        p.pauseClicked();
    });
    connect(forwardButton, &QPushButton::clicked, &p, &Playback::nextClicked);
    connect(backButton, &QPushButton::clicked, &p, &Playback::backClicked);
    // Only the user's moves arrive here as seeks, since showScrollPosition silences the bar while
    // the engine moves it.
    connect(positionScrollBar, &QScrollBar::valueChanged, &p, &Playback::scrollChanged);
    connect(peakSearchButton, &QPushButton::clicked, &p, &Playback::searchClicked);

    connect(&p, &Playback::captionChanged, this, &QWidget::setWindowTitle);
    connect(&p, &Playback::tideChartRequested, this, [this](bool show) {
        if (show)
            m_tideChartWindow->showBelow(*this);
        else
            m_tideChartWindow->hide();
    });
    connect(&p, &Playback::elapsedVisibleChanged, elapsedLabel, &QWidget::setVisible);
    connect(&p, &Playback::elapsedChanged, this, [this](qint64 ms) { elapsedLabel->setText(LiveSession::elapsedText(ms)); });
    connect(&p, &Playback::startTimeChanged, startTimeLabel, &QLabel::setText);
    connect(&p, &Playback::recordTimeChanged, readingTimeLabel, &QLabel::setText);
    connect(&p, &Playback::recordNumberChanged, this,
            [this](std::int32_t n) { recordNumberBox->setText(QString::number(n)); });
    connect(&p, &Playback::scrollEnabled, positionScrollBar, &QWidget::setEnabled);
    connect(&p, &Playback::scrollMoved, this, &MainWindow::showScrollPosition);
    connect(&p, &Playback::startEnabledChanged, startButton, &QWidget::setEnabled);
    connect(&p, &Playback::pauseChanged, this, &MainWindow::showPaused);
    connect(&p, &Playback::settingsChanged, this, &MainWindow::refreshBoxes);
    connect(&p, &Playback::lampsChanged, this, &MainWindow::refreshLamps);
    connect(&p, &Playback::chartChanged, this, [this] {
        refreshCaptions();
        repaintCharts();
    });
    connect(&p, &Playback::flyNoteCleared, markNoteBox, &QPlainTextEdit::clear);
    // The knobs are always loaded into the window, but the window is shown only when the engine
    // reports them found.
    connect(&p, &Playback::knobSettingsLoaded, this, [this](const Playback::Knobs &knobs, bool found) {
        KnobsWindow *window = knobWindow();
        window->setKnobs(knobs);
        if (found)
            window->show();
    });
    // Hiding checks m_waitWindow instead of calling waitWindow(), so nothing is hidden while that
    // pointer is null.
    connect(&p, &Playback::waitWindowChanged, this, [this](bool visible) {
        if (visible)
            waitWindow()->showWaiting();
        else if (m_waitWindow)
            m_waitWindow->hideWaiting();
    });

    wireTimeScale();
}

void MainWindow::wireTimeScale()
{
    // Each button runs its TimeScale step through a member-function pointer and then refreshes the
    // boxes, so the shown values follow every step.
    const auto onClick = [this](QPushButton *button, void (TimeScale::*action)()) {
        connect(button, &QPushButton::clicked, this, [this, action] {
            (m_timeScale.*action)();
            refreshBoxes();
        });
    };
    onClick(fewerSecondsButton, &TimeScale::freqMinus);
    onClick(moreSecondsButton, &TimeScale::freqPlus);
    onClick(zoomOutButton, &TimeScale::zoomOut);
    onClick(zoomInButton, &TimeScale::zoomIn);
    onClick(speedSlowerButton, &TimeScale::speedSlower);
    onClick(speedFasterButton, &TimeScale::speedFaster);
}

// The range starts at 1, and a maximum below 1 becomes 1: for example, a maximum of 0 gives the
// range 1..1. A value outside the range is clamped by the bar.
void MainWindow::showScrollPosition(std::int32_t maximum, std::int32_t value)
{
    // The engine moves the bar; only what the user does afterwards is a seek.
    {
        // Without the blocker, setValue would emit valueChanged and reach Playback::scrollChanged
        // as a user seek, feeding the engine its own position back.
        const QSignalBlocker quiet(positionScrollBar);
        positionScrollBar->setRange(1, std::max(1, maximum));
        positionScrollBar->setValue(value);
    }
    // Called after the blocker's scope ends, once the bar already shows the new range and value.
    m_playback.scrollPositionShown();
}

} // namespace zelvane
