#pragma once

#include "render/LiveChart.h"
#include "engine/LiveSession.h"
#include "engine/MainState.h"
#include "engine/RecordingControl.h"
#include "core/Database.h"
#include "platform/ChartSurface.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "platform/Recorder.h"
#include "engine/Playback.h"
#include "platform/UpdateSource.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <memory>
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
class QToolButton;

namespace zelvane {

class ChartView;
class Conv2WAV;
class Form2;
class MarkCommands;
class ReadFileRec;
class frm_markCommento;
class frm_note;
class Scheduler;
class MDIMain;
class frm_regolazioni;
class frm_wait;
struct RecorderChoice;
class frm_graph;
class ExportJob;
class TestSpectrum;
class UpdateCheck;
class OverviewWindow;
class EventsWindow;
struct ExportEvent;

inline const QString kUpdateQuestion = QStringLiteral(QT_TRANSLATE_NOOP("zelvane::Texts",
    "Controllo se ci sono aggiornamenti del programma Zelvane? Per l'operazione occorre essere collegati ad "
    "Internet ed impiegherà alcuni secondi.."));

// The main window: owner of the shared state, the chart surfaces and the
// engines. It forwards clicks to the engines and shows what they signal;
// the layout lives in Form1Layout.cpp, the wiring and commands in Form1.cpp.
class Form1 : public QMainWindow
{
    Q_OBJECT

public:
    // The ports are the program's real recorder, clock and dialogs, or a
    // test's fakes; they must outlive the window.
    Form1(Recorder &recorder, Clock &clock, Prompts &prompts, QWidget *parent = nullptr);
    ~Form1() override;

    // The start-up: title, update question, defaults, recorder, grid, peak
    // list, database and colours. Called once, right after construction.
    void load();

    MainState &state() { return m_state; }
    LiveSession &session() { return m_session; }
    RecordingControl &recordingControl() { return m_recordingControl; }
    Playback &playback() { return m_playback; }
    const ImageChartSurface &chartSurface() const { return m_picture1; }
    const ImageChartSurface &tideChartSurface() const { return m_tidePicture1; }
    Form2 *form2() const { return m_form2; }
    // The knob window and the please-wait window: one of each for the
    // program's life, made on first use.
    frm_regolazioni *knobWindow();
    frm_wait *waitWindow();
    Scheduler &scheduler() { return *m_scheduler; }

    // Form1Marks.cpp
    // The comment of the mark on the chart screen now shown, looked up once
    // per screen while show_note is ticked. The live session and the
    // playback call it at each new screen; `timeText` defaults to lb_tempoT.
    void ShowMarkNote(qint32 displayedRecord, const QString &timeText = {});
    MarkCommands &markCommands() { return *m_marks; }
    // The WAV conversion window and the WAV analyzer (Form1Wav.cpp): one of
    // each, made on first use.
    Conv2WAV *conversionWindow();
    MDIMain *analyzerWindow();

