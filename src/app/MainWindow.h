#pragma once

#include "render/LiveChart.h"
#include "engine/live/LiveSession.h"
#include "engine/SessionActivity.h"
#include "engine/live/RecordingControl.h"
#include "engine/live/TimeScale.h"
#include "core/Database.h"
#include "platform/ChartSurface.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "platform/Recorder.h"
#include "engine/review/Playback.h"
#include "platform/UpdateSource.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QThread;
class QToolButton;

namespace zelvane {

class ChartView;
class ConvertWindow;
class TideChartWindow;
class MarkCommands;
class RecordingViewerWindow;
class MarkCommentWindow;
class NotesWindow;
class Scheduler;
class WavAnalyzerWindow;
class KnobsWindow;
class WaitWindow;
struct RecorderChoice;
struct NamedRecorder;
class RecorderSet;
class RecorderPanel;
struct RecorderViews;
class SpectrumWindow;
class ExportJob;
class TestSpectrum;
class UpdateCheck;
class OverviewWindow;
class EventsWindow;
struct ExportEvent;

inline const QString kUpdateQuestion = QStringLiteral(QT_TRANSLATE_NOOP("zelvane::Texts",
    "Controllo se ci sono aggiornamenti del programma Zelvane? Per l'operazione occorre essere collegati ad "
    "Internet ed impiegherà alcuni secondi.."));

// The main window: owner of the engines, the time scale, the chart
// surfaces and the view state. It forwards clicks to the engines and shows what they signal;
// the layout lives in MainWindowLayout.cpp, the wiring and commands in MainWindow.cpp.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // The ports are the program's real recorder, clock and dialogs, or a
    // test's fakes; they must outlive the window.
    MainWindow(Recorder &recorder, Clock &clock, Prompts &prompts, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The start-up: title, update question, defaults, recorder, grid, peak
    // list, database and colours. Called once, right after construction.
    void load();

    SessionActivity &activity() { return m_activity; }
    TimeScale &timeScale() { return m_timeScale; }
    ChartTrace &trace() { return m_trace; }
    LiveSession &session() { return m_session; }
    RecordingControl &recordingControl() { return m_recordingControl; }
    // The recording being written, or the one last chosen to play or mark.
    CurrentRecording &currentRecording() { return m_recordingControl.current(); }
    Playback &playback() { return m_playback; }
    const ImageChartSurface &chartSurface() const { return m_chartPicture; }
    const ImageChartSurface &tideChartSurface() const { return m_tideChartPicture; }
    TideChartWindow *tideChartWindow() const { return m_tideChartWindow; }
    // The knob window and the please-wait window: one of each for the
    // program's life, made on first use.
    KnobsWindow *knobWindow();
    WaitWindow *waitWindow();
    Scheduler &scheduler() { return *m_scheduler; }

    // MainWindowMarks.cpp
    // The comment of the mark on the chart screen now shown, looked up once
    // per screen while showMarkNotesBox is ticked. The live session and the
    // playback call it at each new screen; `timeText` defaults to readingTimeLabel.
    void showMarkNote(qint32 displayedRecord, const QString &timeText = {});
    MarkCommands &markCommands() { return *m_marks; }
    // The WAV conversion window and the WAV analyzer (MainWindowWav.cpp): one of
    // each, made on first use.
    ConvertWindow *conversionWindow();
    WavAnalyzerWindow *analyzerWindow();

    // MainWindowUpdate.cpp: the update check, on the network source unless a
    // test gives another one.
    UpdateCheck &updateCheck() const { return *m_updateCheck; }
    void checkForUpdates();
    void useUpdateSource(std::unique_ptr<UpdateSource> source);
    // MainWindowSpectrum.cpp: the test spectrum and its "Fft " window.
    TestSpectrum &spectrum() { return *m_spectrum; }
    SpectrumWindow *spectrumWindow() const { return m_spectrumWindow; }

    // MainWindowRecorders.cpp: with two or more plant recorders in the list
    // of "Strumenti › Registratori...", one session each, a panel of them
    // beside the chart, and the chart showing the one clicked.
    using RecorderFactory = std::function<std::unique_ptr<Recorder>(const NamedRecorder &)>;
    // How the devices of the list are made (tests give fakes); the sessions
    // are made again from the list when the window is loaded.
    void setRecorderFactory(RecorderFactory factory);
    // The recorders side by side; empty with fewer than two.
    RecorderSet &recorderSet();
    RecorderPanel *recorderPanel() const;
    // The row whose recorder the chart shows; -1 with fewer than two.
    int shownRecorder() const;
    // The scheduler of the recorder of `row`: with several recorders the
    // frame "Schedulatore" starts one per recorder, each cycle on each.
    Scheduler &recorderScheduler(int row);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // MainWindowLayout.cpp
    void buildMenus();
    void buildChartFrame(QWidget *central);
    void buildControlFrames(QWidget *central);
    void buildPlaybackFrames(QWidget *central);
    void buildPeakFrame(QWidget *central);
    void buildTimeScaleFrames(QWidget *central);
    void buildSchedulerFrame(QWidget *central);

    // MainWindowPlayback.cpp: playback, time scale and peak frames
    void wirePlayback();
    void wireTimeScale();
    void showScrollPosition(std::int32_t maximum, std::int32_t value);

    // MainWindowEnvironment.cpp: the latest values of the plant's
    // surroundings beside the chart while a session runs.
    void wireEnvironment();
    // The latest values of `session`'s surroundings beside the chart; none
    // while it has none or does not run.
    void showEnvironment(const LiveSession &session);

    // MainWindow.cpp
    void wireEngines();
    void wireControls();
    void setHeightTwips(int heightTwips);
    void resetDefaults();
    void chooseTraceColour(int channel);
    void showAbout();
    void toggleScheduler();
    void toggleTideChart();
    void endProgram();
    // MainWindowWav.cpp
    void wireWav();
    void showRunning(bool running);
    void showRecIndicator(bool on);
    void showPaused(bool paused);
    void refreshBoxes();
    void refreshCaptions();
    void refreshLamps();
    void refreshChannelColours();
    void repaintCharts();

    // MainWindowRecorder.cpp
    void wireRecorder();
    void showRecorderInUse();
    void chooseRecorder();
    void applyRecorderChoice(const RecorderChoice &choice);
    // MainWindowRecorders.cpp
    void wireRecorders();
    void loadRecorders();
    void openRecordersWindow();
    void applyRecorderList(const QList<NamedRecorder> &list);
    // The whole list: a session per plant recorder, a binding per sensor.
    void buildRecorderSessions(const QList<NamedRecorder> &recorders);
    void bindSensors(const QList<NamedRecorder> &recorders);
    void showRecorder(int row);
    void showRecorderChart(int row);
    void showRecordersState();
    void startPressed();
    void stopPressed();
    void pausePressed();
    void startRecorders(int row);
    void giveSettingsToRecorders();
    void endRecorders();
    // The frame "Schedulatore" for several recorders; false with one.
    bool startRecorderSchedules();
    bool recorderScheduleActive() const;
    bool chartShowsRecorder() const;
    // The lamps and captions show the shown recorder's trace and time
    // scale, or the window's own (one recorder, a playback).
    const ChartTrace &shownTrace() const;
    const TimeScale &shownTimeScale() const;
    // The mark commands of what the chart shows: its recorder's recording,
    // or the window's own.
    MarkCommands &marksOfShownChart();
    // MainWindowMarks.cpp
    void wireMarks();
    void wireKnobWindow(KnobsWindow *window);
    void openMarkWindow(bool listOnly, const QString &title, qint32 record);
    void openNoteWindow();
    void openViewer();
    bool eventFilter(QObject *watched, QEvent *event) override;
    // MainWindowScheduler.cpp
    void wireScheduler();
    void startScheduler();
    // MainWindowUpdate.cpp
    void wireUpdate();
    void endForNewerVersion();
    // MainWindowSpectrum.cpp
    void wireSpectrum();

    // MainWindowLanguage.cpp
    void wireLanguage();
    // MainWindowExport.cpp
    void wireExport();
    // With a recording given, no dialog asks for one; events go into EDF+.
    void exportRecording(bool edf, const QString &recordingPath = {}, const std::vector<ExportEvent> &events = {});
    QPointer<ExportJob> m_exportJob;
    // Several recordings on one time axis, written on a thread of its own.
    void exportAlignedRecordings(bool edf, const QStringList &recordings);
    QPointer<QThread> m_alignedExport;

    // MainWindowOverview.cpp: the overview strip and the events, each in a window
    // of its own from the menu "Strumenti".
    void wireOverview();
    QString chooseRecordingForTool();
    void openOverview();
    void showInOverview(const QString &path);
    void seekFromOverview(qint64 record);
    // The database's marks of the recording in the overview strip, read again
    // when `title` is that recording's (every recording when empty).
    void showOverviewMarks(const QString &title = {});
    void openEvents();
    void seekTo(qint64 record);
    void playFrom(const QString &path, qint64 record);
    QPointer<OverviewWindow> m_overviewWindow;
    QPointer<EventsWindow> m_eventsWindow;
    QAction *overviewAction = nullptr;
    QAction *eventsAction = nullptr;
    void showRecordedSpectrum();

    Recorder &m_recorder;
    Clock &m_clock;
    Prompts &m_prompts;

    SessionActivity m_activity;
    TimeScale m_timeScale;
    // The chart and the black frame around it, here and in the separate
    // tide chart window.
    ImageChartSurface m_chartPicture;
    ImageChartSurface m_framePicture;
    ImageChartSurface m_tideChartPicture;
    ImageChartSurface m_tideFramePicture;
    ChartTrace m_trace;                // what the engines plot
    LiveChart m_chart;                 // draws it on the pictures
    LiveSession m_session;
    RecordingControl m_recordingControl;
    Database m_database;
    Playback m_playback;
    bool m_ended = false;

    TideChartWindow *m_tideChartWindow = nullptr;
    KnobsWindow *m_knobWindow = nullptr;
    WaitWindow *m_waitWindow = nullptr;
    MarkCommands *m_marks = nullptr; // a child of the window
    QPointer<MarkCommentWindow> m_markWindow;
    QPointer<NotesWindow> m_noteWindow;
    QPointer<RecordingViewerWindow> m_viewer;
    Scheduler *m_scheduler = nullptr;
    ConvertWindow *m_conversionWindow = nullptr;
    WavAnalyzerWindow *m_analyzerWindow = nullptr;

    // Declared after the database, so its sessions end while it is open.
    struct RecorderViewsDeleter
    {
        void operator()(RecorderViews *views) const;
    };
    std::unique_ptr<RecorderViews, RecorderViewsDeleter> m_recorderViews;
    int m_sideWidth = 0; // the recorder panel's, beside the chart

    std::unique_ptr<UpdateSource> m_updateSource;
    UpdateCheck *m_updateCheck = nullptr;
    TestSpectrum *m_spectrum = nullptr;
    SpectrumWindow *m_spectrumWindow = nullptr;

    // Menus.
    QAction *resetDefaultsAction = nullptr;
    QAction *checkUpdatesAction = nullptr;
    QAction *downloadPageAction = nullptr;
    QAction *spectrumAction = nullptr;
    QAction *knobsAction = nullptr;
    QAction *viewRecordingAction = nullptr;
    QAction *deleteAllMarksAction = nullptr;
    QAction *exportNotesAction = nullptr;
    QAction *convertToWavAction = nullptr;
    QAction *rippleColourAction = nullptr;
    QAction *tideColourAction = nullptr;
    QAction *wavAnalyzerAction = nullptr;
    QAction *aboutAction = nullptr;
    QAction *quitAction = nullptr;
    QAction *recorderAction = nullptr;
    QAction *systemLanguageAction = nullptr;
    QAction *italianAction = nullptr;
    QAction *englishAction = nullptr;
    QAction *exportCsvAction = nullptr;
    QAction *exportEdfAction = nullptr;
    QLabel *recorderLabel = nullptr; // the recorder in use, beside the menus
    QLabel *silenceLabel = nullptr;  // over the chart while a recording gets no readings
    // Why the recorder in use stopped responding; empty optional while it responds.
    std::optional<QString> m_recorderSilence;

    // The chart frame.
    ChartView *chartFrame = nullptr;
    ChartView *chartView = nullptr;
    QLineEdit *secondsPerScreenCaption = nullptr;
    QLineEdit *secondsPerSquareCaption = nullptr;
    QLabel *environmentLabel = nullptr; // created with the first values a session gets
    QToolButton *tideChartButton = nullptr;
    QToolButton *schedulerButton = nullptr;
    QScrollBar *positionScrollBar = nullptr;

    // Acquisition.
    std::array<QCheckBox *, 2> channelBoxes{};
    QLineEdit *recordNumberBox = nullptr;
    QLabel *startTimeLabel = nullptr;
    QLabel *readingTimeLabel = nullptr;
    QLabel *elapsedLabel = nullptr;
    QPushButton *startButton = nullptr;
    QPushButton *stopButton = nullptr;
    QPushButton *recLamp = nullptr;

    // Playback, marks and notes.
    QPushButton *playButton = nullptr;
    QPushButton *pauseButton = nullptr;
    QPushButton *playbackStopButton = nullptr;
    QPushButton *replayButton = nullptr;
    QPushButton *backButton = nullptr;
    QPushButton *forwardButton = nullptr;
    QCheckBox *markBox = nullptr;
    QPushButton *previousMarkButton = nullptr;
    QPushButton *nextMarkButton = nullptr;
    QPushButton *goToButton = nullptr;
    QLineEdit *goToBox = nullptr;
    QPushButton *notesButton = nullptr;
    QPushButton *markListButton = nullptr;
    QCheckBox *showMarkNotesBox = nullptr;
    QPlainTextEdit *markNoteBox = nullptr;

    // Peaks.
    QCheckBox *triggerBox = nullptr;
    QListWidget *triggerSquaresList = nullptr;
    QLabel *peakSearchLabel = nullptr;
    QPushButton *peakSearchButton = nullptr;
    std::array<QLabel *, 5> alertLamps{};
    std::array<QLabel *, 5> heldAlertLamps{};

    // Time scale and speed.
    QPushButton *fewerSecondsButton = nullptr;
    QPushButton *moreSecondsButton = nullptr;
    QPushButton *zoomOutButton = nullptr;
    QPushButton *zoomInButton = nullptr;
    QLineEdit *zoomBox = nullptr;
    QLineEdit *secondsPerSquareBox = nullptr;
    QPushButton *speedSlowerButton = nullptr;
    QPushButton *speedFasterButton = nullptr;
    QLineEdit *speedBox = nullptr;

    // Scheduler.
    QGroupBox *schedulerFrame = nullptr;
    QLineEdit *startHourBox = nullptr;
    QLineEdit *startMinuteBox = nullptr;
    QLineEdit *cycleHoursBox = nullptr;
    QLineEdit *cycleMinutesBox = nullptr;
    QLineEdit *intervalHoursBox = nullptr;
    QLineEdit *intervalMinutesBox = nullptr;
    QLineEdit *scheduledStartBox = nullptr;
    QLineEdit *scheduledCycleBox = nullptr;
    QPushButton *schedulerStartButton = nullptr;
    QPushButton *schedulerStopButton = nullptr;
};

} // namespace zelvane
