/*
 * Builds the main window, which owns the engines: time scale, trace, chart, live session,
 * recording control, database and playback. The initializer list hands earlier members to later
 * ones. The constructor builds the frames, then calls one wire function per area. After that,
 * engine signals reach the widgets through the refresh and show methods, and user input reaches
 * the engines through those connections. load runs the start-up sequence once the window exists.
 * endProgram shuts everything down exactly once, whether reached from the menu, from closing the
 * window or from another path.
 */
#include "app/MainWindow.h"

#include "core/ColoursFile.h"
#include "engine/live/TimeScale.h"
#include "platform/AppPaths.h"
#include "platform/Colours.h"
#include "core/Numbers.h"
#include "app/BackColour.h"
#include "app/ChartView.h"
#include "app/TideChartWindow.h"
#include "app/Glyphs.h"
#include "app/MqttWindow.h"
#include "app/BrowserAccessWindow.h"
#include "app/Twips.h"
#include "app/AboutWindow.h"
#include "app/KnobsWindow.h"
#include "app/WaitWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QThread>
#include <QToolButton>

namespace zelvane {

namespace {
constexpr int kWidthTwips = 14280;
constexpr int kHeightTwips = 7125;           // the frame "Schedulatore" lies below
// toggleScheduler switches between these two heights: the frame hidden at 7155 twips, shown at
// 9210.
constexpr int kSchedulerHiddenTwips = 7155;
constexpr int kSchedulerShownTwips = 9210;

const QColor kChartGreen = colourFromValue(kChartBackColour);
// Lamps are white when off and orange when lit.
const QColor kLampOff(255, 255, 255);
const QColor kLampOn = colourFromValue(kOrange);
const QColor kPausedYellow(255, 255, 0);

// Writes a number into a box unless the box already says it, so that what
// the user is typing ("1." on the way to "1.5") is never overwritten.
void showNumber(QLineEdit *box, double value)
{
    // Numbers are compared, not texts: a box holding "1." parses to 1, so a value of 1 leaves it
    // alone.
    if (parseNumber(box->text()) != value)
        box->setText(formatNumber(value));
}

void showText(QLineEdit *box, const QString &text)
{
    // Equal text is not rewritten, which leaves the cursor and selection of a box being edited
    // where they are.
    if (box->text() != text)
        box->setText(text);
}
} // namespace

MainWindow::MainWindow(Recorder &recorder, Clock &clock, Prompts &prompts, QWidget *parent)
    : QMainWindow(parent)
    , m_recorder(recorder)
    , m_clock(clock)
    , m_prompts(prompts)
    , m_chartPicture(QSize(px(12800), px(3000)), kChartWidth, kChartHeight, kChartGreen)
    , m_framePicture(QSize(px(14000), px(3800)), kFrameWidth, kFrameHeight, Qt::black)
    , m_tideChartPicture(QSize(px(12800), px(3000)), kChartWidth, kChartHeight, kChartGreen)
    , m_tideFramePicture(QSize(px(14000), px(3800)), kFrameWidth, kFrameHeight, Qt::black)
    , m_trace(m_timeScale)
    , m_chart(m_trace, ChartSurfaces{&m_chartPicture, &m_framePicture, &m_tideChartPicture, &m_tideFramePicture})
    , m_session(m_activity, m_timeScale.settings(), recorder, clock, m_trace)
    , m_recordingControl(m_timeScale.settings(), recorder, clock, prompts)
    , m_database(programFile(QStringLiteral("zelvane.mdb")))
    , m_playback(m_activity, m_timeScale.settings(), m_recordingControl.current(), clock, prompts, m_trace, m_session)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowIcon(programIcon());
    // The form was designed for an 8-point font; its captions fit at that size.
    QFont f = font();
    f.setPointSize(8);
    setFont(f);

    auto *central = new QWidget(this);
    setCentralWidget(central);
    // Menus come first: the MQTT and browser outlets below find the tools menu as recorderAction's
    // parent.
    buildMenus();
    buildChartFrame(central);
    buildControlFrames(central);
    buildSchedulerFrame(central);

    // The tide chart window is created before the wiring, because wireControls connects its
    // closedByUser.
    m_tideChartWindow = new TideChartWindow(m_tideChartPicture, m_tideFramePicture, this);

