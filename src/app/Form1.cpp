/*
 * Builds and runs the main window: the constructor lays out menus and frames, creates the tide
 * window, then connects the engines' signals to the widgets and the widgets' edits back into the
 * shared MainState. The engines (LiveSession, RecordingControl, Playback) all work on that one
 * MainState and report changes by signals, which the show and refresh methods here turn into
 * captions, lamp colours and enabled buttons. After construction, load() must be called once to
 * start the recorder, check the database and read the trace colours. endProgram() is the single
 * shutdown path, reached from the menu and from closing the window.
 */
#include "app/Form1.h"

#include "core/ColoursFile.h"
#include "engine/TimeScale.h"
#include "platform/AppPaths.h"
#include "platform/Colours.h"
#include "core/Numbers.h"
#include "app/BackColour.h"
#include "app/ChartView.h"
#include "app/Form2.h"
#include "app/Glyphs.h"
#include "app/MqttWindow.h"
#include "app/Twips.h"
#include "app/frmAbout.h"
#include "app/frm_regolazioni.h"
#include "app/frm_wait.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

namespace zelvane {

namespace {
// Sizes in twips, converted with px(). toggleScheduler compares the current height with
// kSchedulerHiddenTwips: from the start height of 7125 it is not above 7155, so the first toggle
// grows the window to 9210; at 9210 the next toggle shrinks it to 7155, and at 7155 the one after
// grows it again.
constexpr int kWidthTwips = 14280;
constexpr int kHeightTwips = 7125;           // the frame "Schedulatore" lies below
constexpr int kSchedulerHiddenTwips = 7155;
constexpr int kSchedulerShownTwips = 9210;

const QColor kChartGreen = colourFromValue(kChartBackColour);
const QColor kLampOff(255, 255, 255);
const QColor kLampOn = colourFromValue(kOrange);
const QColor kPausedYellow(255, 255, 0);

// Writes a number into a box unless the box already says it, so that what
// the user is typing ("1." on the way to "1.5") is never overwritten.
void showNumber(QLineEdit *box, double value)
{
    // The comparison is on the parsed number, so a box whose text already means the value keeps
    // its own spelling; a box showing "1.50" is left alone when the value is 1.5.
    if (parseNumber(box->text()) != value)
        box->setText(formatNumber(value));
}

// The text counterpart of showNumber: the box is written only when its text differs, so an
// unchanged caption never moves the cursor.
void showText(QLineEdit *box, const QString &text)
{
    if (box->text() != text)
        box->setText(text);
}
} // namespace

// Members are built in declaration order, so the trace is made from the state before the chart,
// session and playback that take it; the four pictures exist before the chart receives pointers to
// them.
Form1::Form1(Recorder &recorder, Clock &clock, Prompts &prompts, QWidget *parent)
    : QMainWindow(parent)
    , m_recorder(recorder)
    , m_clock(clock)
    , m_prompts(prompts)
    , m_picture1(QSize(px(12800), px(3000)), kChartWidth, kChartHeight, kChartGreen)
    , m_picture2(QSize(px(14000), px(3800)), kFrameWidth, kFrameHeight, Qt::black)
    , m_tidePicture1(QSize(px(12800), px(3000)), kChartWidth, kChartHeight, kChartGreen)
    , m_tidePicture2(QSize(px(14000), px(3800)), kFrameWidth, kFrameHeight, Qt::black)
    , m_trace(m_state)
    , m_chart(m_trace, ChartSurfaces{&m_picture1, &m_picture2, &m_tidePicture1, &m_tidePicture2})
    , m_session(m_state, recorder, clock, m_trace)
    , m_recordingControl(m_state, recorder, clock, prompts)
    , m_database(programFile(QStringLiteral("zelvane.mdb")))
    , m_playback(m_state, clock, prompts, m_trace, m_session)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowIcon(programIcon());
    // The form was designed for an 8-point font; its captions fit at that size.
    QFont f = font();
    f.setPointSize(8);
    setFont(f);

    auto *central = new QWidget(this);
    setCentralWidget(central);
    // Menus come first because the MQTT outlet below takes its menu from iRegistratore's parent.
    buildMenus();
    buildChartFrame(central);
    buildControlFrames(central);
    buildSchedulerFrame(central);

    // Form2 must exist before wireControls, which connects its closedByUser signal.
    m_form2 = new Form2(m_tidePicture1, m_tidePicture2, this);

