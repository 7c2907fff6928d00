// Several recorders in the main window: the list in "Strumenti ›
// Registratori...", one session per plant recorder, their panel beside the
// chart, and the chart, lamps and captions of the recorder clicked. With one
// recorder in the list, or none, none of this shows and the window works on
// its own session as it always did.
#include "app/MainWindow.h"

#include "app/ChartView.h"
#include "app/RecorderPanel.h"
#include "app/RecordersWindow.h"
#include "app/TideChartWindow.h"
#include "app/Twips.h"
#include "core/RecordingNames.h"
#include "engine/review/MarkCommands.h"
#include "engine/live/RecorderFailure.h"
#include "engine/live/RecorderSet.h"
#include "engine/live/SensorBinding.h"
#include "engine/schedule/Scheduler.h"
#include "engine/live/TimeScale.h"
#include "platform/AppPaths.h"
#include "platform/ChosenRecorder.h"
#include "platform/Colours.h"
#include "platform/RecorderList.h"
#include "platform/SerialRecorder.h"

#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include <algorithm>

namespace zelvane {

namespace {
// Width of the side panel added to the window; the scroll area itself is 4 pixels narrower.
constexpr int kPanelWidth = 400;
const QColor kChartGreen = colourFromValue(kChartBackColour);
} // namespace

// One recorder's own chart: what its session draws, kept whether or not it
// is shown, so that a click shows it whole at once.
struct RecorderChart
{
    // The scheduler asks with the window's own prompts: its checks of the
    // boxes are the same for every recorder and are told once, as they read.
    RecorderChart(RecorderSession &session, Database &database, Prompts &prompts, Clock &clock, Prompts &windowPrompts)
        : chart(QSize(px(12800), px(3000)), kChartWidth, kChartHeight, kChartGreen)
        , frame(QSize(px(14000), px(3800)), kFrameWidth, kFrameHeight, Qt::black)
        , tideChart(QSize(px(12800), px(3000)), kChartWidth, kChartHeight, kChartGreen)
        , tideFrame(QSize(px(14000), px(3800)), kFrameWidth, kFrameHeight, Qt::black)
        , live(session.trace(), ChartSurfaces{&chart, &frame, &tideChart, &tideFrame})
        , marks(session.sessionActivity(), session.control(), database, prompts, session.trace())
        , scheduler(session.sessionActivity(), session.limit(), clock, windowPrompts, session.session(), session.control())
    {
        // Set in the body, after every member has been built.
        scheduler.setDatabase(&database);
    }
    // The four surfaces are declared before live, which takes their addresses. Members are built
    // in declaration order, so these exist when live is constructed.
    ImageChartSurface chart;
    ImageChartSurface frame;
    ImageChartSurface tideChart;
    ImageChartSurface tideFrame;
    LiveChart live;
    MarkCommands marks;
    Scheduler scheduler;
};

// All state of the recorder list, owned by the window through m_recorderViews.
struct RecorderViews
{
    RecorderViews(Clock &clock, Prompts &prompts) : set(clock, prompts) {}
    // Declared first, so it is destroyed last: charts and sensors hold references into its
    // sessions.
    RecorderSet set;
    // After the set: they hold its sessions' traces and states.
    std::vector<std::unique_ptr<RecorderChart>> charts;
    // The sensors of the list, each handing its values to the sessions of
    // the plant recorders it serves; before those sessions go, so do they.
    std::vector<std::unique_ptr<SensorBinding>> sensors;
    // Builds the device for each plant and sensor entry; it can be replaced through
    // setRecorderFactory.
    MainWindow::RecorderFactory factory;
    QScrollArea *area = nullptr;
    RecorderPanel *panel = nullptr;
    QAction *action = nullptr;
    // Row of the recorder whose chart, lamps and captions the window shows; -1 when none.
    int shown = -1;
    // Set by loadRecorders, so that a factory given later rebuilds the sessions with it.
    bool loaded = false;
    // Offered again as the default in the next schedule-name question.
    QString scheduleName; // chosen at the last Start of the schedules

};

// Defined here, where RecorderViews is a complete type, so the window's header can hold a
// unique_ptr to it.
void MainWindow::RecorderViewsDeleter::operator()(RecorderViews *views) const
{
    delete views;
}

// Like the accessors below, this needs wireRecorders to have run, since it dereferences
// m_recorderViews without a check.
RecorderSet &MainWindow::recorderSet()
{
    return m_recorderViews->set;
}

RecorderPanel *MainWindow::recorderPanel() const
{
    return m_recorderViews->panel;
}

int MainWindow::shownRecorder() const
{
    return m_recorderViews->shown;
}

// Before loadRecorders the factory is only stored. After it, the list is read again and every
// session is rebuilt with the new devices.
void MainWindow::setRecorderFactory(RecorderFactory factory)
{
    m_recorderViews->factory = std::move(factory);
    if (m_recorderViews->loaded)
        loadRecorders();
}

// Creates the recorder state, the menu entry, the hidden panel and the connections that do not
// depend on the list. The sessions themselves are built later, by loadRecorders or
// applyRecorderList.
void MainWindow::wireRecorders()
{
    m_recorderViews.reset(new RecorderViews(m_clock, m_prompts));
    RecorderViews &v = *m_recorderViews;
    // Default: each entry gets a ChosenRecorder set to that entry's choice.
    v.factory = [this](const NamedRecorder &recorder) -> std::unique_ptr<Recorder> {
        auto device = std::make_unique<ChosenRecorder>(m_clock);
        device->choose(recorder.choice);
        return device;
    };

    // Beside "Registratore...", which chooses the one recorder.
    auto *tools = qobject_cast<QMenu *>(recorderAction->parent());
    // The menu is taken from recorderAction's parent, so the entry lands in the same menu.
    v.action = new QAction(tr("Registratori..."), tools);
    v.action->setObjectName(QStringLiteral("recordersAction"));
    const QList<QAction *> entries = tools->actions();
    const qsizetype at = entries.indexOf(recorderAction);
    // The new entry goes before the entry that follows recorderAction, or at the end when
    // recorderAction is last. For example, with entries [A, recorderAction, B], at is 1 and the
    // new entry lands before B. If recorderAction is missing, at is -1 and the entry goes before
    // the first entry.
    tools->insertAction(at + 1 < entries.size() ? entries[at + 1] : nullptr, v.action);
    connect(v.action, &QAction::triggered, this, &MainWindow::openRecordersWindow);

    // A child of the central widget, placed by hand in buildRecorderSessions and kept hidden until
    // there are two plants.
    v.area = new QScrollArea(centralWidget());
    v.area->setObjectName(QStringLiteral("recorderPanelArea"));
    v.area->setWidgetResizable(true);
    v.area->setFrameShape(QFrame::NoFrame);
    v.panel = new RecorderPanel;
    v.area->setWidget(v.panel);
    v.area->hide();

    connect(v.panel, &RecorderPanel::rowClicked, this, &MainWindow::showRecorder);
    connect(v.panel, &RecorderPanel::startClicked, this, &MainWindow::startRecorders);
    // Stops only the session of the clicked row.
    connect(v.panel, &RecorderPanel::stopClicked, this, [this](int row) { m_recorderViews->set.at(row).stop(); });
    connect(v.panel, &RecorderPanel::pauseClicked, this, [this](int row) {
        RecorderSession &s = m_recorderViews->set.at(row);
        s.setPaused(!s.sessionActivity().isPaused());
    });
    connect(&v.set, &RecorderSet::activityChanged, this, &MainWindow::showRecordersState);

    // The main Stop ends every recorder; a playback's own Stop ends only it.
    connect(stopButton, &QPushButton::clicked, this, [this] { m_recorderViews->set.stopAll(); });
    // Scheduler Stop ends every recorder's scheduler; with no list, the vector is empty and
    // nothing happens here.
    connect(schedulerStopButton, &QPushButton::clicked, this, [this] {
        for (auto &chart : m_recorderViews->charts)
            chart->scheduler.stopClicked();
    });
    // After a playback the chart goes back to the recorder shown.
    connect(&m_session, &LiveSession::runningChanged, this, [this](bool running) {
        // While playback runs, showRecorder only records the row. Once m_session stops, this
        // redraws the recorder's chart and state.
        if (!running && m_recorderViews->shown >= 0) {
            showRecordersState();
            showRecorder(m_recorderViews->shown);
        }
    });
    // What the user sets for the chart applies to every recorder.
    for (QPushButton *b : {fewerSecondsButton, moreSecondsButton, zoomOutButton, zoomInButton})
        connect(b, &QPushButton::clicked, this, &MainWindow::giveSettingsToRecorders);
    // Channel, trigger, zoom and tide-chart changes are copied into each session by
    // giveSettingsToRecorders.
    for (QCheckBox *box : channelBoxes)
        connect(box, &QCheckBox::toggled, this, &MainWindow::giveSettingsToRecorders);
    connect(triggerBox, &QCheckBox::toggled, this, &MainWindow::giveSettingsToRecorders);
    connect(triggerSquaresList, &QListWidget::currentRowChanged, this, &MainWindow::giveSettingsToRecorders);
    connect(zoomBox, &QLineEdit::textEdited, this, &MainWindow::giveSettingsToRecorders);
    connect(tideChartButton, &QToolButton::clicked, this, &MainWindow::giveSettingsToRecorders);
    // A user closing the tide-chart window changes the window's own trace, so the sessions are
    // updated too.
    connect(m_tideChartWindow, &TideChartWindow::closedByUser, this, &MainWindow::giveSettingsToRecorders);
}

void MainWindow::loadRecorders()
{
    RecorderViews &v = *m_recorderViews;
    v.loaded = true;
    QString warning;
    // A warning from reading is shown, but whatever list was read is still built.
    const QList<NamedRecorder> list = readRecorderList(programFile(kSettingsFileName), &warning);
    if (!warning.isEmpty())
        m_prompts.message(warning, {}, Prompts::Icon::Warning);
    buildRecorderSessions(list);
}

// Any reading warning is dropped here; the dialog opens with whatever list was read.
void MainWindow::openRecordersWindow()
{
    QString warning;
    const QList<NamedRecorder> list = readRecorderList(programFile(kSettingsFileName), &warning);
    auto *dialog = new RecordersWindow(serialPortNames(), list, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &RecordersWindow::chosen, this, &MainWindow::applyRecorderList);
    dialog->open();
}

// Nothing changes while any live session, the window's scheduler or any recorder schedule is
// active. The list is written first and rebuilt only when the write succeeds.
void MainWindow::applyRecorderList(const QList<NamedRecorder> &list)
{
    RecorderViews &v = *m_recorderViews;
    if (v.set.anyRunning() || m_session.isRunning() || (m_scheduler && m_scheduler->isActive())
        || recorderScheduleActive()) {
        m_prompts.message(tr("Ferma le sessioni prima di cambiare i registratori."));
        return;
    }
    QString error;
    if (!writeRecorderList(programFile(kSettingsFileName), list, &error)) {
        m_prompts.message(error, {}, Prompts::Icon::Warning);
        return;
    }
    buildRecorderSessions(list);
}

// Rebuilds everything from scratch: the old sensors, charts and sessions go, then sessions are
// built only when there are at least two plants. Sensors are bound last in both branches.
void MainWindow::buildRecorderSessions(const QList<NamedRecorder> &recorders)
{
    const QList<NamedRecorder> plants = plantRecorders(recorders);
    RecorderViews &v = *m_recorderViews;
    // Whether a list was in use before this call; it decides whether the single recorder's device
    // is restarted or stopped and whether the window is resized.
    const bool wasMany = v.set.size() > 0;
    // Order follows the struct's rule: sensors and charts refer to the set's sessions, so they go
    // before the set is cleared.
    v.sensors.clear();
    v.charts.clear();
    v.set.clear();
    v.shown = -1;
    v.panel->setRecorders({});
    // Window width without the side panel. For example, a width of 1400 with m_sideWidth 400 gives
    // 1000.
    const int baseWidth = width() - m_sideWidth;
    // With one plant or none, the window runs on its own session. Only the change from a list back
    // to one recorder restores the device, size and label.
    if (plants.size() < 2) {
        // Back to the one recorder, which gave its device up to the list.
        if (wasMany) {
            m_recorder.StartDevice();
            v.area->hide();
            m_sideWidth = 0;
            setFixedSize(baseWidth, height());
            recorderLabel->clear();
            // The label stays visible only for a recorder the user can choose, as in wireRecorder.
            recorderLabel->setVisible(dynamic_cast<ChosenRecorder *>(&m_recorder) != nullptr);
            showRecorderInUse();
            refreshLamps();
            refreshCaptions();
        }
        // With no set, each sensor is bound to the window's own session.
        bindSensors(recorders);
        showEnvironment(m_session);
        return;
    }
    // The one recorder may be one of the list's devices: its port is let go.
    if (!wasMany)
        m_recorder.StopDevice();

    QStringList names;
    for (const NamedRecorder &plant : plants)
        names << plant.name;
    v.panel->setRecorders(names);

    for (int i = 0; i < plants.size(); ++i) {
        std::unique_ptr<Recorder> device = v.factory(plants[i]);
        // Reference taken before the device is moved into the set; the object itself stays at the
        // same address.
        Recorder &raw = *device;
        RecorderSession &s = v.set.add(plants[i].name, std::move(device));
        // Each recorder's messages go through its own prompts from the set.
        Prompts &prompts = v.set.promptsOf(i);
        s.session().setDatabase(&m_database);
        s.control().setDatabase(&m_database);
        if (auto *chosen = dynamic_cast<ChosenRecorder *>(&raw)) {
            // A board not plugged in yet, or pulled before Start, is waited
            // for: its session records once it speaks, and the others start
            // as usual.
            if (chosen->serial())
                chosen->serial()->setWaitsForDevice(true);
            // A failing device ends only this recorder's session.
            endSessionOnRecorderFailure(*chosen, s.session(), prompts);
            connect(chosen, &ChosenRecorder::respondingChanged, &s, &RecorderSession::deviceResponding);
        }
        // Gain 5 is set on channels 1 to 4 before the device starts.
        for (int channel = 1; channel <= 4; ++channel)
            raw.SetGain(channel, 5);
        raw.StartDevice();

        // The marks use the recorder's prompts; the scheduler uses the window's, as the struct's
        // comment gives.
        auto chart = std::make_unique<RecorderChart>(s, m_database, prompts, m_clock, m_prompts);
        chart->scheduler.setPlayback(&m_playback);
        // Only the first scheduler drives the schedule frame's Start button and boxes.
        if (i == 0) {
            // The frame shows the schedule of the first; every one keeps the same.
            connect(&chart->scheduler, &Scheduler::startEnabledChanged, schedulerStartButton, &QWidget::setEnabled);
            connect(&chart->scheduler, &Scheduler::startTextChanged, scheduledStartBox, &QLineEdit::setText);
            connect(&chart->scheduler, &Scheduler::cycleTextChanged, scheduledCycleBox, &QLineEdit::setText);
        }
        // The grid is drawn into the session's trace, and drawPending copies it into this
        // recorder's images.
        s.trace().drawChartGrid();
        chart->live.drawPending();
        // Reference taken before the chart is moved; moving the unique_ptr keeps the object in
        // place.
        MarkCommands &marks = chart->marks;
        v.charts.push_back(std::move(chart));

        RecorderRow *row = v.panel->row(i);
        row->strip()->setColours(colourFromValue(m_trace.look().colourIncrespature),
                                 colourFromValue(m_trace.look().colourMarea));
        // shown only checks the row, so text labels follow the recorder even under playback.
        // shownLive also needs the chart to be showing that recorder.
        const auto shown = [this, i] { return m_recorderViews->shown == i; };
        const auto shownLive = [this, i] { return m_recorderViews->shown == i && chartShowsRecorder(); };

        // The recorder's own images are always updated. They reach the screen only when its chart
        // is shown live.
        connect(&s.session(), &LiveSession::chartChanged, this, [this, i, shownLive] {
            m_recorderViews->charts[static_cast<size_t>(i)]->live.drawPending();
            if (shownLive()) {
                showRecorderChart(i);
                refreshCaptions();
            }
        });
        // Any mark change redraws whichever recorder is shown; showRecorder returns early when
        // shown is -1.
        connect(&marks, &MarkCommands::chartChanged, this, [this, i] {
            m_recorderViews->charts[static_cast<size_t>(i)]->live.drawPending();
            showRecorder(m_recorderViews->shown);
        });
        connect(&marks, &MarkCommands::commentWindowRequested, this, &MainWindow::openMarkWindow);
        connect(&marks, &MarkCommands::marksChanged, this, [this](const QString &title) { showOverviewMarks(title); });
        connect(&marks, &MarkCommands::pauseRequested, this, &MainWindow::showRecordersState);
        // Not while the set is being taken down: a session that stops on the
        // way out tells it is no longer running.
        const auto environment = [this, i, shownLive] {
            // The size check skips calls made while the set is being cleared.
            if (i < m_recorderViews->set.size() && shownLive())
                showEnvironment(m_recorderViews->set.at(i).session());
        };
        connect(&s.session(), &LiveSession::environmentChanged, this, environment);
        connect(&s.session(), &LiveSession::runningChanged, this, environment);
        connect(&s.session(), &LiveSession::lampsChanged, this, [this, shownLive] {
            if (shownLive())
                refreshLamps();
        });
        connect(&s.session(), &LiveSession::startTimeChanged, this, [this, shown](const QDateTime &t) {
            if (shown())
                startTimeLabel->setText(LiveSession::clockText(t));
        });
        connect(&s.session(), &LiveSession::readingTimeChanged, this, [this, shown](const QDateTime &t) {
            if (shown())
                readingTimeLabel->setText(LiveSession::clockText(t));
        });
        connect(&s.session(), &LiveSession::elapsedChanged, this, [this, shown](qint64 ms) {
            if (shown())
                elapsedLabel->setText(LiveSession::elapsedText(ms));
        });
        connect(&s.session(), &LiveSession::elapsedVisibleChanged, this, [this, shown](bool visible) {
            if (shown())
                elapsedLabel->setVisible(visible);
        });
        connect(&s.control(), &RecordingControl::recIndicatorChanged, this, [this, shown](bool on) {
            if (shown())
                showRecIndicator(on);
        });
        connect(&s.control(), &RecordingControl::recordNumberChanged, this, [this, shown](int n) {
            if (shown())
                recordNumberBox->setText(QString::number(n));
        });
        connect(&s.control(), &RecordingControl::captionChanged, this, [this, shown](const QString &caption) {
            if (shown())
                setWindowTitle(caption);
        });
        // What the reading path found is told after the step that found it.
        connect(
            &s.session(), &LiveSession::lineRateDiffers, this,
            [&prompts](double measured, double set) {
                // prompts refers to the set's entry for this recorder. The call is queued so the
                // message comes after the reading step.
                prompts.message(LiveSession::lineRateText(measured, set), {}, Prompts::Icon::Information);
            },
            Qt::QueuedConnection);
        connect(
            &s.session(), &LiveSession::sequenceJumps, this,
            [&prompts](long long jumps, long long missed, const QList<std::int32_t> &records) {
                prompts.message(LiveSession::sequenceJumpText(jumps, missed, records), {}, Prompts::Icon::Information);
            },
            Qt::QueuedConnection);

        // The row is the connection's context, so these updates stop when the panel's rows go.
        connect(&s, &RecorderSession::activityChanged, row, [row, &s](RecorderSession::Activity activity) {
            row->showActivity(activity);
            row->showFile(s.filePath());
        });
        connect(&s, &RecorderSession::countersChanged, row,
                [row, &s] { row->showCounters(s.readings(), s.losses()); });
        // The strip gets the first two values of each reading and its time in milliseconds since
        // the epoch.
        connect(&s.session(), &LiveSession::readingTaken, row, [row](const TakenReading &r) {
            row->strip()->add(r.reading[0], r.reading[1], r.taken.toMSecsSinceEpoch());
        });
    }
    // Runs once every session exists, so each starts with the window's scale and look.
    giveSettingsToRecorders();

    // The window widens only on the change from one recorder to a list; a rebuilt list keeps the
    // same width.
    if (!wasMany) {
        m_sideWidth = kPanelWidth;
        setFixedSize(baseWidth + m_sideWidth, height());
    }
    // The panel sits right of the base area, is 4 pixels narrower than the side width, and is as
    // tall as px(7125) minus the menu bar.
    v.area->setGeometry(baseWidth, 0, kPanelWidth - 4, px(7125) - menuBar()->height());
    v.area->show();
    recorderLabel->setText(tr("Registratori: %1").arg(names.join(QStringLiteral(", "))));
    recorderLabel->setToolTip({});
    recorderLabel->setPalette(menuBar()->palette());
    recorderLabel->adjustSize();
    recorderLabel->show();
    // The first recorder is shown, then Start and Pause are set, and the sensors are bound last,
    // once the sessions they serve exist.
    showRecorder(0);
    showRecordersState();
    bindSensors(recorders);
}

void MainWindow::bindSensors(const QList<NamedRecorder> &recorders)
{
    RecorderViews &v = *m_recorderViews;
    for (const NamedRecorder &sensor : recorders) {
        // Entries of any role other than Sensor are skipped.
        if (sensor.role != NamedRecorder::Role::Sensor)
            continue;
        std::unique_ptr<Recorder> device = v.factory(sensor);
        // A serial sensor sends only the surroundings: that is its sign of
        // life, and it is tried again for as long as it is away, from the
        // start too (a board not plugged in yet).
        if (auto *chosen = dynamic_cast<ChosenRecorder *>(device.get()); chosen && chosen->serial()) {
            chosen->serial()->setSensorOnly(true);
            chosen->serial()->setWaitsForDevice(true);
        }
        auto binding = std::make_unique<SensorBinding>(sensor.name, std::move(device), m_clock);
        // With fewer than two plants the window's own recorder is the plant.
        if (v.set.size() == 0)
            binding->bind(m_session);
        // A sensor binds to every plant whose name it lists in serves; names not in the set are
        // ignored.
        for (int i = 0; i < v.set.size(); ++i) {
            if (sensor.serves.contains(v.set.at(i).name()))
                binding->bind(v.set.at(i).session());
        }
        // Started only after all its sessions are bound.
        binding->start();
        v.sensors.push_back(std::move(binding));
    }
}

// Copies the window's time scale and look into each session. A session's tide-chart split is
// toggled only when it differs, and that recorder's images are then redrawn.
void MainWindow::giveSettingsToRecorders()
{
    RecorderViews &v = *m_recorderViews;
    // The time scale and the look a running loop reads; each session keeps
    // its own copy.
    for (int i = 0; i < v.set.size(); ++i) {
        RecorderSession &s = v.set.at(i);
        s.timeScale() = m_timeScale;
        s.trace().look() = m_trace.look();
        if (s.trace().separateTideChart() != m_trace.separateTideChart()) {
            s.trace().toggleTideChart();
            v.charts[static_cast<size_t>(i)]->live.drawPending();
        }
    }
    // Redisplays the shown recorder so its chart reflects the new settings.
    if (v.shown >= 0)
        showRecorder(v.shown);
}

// True only with a list, a shown row and no playback or search on the chart; otherwise the
// window's own trace is in front.
bool MainWindow::chartShowsRecorder() const
{
    return m_recorderViews && m_recorderViews->shown >= 0 && !m_playback.isPlaying() && !m_playback.isSearching();
}

// The window's own trace whenever chartShowsRecorder is false, including when there is no list.
const ChartTrace &MainWindow::shownTrace() const
{
    return chartShowsRecorder() ? m_recorderViews->set.at(m_recorderViews->shown).trace() : m_trace;
}

const TimeScale &MainWindow::shownTimeScale() const
{
    return chartShowsRecorder() ? m_recorderViews->set.at(m_recorderViews->shown).timeScale() : m_timeScale;
}

// Falls back to the window's own mark commands in the same cases as shownTrace.
MarkCommands &MainWindow::marksOfShownChart()
{
    return chartShowsRecorder() ? m_recorderViews->charts[static_cast<size_t>(m_recorderViews->shown)]->marks : *m_marks;
}

// Copies the recorder's four kept images into the window's pictures and schedules repaints of the
// frame, the chart and the tide-chart window.
void MainWindow::showRecorderChart(int row)
{
    RecorderChart &c = *m_recorderViews->charts[static_cast<size_t>(row)];
    m_chartPicture.copyFrom(c.chart);
    m_framePicture.copyFrom(c.frame);
    m_tideChartPicture.copyFrom(c.tideChart);
    m_tideFramePicture.copyFrom(c.tideFrame);
    chartFrame->scheduleRepaint();
    chartView->scheduleRepaint();
    m_tideChartWindow->scheduleRepaint();
}

// An out-of-range row is ignored. A valid row is remembered and marked in the panel even under
// playback; the chart, lamps and captions change only when chartShowsRecorder allows.
void MainWindow::showRecorder(int row)
{
    RecorderViews &v = *m_recorderViews;
    if (row < 0 || row >= v.set.size())
        return;
    v.shown = row;
    v.panel->setShown(row);
    if (!chartShowsRecorder())
        return;
    RecorderSession &s = v.set.at(row);
    showRecorderChart(row);
    refreshLamps();
    refreshCaptions();
    showRecIndicator(s.control().isRecording());
    // Shows 0 while the recorder is not recording.
    recordNumberBox->setText(QString::number(s.control().isRecording() ? s.session().recordNumber() : 0));
    showEnvironment(s.session());
}

void MainWindow::showRecordersState()
{
    RecorderViews &v = *m_recorderViews;
    if (v.set.size() == 0)
        return;
    // Start stays enabled while any recorder is stopped, unless the window's own session is
    // running.
    startButton->setEnabled(v.set.anyStopped() && !m_session.isRunning());
    // During playback the pause state belongs to the playback, so the set's state is not shown.
    if (!m_playback.isPlaying())
        showPaused(v.set.allPaused());
}

// With no list, Start runs the window's own session with its scheduler.
void MainWindow::startPressed()
{
    if (m_recorderViews->set.size() == 0) {
        startClicked(m_session, m_scheduler, currentRecording(), m_prompts);
        return;
    }
    startRecorders(-1);
}

// A row of -1 starts every stopped recorder; any other row starts only that one. Nothing happens
// if no recorder targeted is stopped.
void MainWindow::startRecorders(int row)
{
    RecorderSet &set = m_recorderViews->set;
    // m_scheduler is dereferenced without a null check.
    if (m_scheduler->isActive() || recorderScheduleActive()) {
        m_prompts.message(kSchedulerBusyText);
        return;
    }
    if (row < 0 ? !set.anyStopped() : set.at(row).activity() != RecorderSession::Activity::Stopped)
        return;
    // Settings are copied before the question, so every session starts with the window's current
    // scale and look.
    giveSettingsToRecorders();
    // One question for all: each records under its own name.
    const StartAnswer answer = askStartQuestions(currentRecording(), m_prompts);
    // A cancelled question starts no recorder.
    if (answer.cancelled)
        return;
    if (row < 0)
        set.startStopped(answer.recording);
    else
        set.start(row, answer.recording);
    // Refreshes Start and Pause after the start.
    showRecordersState();
}

// With any recorder running and no playback, Pause toggles the whole set: all paused become
// unpaused, otherwise all pause. Otherwise it goes to the playback.
void MainWindow::pausePressed()
{
    RecorderSet &set = m_recorderViews->set;
    if (set.anyRunning() && !m_playback.isPlaying()) {
        set.setPausedAll(!set.allPaused());
        showRecordersState();
        return;
    }
    m_playback.pauseClicked();
}

// No bounds check; row must index an existing chart.
Scheduler &MainWindow::recorderScheduler(int row)
{
    return m_recorderViews->charts[static_cast<size_t>(row)]->scheduler;
}

// False when there is no list, since the vector is then empty.
bool MainWindow::recorderScheduleActive() const
{
    const auto &charts = m_recorderViews->charts;
    return std::any_of(charts.begin(), charts.end(), [](const auto &c) { return c->scheduler.isActive(); });
}

// Returns false only when there is no list, so the caller uses the window's own scheduler. True
// means the request was handled here, even when it was refused or cancelled.
bool MainWindow::startRecorderSchedules()
{
    RecorderViews &v = *m_recorderViews;
    if (v.set.size() == 0)
        return false;
    // Recorders already running are the user's: a schedule needs them all.
    if (v.set.anyRunning() || m_session.isRunning()) {
        m_prompts.message(kSessionBusyText);
        return true;
    }
    giveSettingsToRecorders();
    // The boxes are read in a fixed order: start hour and minute, cycle hours and minutes,
    // interval hours and minutes.
    const ScheduleBoxes boxes{startHourBox->text(),   startMinuteBox->text(), cycleHoursBox->text(),
                              cycleMinutesBox->text(), intervalHoursBox->text(), intervalMinutesBox->text()};
    // The first checks the boxes and says what is wrong; the others then agree.
    if (!v.charts.front()->scheduler.prepareStart(boxes))
        return true;
    // The others prepare from the same boxes; their results are not checked.
    for (size_t i = 1; i < v.charts.size(); ++i)
        v.charts[i]->scheduler.prepareStart(boxes);
    const QString chosen = askScheduleName(currentRecording(), m_prompts, v.scheduleName);
    // An empty name means the question was cancelled: every prepared scheduler is stopped again.
    if (chosen.isEmpty()) {
        for (auto &chart : v.charts)
            chart->scheduler.stopClicked();
        return true;
    }
    // Kept as the default for the next question.
    v.scheduleName = chosen;
    // Each recorder's schedule runs under a name built from the chosen name and the recorder's own
    // name.
    for (int i = 0; i < v.set.size(); ++i)
        v.charts[static_cast<size_t>(i)]->scheduler.start(recorderChosenName(chosen, v.set.at(i).name()));
    return true;
}

// Safe to call before wireRecorders, since it checks m_recorderViews first. It stops active
// schedulers first, then every session.
void MainWindow::endRecorders()
{
    if (!m_recorderViews)
        return;
    for (auto &chart : m_recorderViews->charts) {
        if (chart->scheduler.isActive())
            chart->scheduler.stopClicked();
    }
    m_recorderViews->set.stopAll();
}

} // namespace zelvane