    // The engines are wired first, so the session and recording control have each other and the
    // database before the controls can start anything.
    wireEngines();
    wireControls();
    wireRecorder();
    wireRecorders();
    wireMarks();
    wireScheduler();
    wirePlayback();
    wireWav();
    wireUpdate();
    wireSpectrum();
    wireExport();
    wireOverview();
    wireEnvironment();
    wireLanguage();
    // The outlet to the greenhouse's MQTT broker: "MQTT..." in the tools menu, its state, its publisher.
    new MqttOutlet(*this, qobject_cast<QMenu *>(recorderAction->parent()), m_session, m_clock, m_recorder, m_trace,
                   m_recordingControl, *m_marks);
    // The browser view: "Accesso dal browser..." in the tools menu, its server following the session.
    addBrowserOutlet(*this, qobject_cast<QMenu *>(recorderAction->parent()), m_session, m_recorder,
                     m_recordingControl);
    // The boxes, lamps and channel colours show the initial state before any engine signal
    // arrives.
    refreshBoxes();
    refreshLamps();
    refreshChannelColours();
    setFixedSize(px(kWidthTwips), px(kHeightTwips));
}

MainWindow::~MainWindow()
{
    // An aligned export still writing finishes its file before the window goes.
    if (m_alignedExport)
        m_alignedExport->wait();
}

KnobsWindow *MainWindow::knobWindow()
{
    // The knob window is built on first request, then placed and wired once; later calls return
    // the same window.
    if (!m_knobWindow) {
        m_knobWindow = new KnobsWindow(this);
        m_knobWindow->setPlacement(this);
        wireKnobWindow(m_knobWindow);
    }
    return m_knobWindow;
}

WaitWindow *MainWindow::waitWindow()
{
    // The wait window likewise appears only when first asked for.
    if (!m_waitWindow)
        m_waitWindow = new WaitWindow(this);
    return m_waitWindow;
}

void MainWindow::wireEngines()
{
    m_session.setRecordingControl(&m_recordingControl);
    drawReadingsOn(m_session, m_trace);
    recordReadingsWith(m_session, m_recordingControl);
    m_session.setDatabase(&m_database);
    m_recordingControl.setDatabase(&m_database);

    connect(&m_recordingControl, &RecordingControl::recIndicatorChanged, this, &MainWindow::showRecIndicator);
    // The indicator reads "REC off" from the start, before the recording control signals anything.
    showRecIndicator(false);
    connect(&m_recordingControl, &RecordingControl::recordNumberChanged, this,
            [this](int n) { recordNumberBox->setText(QString::number(n)); });
    connect(&m_recordingControl, &RecordingControl::captionChanged, this, &QWidget::setWindowTitle);
    connect(&m_recordingControl, &RecordingControl::knobWindowRequested, this, [this] { knobWindow()->show(); });

    connect(&m_session, &LiveSession::runningChanged, this, &MainWindow::showRunning);
    connect(&m_session, &LiveSession::pauseChanged, this, &MainWindow::showPaused);
    connect(&m_session, &LiveSession::settingsChanged, this, &MainWindow::refreshBoxes);
    connect(&m_session, &LiveSession::startTimeChanged, this,
            [this](const QDateTime &t) { startTimeLabel->setText(LiveSession::clockText(t)); });
    connect(&m_session, &LiveSession::readingTimeChanged, this,
            [this](const QDateTime &t) { readingTimeLabel->setText(LiveSession::clockText(t)); });
    connect(&m_session, &LiveSession::elapsedChanged, this,
            [this](qint64 ms) { elapsedLabel->setText(LiveSession::elapsedText(ms)); });
    // Whole seconds only: 4500 ms of quiet reads as "4 s". adjustSize widens the label to fit the
    // new text.
    const auto showSilence = [this](qint64 quietMs) {
        silenceLabel->setText(tr("Nessun dato da %1 s").arg(quietMs / 1000));
        silenceLabel->adjustSize();
    };
    // Switching the alarm off only hides the label; its text is updated only when the alarm comes
    // on.
    connect(&m_session, &LiveSession::silenceAlarmChanged, this, [this, showSilence](bool on, qint64 quietMs) {
        if (on)
            showSilence(quietMs);
        silenceLabel->setVisible(on);
    });
    // The silence counts up with the elapsed time, once a second.
    connect(&m_session, &LiveSession::elapsedChanged, this, [this, showSilence] {
        if (m_session.silenceAlarm())
            showSilence(m_clock.nowMs() - m_session.quietSinceMs());
    });
    connect(&m_session, &LiveSession::elapsedVisibleChanged, elapsedLabel, &QWidget::setVisible);
    connect(&m_session, &LiveSession::lampsChanged, this, &MainWindow::refreshLamps);
    connect(&m_session, &LiveSession::chartChanged, this, [this] {
        refreshCaptions();
        repaintCharts();
    });
}