    wireEngines();
    wireControls();
    wireRecorder();
    wireMarks();
    wireScheduler();
    wirePlayback();
    wireWav();
    wireUpdate();
    wireSpectrum();
    wireExport();
    wireOverview();
    wireLanguage();
    // The outlet to the greenhouse's MQTT broker: "MQTT..." in the tools menu, its state, its publisher.
    new MqttOutlet(*this, qobject_cast<QMenu *>(iRegistratore->parent()), m_session, m_clock, m_recorder, m_state,
                   m_recordingControl, *m_marks);
    // The boxes, lamps and colours are filled once here; afterwards only the engines' signals and
    // the user's commands refresh them.
    refreshBoxes();
    refreshLamps();
    refreshChannelColours();
    setFixedSize(px(kWidthTwips), px(kHeightTwips));
}

Form1::~Form1() = default;

frm_regolazioni *Form1::knobWindow()
{
    // The window and its connections are made only on the first call, so later calls neither
    // create a second window nor wire it twice.
    if (!m_knobWindow) {
        m_knobWindow = new frm_regolazioni(this);
        m_knobWindow->setPlacement(this);
        wireKnobWindow(m_knobWindow);
    }
    return m_knobWindow;
}

frm_wait *Form1::waitWindow()
{
    if (!m_waitWindow)
        m_waitWindow = new frm_wait(this);
    return m_waitWindow;
}

void Form1::wireEngines()
{
    // Both engines get the database here; load() takes it away from both again if the schema check
    // fails.
    m_session.setRecordingControl(&m_recordingControl);
    m_session.setDatabase(&m_database);
    m_recordingControl.setDatabase(&m_database);

    connect(&m_recordingControl, &RecordingControl::recIndicatorChanged, this, &Form1::showRecIndicator);
    // Called directly so the REC indicator shows "REC off" in yellow before RecordingControl has
    // sent any signal.
    showRecIndicator(false);
    connect(&m_recordingControl, &RecordingControl::recordNumberChanged, this,
            [this](int n) { tx_recordN->setText(QString::number(n)); });
    connect(&m_recordingControl, &RecordingControl::captionChanged, this, &QWidget::setWindowTitle);
    connect(&m_recordingControl, &RecordingControl::knobWindowRequested, this, [this] { knobWindow()->show(); });

    connect(&m_session, &LiveSession::runningChanged, this, &Form1::showRunning);
    connect(&m_session, &LiveSession::pauseChanged, this, &Form1::showPaused);
    connect(&m_session, &LiveSession::settingsChanged, this, &Form1::refreshBoxes);
    connect(&m_session, &LiveSession::startTimeChanged, lbinizio, &QLabel::setText);
    connect(&m_session, &LiveSession::readingTimeChanged, lb_tempoT, &QLabel::setText);
    connect(&m_session, &LiveSession::elapsedChanged, lb_tempoTrascorso, &QLabel::setText);
    connect(&m_session, &LiveSession::elapsedVisibleChanged, lb_tempoTrascorso, &QWidget::setVisible);
    connect(&m_session, &LiveSession::lampsChanged, this, &Form1::refreshLamps);
    connect(&m_session, &LiveSession::chartChanged, this, [this] {
        refreshCaptions();
        repaintCharts();
    });
}

void Form1::wireControls()
{
    connect(iDefault, &QAction::triggered, this, &Form1::resetDefaults);
    connect(iColoreIncrespatura, &QAction::triggered, this, [this] { chooseTraceColour(0); });
    connect(iColoreMarea, &QAction::triggered, this, [this] { chooseTraceColour(1); });
    connect(iInfo, &QAction::triggered, this, &Form1::showAbout);
    connect(iRegolazioni, &QAction::triggered, this, [this] {
        knobWindow()->show();
        knobWindow()->raise();
    });
    // close() raises closeEvent, which calls endProgram a second time; the m_ended guard makes
    // that second call return at once.
    connect(iFine, &QAction::triggered, this, [this] {
        endProgram();
        close();
    });

    connect(cmd_point, &QPushButton::clicked, this, [this] { startClicked(m_session, m_scheduler, m_state, m_prompts); });
    connect(cmd_ferma, &QPushButton::clicked, &m_session, &LiveSession::stopAction);
    // Every Stop button runs the one Stop action.
    connect(Command2, &QPushButton::clicked, &m_session, &LiveSession::stopAction);
    connect(Command3, &QToolButton::clicked, this, &Form1::toggleTideChart);
    connect(cmd_Scheduler, &QToolButton::clicked, this, &Form1::toggleScheduler);
    connect(m_form2, &Form2::closedByUser, this, [this] {
        // Toggling only while the tide chart is shown separately brings the trace's flag back in
        // line with a window the user closed.
        if (m_state.separateTideChart)
            m_trace.toggleTideChart();
    });

    // Each lambda captures its own index, so box 0 writes channelEnabled[0] and box 1 writes
    // channelEnabled[1].
    for (int i = 0; i < 2; ++i)
        connect(ch_channel[i], &QCheckBox::toggled, this, [this, i](bool on) { m_state.channelEnabled[i] = on; });
    connect(ch_trigger, &QCheckBox::toggled, this, [this](bool on) { m_state.triggerEnabled = on; });
    connect(lst_trigger, &QListWidget::currentRowChanged, this, [this](int row) {
        // A row of -1 means no current item and sets triggerSquares to 0; otherwise the item's
        // text is the number, so row 2 of the list filled in load() gives 3.
        const QListWidgetItem *item = row >= 0 ? lst_trigger->item(row) : nullptr;
        m_state.triggerSquares = item ? item->text().toInt() : 0;
    });

    // Only the user's typing reaches the state; the boxes written from the
    // state (refreshBoxes) raise no textEdited, so nothing echoes back.
    connect(tx_Xzoom, &QLineEdit::textEdited, this, [this](const QString &t) { m_state.xZoom = parseNumber(t); });
    connect(txt_velocita, &QLineEdit::textEdited, this,
            [this](const QString &t) { m_state.playbackSpeed = parseNumber(t); });
}