    // Form1Update.cpp: the update check, on the network source unless a
    // test gives another one.
    UpdateCheck &updateCheck() const { return *m_updateCheck; }
    void GetUpdate();
    void useUpdateSource(std::unique_ptr<UpdateSource> source);
    // Form1Spectrum.cpp: the test spectrum and its "Fft " window.
    TestSpectrum &spectrum() { return *m_spectrum; }
    frm_graph *spectrumWindow() const { return m_frmGraph; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Form1Layout.cpp
    void buildMenus();
    void buildChartFrame(QWidget *central);
    void buildControlFrames(QWidget *central);
    void buildPlaybackFrames(QWidget *central);
    void buildPeakFrame(QWidget *central);
    void buildTimeScaleFrames(QWidget *central);
    void buildSchedulerFrame(QWidget *central);

    // Form1Playback.cpp: playback, time scale and peak frames
    void wirePlayback();
    void wireTimeScale();
    void showScrollPosition(std::int32_t maximum, std::int32_t value);

    // Form1.cpp
    void wireEngines();
    void wireControls();
    void setHeightTwips(int heightTwips);
    void resetDefaults();
    void chooseTraceColour(int channel);
    void showAbout();
    void toggleScheduler();
    void toggleTideChart();
    void endProgram();
    // Form1Wav.cpp
    void wireWav();
    void showRunning(bool running);
    void showRecIndicator(bool on);
    void showPaused(bool paused);
    void refreshBoxes();
    void refreshCaptions();
    void refreshLamps();
    void refreshChannelColours();
    void repaintCharts();

    // Form1Recorder.cpp
    void wireRecorder();
    void showRecorderInUse();
    void chooseRecorder();
    void applyRecorderChoice(const RecorderChoice &choice);
    // Form1Marks.cpp
    void wireMarks();
    void wireKnobWindow(frm_regolazioni *window);
    void openMarkWindow(bool listOnly, const QString &title, qint32 record);
    void openNoteWindow();
    void openViewer();
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Form1Scheduler.cpp
    void wireScheduler();
    void startScheduler();
    // Form1Update.cpp
    void wireUpdate();
    void endForNewerVersion();
    // Form1Spectrum.cpp
    void wireSpectrum();

    // Form1Language.cpp
    void wireLanguage();
    // Form1Export.cpp
    void wireExport();
    // With a recording given, no dialog asks for one; events go into EDF+.
    void exportRecording(bool edf, const QString &recordingPath = {}, const std::vector<ExportEvent> &events = {});
    QPointer<ExportJob> m_exportJob;

    // Form1Overview.cpp: the overview strip and the events, each in a window
    // of its own from the menu "Strumenti".
    void wireOverview();
    QString chooseRecordingForTool();
    void openOverview();
    // The database's marks of the recording in the overview strip, read again
    // when `title` is that recording's (every recording when empty).
    void showOverviewMarks(const QString &title = {});
    void openEvents();
    void seekTo(qint64 record);
    void playFrom(const QString &path, qint64 record);
    QPointer<OverviewWindow> m_overviewWindow;
    QPointer<EventsWindow> m_eventsWindow;
    QAction *iPanoramica = nullptr;
    QAction *iEventi = nullptr;
    void showRecordedSpectrum();

    Recorder &m_recorder;
    Clock &m_clock;
    Prompts &m_prompts;

    MainState m_state;
    ImageChartSurface m_picture1;      // Picture1 of Form1
    ImageChartSurface m_picture2;      // Picture2 of Form1
    ImageChartSurface m_tidePicture1;  // Picture1 of Form2
    ImageChartSurface m_tidePicture2;  // Picture2 of Form2
    ChartTrace m_trace;                // what the engines plot
    LiveChart m_chart;                 // draws it on the pictures
    LiveSession m_session;
    RecordingControl m_recordingControl;
    Database m_database;
    Playback m_playback;
    bool m_ended = false;

    Form2 *m_form2 = nullptr;
    frm_regolazioni *m_knobWindow = nullptr;
    frm_wait *m_waitWindow = nullptr;
    MarkCommands *m_marks = nullptr; // a child of the window
    QPointer<frm_markCommento> m_markWindow;
    QPointer<frm_note> m_noteWindow;
    QPointer<ReadFileRec> m_viewer;
    Scheduler *m_scheduler = nullptr;
    Conv2WAV *m_conv2WAV = nullptr;
    MDIMain *m_mdiMain = nullptr;

    std::unique_ptr<UpdateSource> m_updateSource;
    UpdateCheck *m_updateCheck = nullptr;
    TestSpectrum *m_spectrum = nullptr;
    frm_graph *m_frmGraph = nullptr;

    // Menus.
    QAction *iDefault = nullptr;
    QAction *iAggiornamentiAuto = nullptr;
    QAction *iAggiornamentiManuale = nullptr;
    QAction *iFourier = nullptr;
    QAction *iRegolazioni = nullptr;
    QAction *iLeggiFile = nullptr;
    QAction *iEliminaMark = nullptr;
    QAction *iEsporta = nullptr;
    QAction *iWAV = nullptr;
    QAction *iColoreIncrespatura = nullptr;
    QAction *iColoreMarea = nullptr;
    QAction *iAnalizzatore = nullptr;
    QAction *iInfo = nullptr;
    QAction *iFine = nullptr;
    QAction *iRegistratore = nullptr;
    QAction *iLinguaSistema = nullptr;
    QAction *iLinguaItaliano = nullptr;
    QAction *iLinguaInglese = nullptr;
    QAction *iEsportaCsv = nullptr;
    QAction *iEsportaEdf = nullptr;
    QLabel *lb_registratore = nullptr; // the recorder in use, beside the menus

    // The chart frame.
    ChartView *Picture2 = nullptr;
    ChartView *Picture1 = nullptr;
    QLineEdit *tx_secondi_grafico = nullptr;
    QLineEdit *tx_sec_quadretto_griglia = nullptr;
    QToolButton *Command3 = nullptr;
    QToolButton *cmd_Scheduler = nullptr;
    QScrollBar *HScroll1 = nullptr;

    // Acquisition.
    std::array<QCheckBox *, 2> ch_channel{};
    QLineEdit *tx_recordN = nullptr;
    QLabel *lbinizio = nullptr;
    QLabel *lb_tempoT = nullptr;
    QLabel *lb_tempoTrascorso = nullptr;
    QPushButton *cmd_point = nullptr;
    QPushButton *cmd_ferma = nullptr;
    QPushButton *cmdStop = nullptr;

    // Playback, marks and notes.
    QPushButton *cmd_leggiFile = nullptr;
    QPushButton *cmd_pausa = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *cmd_RePlay = nullptr;
    QPushButton *cmd_back = nullptr;
    QPushButton *cmd_next = nullptr;
    QCheckBox *ch_mark = nullptr;
    QPushButton *cmd_mark_indietro = nullptr;
    QPushButton *cmd_mark_avanti = nullptr;
    QPushButton *cmd_vaiA = nullptr;
    QLineEdit *tx_vaiA = nullptr;
    QPushButton *cmd_note = nullptr;
    QPushButton *cmd_listaMark = nullptr;
    QCheckBox *show_note = nullptr;
    QPlainTextEdit *tx_flynote = nullptr;

    // Peaks.
    QCheckBox *ch_trigger = nullptr;
    QListWidget *lst_trigger = nullptr;
    QLabel *Label9 = nullptr;
    QPushButton *cmd_trigger = nullptr;
    std::array<QLabel *, 5> lbl_alert{};
    std::array<QLabel *, 5> lbl_alertPerm{};

    // Time scale and speed.
    QPushButton *cmd_freq_meno = nullptr;
    QPushButton *cmd_freq_piu = nullptr;
    QPushButton *cmd_Xzoom_indietro = nullptr;
    QPushButton *cmd_Xzoom_avanti = nullptr;
    QLineEdit *tx_Xzoom = nullptr;
    QLineEdit *tx_secondi_quad_freq = nullptr;
    QPushButton *cmd_vle_piu = nullptr;
    QPushButton *cmd_vel_meno = nullptr;
    QLineEdit *txt_velocita = nullptr;

    // Scheduler.
    QGroupBox *fr_Schedulatore = nullptr;
    QLineEdit *tx_oreInizio = nullptr;
    QLineEdit *tx_minInizio = nullptr;
    QLineEdit *tx_oreDurata = nullptr;
    QLineEdit *tx_MinDurata = nullptr;
    QLineEdit *tx_IntervalloSchedulazione = nullptr;
    QLineEdit *tx_IntervalloSchedulazioneMinuti = nullptr;
    QLineEdit *tx_SchedOraInizio = nullptr;
    QLineEdit *tx_SchedOreCiclo = nullptr;
    QPushButton *cmd_Start_Sched = nullptr;
    QPushButton *Command4 = nullptr;
};

} // namespace zelvane