void MainWindow::wireControls()
{
    connect(resetDefaultsAction, &QAction::triggered, this, &MainWindow::resetDefaults);
    // Channel 0 is the ripple trace and channel 1 the tide trace, as in chooseTraceColour.
    connect(rippleColourAction, &QAction::triggered, this, [this] { chooseTraceColour(0); });
    connect(tideColourAction, &QAction::triggered, this, [this] { chooseTraceColour(1); });
    connect(aboutAction, &QAction::triggered, this, &MainWindow::showAbout);
    connect(knobsAction, &QAction::triggered, this, [this] {
        knobWindow()->show();
        knobWindow()->raise();
    });
    connect(quitAction, &QAction::triggered, this, [this] {
        // endProgram runs before close, and closeEvent calls it again; the m_ended guard turns
        // that second call into a no-op.
        endProgram();
        close();
    });

    connect(startButton, &QPushButton::clicked, this, &MainWindow::startPressed);
    connect(stopButton, &QPushButton::clicked, &m_session, &LiveSession::stopAction);
    // Every Stop button runs the one Stop action.
    connect(playbackStopButton, &QPushButton::clicked, &m_session, &LiveSession::stopAction);
    connect(tideChartButton, &QToolButton::clicked, this, &MainWindow::toggleTideChart);
    connect(schedulerButton, &QToolButton::clicked, this, &MainWindow::toggleScheduler);
    // Closing the window by hand toggles the separate tide chart off only if it is still on, since
    // the call is a toggle.
    connect(m_tideChartWindow, &TideChartWindow::closedByUser, this, [this] {
        if (m_trace.separateTideChart())
            m_trace.toggleTideChart();
    });

    for (int i = 0; i < 2; ++i)
        connect(channelBoxes[i], &QCheckBox::toggled, this, [this, i](bool on) { m_trace.look().channelEnabled[i] = on; });
    connect(triggerBox, &QCheckBox::toggled, this, [this](bool on) { m_trace.look().triggerEnabled = on; });
    connect(triggerSquaresList, &QListWidget::currentRowChanged, this, [this](int row) {
        // When the list is cleared the row is -1, which sets the trigger squares to 0.
        const QListWidgetItem *item = row >= 0 ? triggerSquaresList->item(row) : nullptr;
        m_trace.look().triggerSquares = item ? item->text().toInt() : 0;
    });

    // Only the user's typing reaches the state; the boxes written from the
    // state (refreshBoxes) raise no textEdited, so nothing echoes back.
    connect(zoomBox, &QLineEdit::textEdited, this, [this](const QString &t) { m_timeScale.settings().xZoom = parseNumber(t); });
    // The speed box follows the same rule as the zoom box: only typing reaches the settings.
    connect(speedBox, &QLineEdit::textEdited, this,
            [this](const QString &t) { m_timeScale.settings().playbackSpeed = parseNumber(t); });
}