void Form1::load()
{
    setWindowTitle(programTitle());
    // Only a yes runs the update check; a no goes straight on with the start-up.
    if (m_prompts.askYesNo(kUpdateQuestion, programTitle(), Prompts::Icon::Information, true)) {
        GetUpdate();
    }
    tx_SchedOraInizio->setText(m_clock.localNow().toString(QStringLiteral("HH:mm:ss")));
    m_state.idxIncrespature = 2;
    m_state.idxMarea = 3;
    applyDefaults(m_state);
    // Recorder channels are numbered 1 to 4, and each starts at gain 5.
    for (int channel = 1; channel <= 4; ++channel)
        m_recorder.SetGain(channel, 5);

    // The start height is below the scheduler frame, so the program opens with it hidden.
    setHeightTwips(kHeightTwips);
    m_picture1.setScale(kChartWidth, kChartHeight);
    m_picture2.setScale(kFrameWidth, kFrameHeight);

    m_recorder.StartDevice();

    // The session starts stopped and unpaused, with the scroll bar treated as driven by the user.
    m_state.sessionStopped = true;
    m_trace.drawChartGrid();
    m_state.paused = false;
    m_state.scrollFromUser = true;

    lst_trigger->clear();
    lst_trigger->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    // Clearing the list sets triggerSquares to 0 through the row handler; choosing row 2 then sets
    // it to 3.
    lst_trigger->setCurrentRow(2);

    QString error;
    if (!m_database.CheckDatabaseSchema(&error)) {
        // Marks and notes are then unavailable, but acquisition still works;
        // the file is left exactly as it is.
        m_prompts.message(error, {}, Prompts::Icon::Warning);
        m_session.setDatabase(nullptr);
        m_recordingControl.setDatabase(nullptr);
    }

    const std::optional<TraceColours> colours = readColoursFile(programFile(kColoursFileName));
    // A missing or unreadable colours file gives the default TraceColours instead of failing the
    // start-up.
    const TraceColours c = colours.value_or(TraceColours{});
    m_state.colourIncrespature = c.increspature;
    m_state.colourMarea = c.marea;
    refreshChannelColours();

    refreshBoxes();
    repaintCharts();
}

void Form1::setHeightTwips(int heightTwips)
{
    setFixedSize(px(kWidthTwips), px(heightTwips));
}

void Form1::resetDefaults()
{
    // A no leaves state, chart and title untouched.
    if (!m_prompts.askYesNo(tr("Vuoi reimpostare i valori iniziali?")))
        return;
    applyDefaults(m_state);
    m_trace.drawChartGrid();
    setWindowTitle(programTitle());
    refreshBoxes();
    repaintCharts();
}

void Form1::chooseTraceColour(int channel)
{
    // A reference into the state, so the assignment below changes the trace colour itself; any
    // channel other than 0 picks the tide colour.
    std::uint32_t &colour = channel == 0 ? m_state.colourIncrespature : m_state.colourMarea;
    const std::optional<std::uint32_t> chosen = m_prompts.chooseColour(colour);
    // A cancelled dialog keeps the colour; the file is then left alone.
    if (!chosen)
        return;
    colour = *chosen;
    refreshChannelColours();

    QString error;
    // Both colours are written together, so the file always holds the current pair, not just the
    // one changed.
    if (!writeColoursFile(programFile(kColoursFileName), {m_state.colourIncrespature, m_state.colourMarea}, &error))
        m_prompts.message(error, {}, Prompts::Icon::Warning);
}

void Form1::showAbout()
{
    // A new dialog on each call; WA_DeleteOnClose frees it when closed, and open() shows it
    // window-modal without blocking here.
    auto *about = new frmAbout(this);
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->open();
}

void Form1::toggleScheduler()
{
    const int heightTwips = twips(height());
    setHeightTwips(heightTwips > kSchedulerHiddenTwips ? kSchedulerHiddenTwips : kSchedulerShownTwips);
}

void Form1::toggleTideChart()
{
    // toggleTideChart returns whether the tide chart is now shown separately; the chart is redrawn
    // before Form2 is shown below this window or hidden.
    const bool shown = m_trace.toggleTideChart();
    m_chart.drawPending();
    if (shown)
        m_form2->showBelow(*this);
    else
        m_form2->hide();
}

// Every close of the window goes through endProgram, so the recorder is stopped and open files are
// finished whichever way the user leaves.
void Form1::closeEvent(QCloseEvent *event)
{
    endProgram();
    event->accept();
}

void Form1::endProgram()
{
    if (m_ended)
        return;
    m_ended = true;
    // The device is stopped before the recording and WAV pair are closed, in this order.
    m_recorder.StopDevice();
    // Unlike a plain exit, close what a running recording has written so far:
    // the record file is complete up to its last whole record and the WAV
    // pair carries its final sizes.
    if (m_state.recording)
        m_recordingControl.recordingEnd();
    if (m_state.wavRecording) {
        m_recordingControl.finishWavPair();
        m_state.wavRecording = false;
    }
    // The session's next step, if one comes before the program ends, only
    // winds the loop down.
    m_state.sessionStopped = true;
    // Playback is abandoned and Form2 hidden before the application is asked to quit.
    m_playback.abandon();
    m_form2->hide();
    QCoreApplication::quit();
}

void Form1::showRunning(bool running)
{
    cmd_point->setEnabled(!running);
    // Reading a file, stepping back and forth and searching peaks are all refused while
    // acquisition runs, and come back when it stops.
    for (QWidget *w : std::initializer_list<QWidget *>{cmd_leggiFile, cmd_back, cmd_next, cmd_trigger})
        w->setEnabled(!running);
    if (running) {
        // The range keeps its minimum of 1; nothing here is a user's seek.
        const QSignalBlocker quiet(HScroll1);
        HScroll1->setRange(1, 1);
        HScroll1->setEnabled(false);
        tx_recordN->setText(QStringLiteral("0"));
    }
}

void Form1::showRecIndicator(bool on)
{
    // Red with "REC on" while recording, yellow with "REC off" otherwise.
    cmdStop->setText(on ? tr("REC on") : tr("REC off"));
    // The indicator is never enabled, and a disabled button's face is drawn
    // washed out from its palette: a style sheet keeps the colour plain.
    cmdStop->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: black; "
                                          "border: 1px solid rgb(128, 128, 128); }")
                               .arg(on ? QStringLiteral("rgb(255, 0, 0)") : QStringLiteral("rgb(255, 255, 0)")));
}

void Form1::showPaused(bool paused)
{
    // An invalid QColor clears the pause colour back to the button's normal face.
    setBackColour(cmd_pausa, paused ? kPausedYellow : QColor());
}

void Form1::refreshBoxes()
{
    showNumber(tx_Xzoom, m_state.xZoom);
    showNumber(txt_velocita, m_state.playbackSpeed);
    refreshCaptions();
}

void Form1::refreshCaptions()
{
    showText(tx_secondi_grafico, m_state.captionScreen);
    showText(tx_sec_quadretto_griglia, m_state.captionSquare);
    showNumber(tx_secondi_quad_freq, m_state.secondsPerSquare);
}

void Form1::refreshLamps()
{
    // Five lamps in each of the two rows, each lit in orange or white from its own flag in the
    // state.
    for (int i = 0; i < 5; ++i) {
        setBackColour(lbl_alert[i], m_state.alertLit[i] ? kLampOn : kLampOff);
        setBackColour(lbl_alertPerm[i], m_state.alertPermLit[i] ? kLampOn : kLampOff);
    }
}

void Form1::refreshChannelColours()
{
    setBackColour(ch_channel[0], colourFromValue(m_state.colourIncrespature));
    setBackColour(ch_channel[1], colourFromValue(m_state.colourMarea));
}

void Form1::repaintCharts()
{
    // The pending chart drawing is done before both views and Form2 are asked to repaint, so they
    // show the updated pictures.
    m_chart.drawPending();
    Picture2->scheduleRepaint();
    Picture1->scheduleRepaint();
    m_form2->scheduleRepaint();
}

} // namespace zelvane