void MainWindow::load()
{
    setWindowTitle(programTitle());
    // The update question comes before anything else in load, and Yes runs the check at once.
    if (m_prompts.askYesNo(kUpdateQuestion, programTitle(), Prompts::Icon::Information, true)) {
        checkForUpdates();
    }
    // The scheduled start defaults to the current local time, to the second.
    scheduledStartBox->setText(m_clock.localNow().toString(QStringLiteral("HH:mm:ss")));
    m_timeScale.applyDefaults();
    m_recordingControl.writer().setMarkPending(false);
    // Channels 1 to 4 start at gain 5, before the device is started below.
    for (int channel = 1; channel <= 4; ++channel)
        m_recorder.SetGain(channel, 5);

    // The height returns to the base height; setHeightTwips also adds m_sideWidth to the width.
    setHeightTwips(kHeightTwips);
    m_chartPicture.setScale(kChartWidth, kChartHeight);
    m_framePicture.setScale(kFrameWidth, kFrameHeight);

    m_recorder.StartDevice();

    m_trace.drawChartGrid();
    m_playback.scrollPositionShown();

    triggerSquaresList->clear();
    triggerSquaresList->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    // Row 2 holds "3", so the trigger starts at three squares through currentRowChanged.
    triggerSquaresList->setCurrentRow(2);

    QString error;
    // A failed schema check detaches the database from both the session and the recording control,
    // and the message shows the error.
    if (!m_database.checkSchema(&error)) {
        // Marks and notes are then unavailable, but acquisition still works;
        // the file is left exactly as it is.
        m_prompts.message(error, {}, Prompts::Icon::Warning);
        m_session.setDatabase(nullptr);
        m_recordingControl.setDatabase(nullptr);
    }

    const std::optional<TraceColours> colours = readColoursFile(programFile(kColoursFileName));
    // Missing or unreadable colours fall back to TraceColours' defaults.
    const TraceColours c = colours.value_or(TraceColours{});
    m_trace.look().colourIncrespature = c.increspature;
    m_trace.look().colourMarea = c.marea;
    refreshChannelColours();

    refreshBoxes();
    repaintCharts();
    loadRecorders();
}

void MainWindow::setHeightTwips(int heightTwips)
{
    setFixedSize(px(kWidthTwips) + m_sideWidth, px(heightTwips));
}

void MainWindow::resetDefaults()
{
    // Answering No changes nothing.
    if (!m_prompts.askYesNo(tr("Vuoi reimpostare i valori iniziali?")))
        return;
    m_timeScale.applyDefaults();
    m_recordingControl.writer().setMarkPending(false);
    m_trace.drawChartGrid();
    setWindowTitle(programTitle());
    refreshBoxes();
    repaintCharts();
}

void MainWindow::chooseTraceColour(int channel)
{
    ChartLook &look = m_trace.look();
    // A reference to the chosen channel's colour, so the assignment below changes the look
    // directly.
    std::uint32_t &colour = channel == 0 ? look.colourIncrespature : look.colourMarea;
    const std::optional<std::uint32_t> chosen = m_prompts.chooseColour(colour);
    // A cancelled dialog keeps the colour; the file is then left alone.
    if (!chosen)
        return;
    colour = *chosen;
    refreshChannelColours();

    QString error;
    // Both colours are written together, so the file always holds the full pair.
    if (!writeColoursFile(programFile(kColoursFileName), {look.colourIncrespature, look.colourMarea}, &error))
        m_prompts.message(error, {}, Prompts::Icon::Warning);
}

void MainWindow::showAbout()
{
    // Opened window-modal and deleted when it closes.
    auto *about = new AboutWindow(this);
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->open();
}

void MainWindow::toggleScheduler()
{
    const int heightTwips = twips(height());
    // Toggles by the current height: 9210 is above 7155, so it shrinks to 7155; 7155 is not above
    // itself, so it grows to 9210.
    setHeightTwips(heightTwips > kSchedulerHiddenTwips ? kSchedulerHiddenTwips : kSchedulerShownTwips);
}

void MainWindow::toggleTideChart()
{
    // The toggle returns the new state, and the pending drawing is done before the window is shown
    // or hidden.
    const bool shown = m_trace.toggleTideChart();
    m_chart.drawPending();
    if (shown)
        m_tideChartWindow->showBelow(*this);
    else
        m_tideChartWindow->hide();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    endProgram();
    event->accept();
}

void MainWindow::endProgram()
{
    // A second call, for instance from closeEvent after the quit action, returns at once.
    if (m_ended)
        return;
    m_ended = true;
    // The recorders and the device stop before the recording is closed, so nothing more arrives
    // while the files are finished.
    endRecorders();
    m_recorder.StopDevice();
    // Unlike a plain exit, close what a running recording has written so far:
    // the record file is complete up to its last whole record and the WAV
    // pair carries its final sizes.
    if (m_recordingControl.isRecording())
        m_recordingControl.recordingEnd();
    if (m_recordingControl.isWavRecording())
        m_recordingControl.finishWavPair();
    // The session's next step, if one comes before the program ends, only
    // winds the loop down.
    m_activity.requestStop();
    // Playback is abandoned and the tide window hidden before the event loop is asked to quit.
    m_playback.abandon();
    m_tideChartWindow->hide();
    QCoreApplication::quit();
}

void MainWindow::showRunning(bool running)
{
    startButton->setEnabled(!running);
    // The playback buttons are disabled whenever a session runs.
    for (QWidget *w : std::initializer_list<QWidget *>{playButton, backButton, forwardButton, peakSearchButton})
        w->setEnabled(!running);
    // RePlay and "Vai a" play a recording, which a running session (a
    // scheduled cycle too) refuses: they rest and say why.
    for (QWidget *w : std::initializer_list<QWidget *>{replayButton, goToButton, goToBox}) {
        // The resting tooltip is saved once, on the first call, so later calls never save the "not
        // available" text in its place.
        if (!w->property("restingToolTip").isValid())
            w->setProperty("restingToolTip", w->toolTip());
        w->setEnabled(!running);
        w->setToolTip(running ? tr("Non disponibile mentre una sessione è in corso")
                              : w->property("restingToolTip").toString());
    }
    if (running) {
        // The range keeps its minimum of 1; nothing here is a user's seek.
        const QSignalBlocker quiet(positionScrollBar);
        // With the bar blocked, this reset sends nothing to playback.
        positionScrollBar->setRange(1, 1);
        positionScrollBar->setEnabled(false);
        // The record box reads 0 while a session runs.
        recordNumberBox->setText(QStringLiteral("0"));
    }
}

void MainWindow::showRecIndicator(bool on)
{
    // The indicator is red when recording and yellow otherwise.
    recLamp->setText(on ? tr("REC on") : tr("REC off"));
    // The indicator is never enabled, and a disabled button's face is drawn
    // washed out from its palette: a style sheet keeps the colour plain.
    recLamp->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: black; "
                                          "border: 1px solid rgb(128, 128, 128); }")
                               .arg(on ? QStringLiteral("rgb(255, 0, 0)") : QStringLiteral("rgb(255, 255, 0)")));
}

void MainWindow::showPaused(bool paused)
{
    setBackColour(pauseButton, paused ? kPausedYellow : QColor());
}

void MainWindow::refreshBoxes()
{
    showNumber(zoomBox, m_timeScale.settings().xZoom);
    showNumber(speedBox, m_timeScale.settings().playbackSpeed);
    refreshCaptions();
}

void MainWindow::refreshCaptions()
{
    // Captions come from shownTimeScale, not straight from m_timeScale.
    const TimeScale &scale = shownTimeScale();
    showText(secondsPerScreenCaption, scale.captionScreen());
    showText(secondsPerSquareCaption, scale.captionSquare());
    // The seconds-per-square box also goes through showNumber, so typing in it is not overwritten.
    showNumber(secondsPerSquareBox, scale.secondsPerSquare());
}

void MainWindow::refreshLamps()
{
    const ChartTrace &trace = shownTrace();
    // Five current and five held alert lamps, each orange when lit and white otherwise, read from
    // shownTrace.
    for (int i = 0; i < 5; ++i) {
        setBackColour(alertLamps[i], trace.alertLit()[i] ? kLampOn : kLampOff);
        setBackColour(heldAlertLamps[i], trace.alertPermLit()[i] ? kLampOn : kLampOff);
    }
}

void MainWindow::refreshChannelColours()
{
    // Each channel box takes its trace colour as its background.
    setBackColour(channelBoxes[0], colourFromValue(m_trace.look().colourIncrespature));
    setBackColour(channelBoxes[1], colourFromValue(m_trace.look().colourMarea));
}

void MainWindow::repaintCharts()
{
    // Pending drawing happens before the repaints, so every view shows the latest chart.
    m_chart.drawPending();
    chartFrame->scheduleRepaint();
    chartView->scheduleRepaint();
    m_tideChartWindow->scheduleRepaint();
}

} // namespace zelvane
