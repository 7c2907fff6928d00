#pragma once

#include "engine/ChartTrace.h"
#include "engine/MainState.h"
#include "engine/StartDialogs.h"
#include "platform/Clock.h"
#include "platform/Recorder.h"

#include <QObject>
#include <QTimer>

namespace zelvane {

class RecordingControl;
class Database;

// Shown by "Start" while the scheduler waits for its start time or runs.
inline const QString kSchedulerBusyText = QStringLiteral(QT_TRANSLATE_NOOP("zelvane::Texts",
    "Lo schedulatore è attivo: premere Stop nel riquadro Schedulatore prima di avviare una sessione."));

// The live session: reads the recorder at the set rate, plots every reading
// on the chart trace (the window draws what was plotted once per step) and,
// while recording, hands it to the record writer. Runs as timer-driven
// steps on the window's thread; each step runs the passes that are due (wrap,
// tick, duration, pause) and sleeps until the next deadline. Other controls
// steer it only through the flags and numbers in MainState.
class LiveSession : public QObject
{
    Q_OBJECT

public:
    LiveSession(MainState &state, Recorder &recorder, Clock &clock, ChartTrace &chart,
                QObject *parent = nullptr);

    void setRecordingControl(RecordingControl *control) { m_recordingControl = control; }
    void setDatabase(Database *database) { m_database = database; }

    bool isRunning() const { return m_running; }
    // A scheduled session: it records into the file the scheduler opened,
    // asks nothing, does not pause, and when its duration has passed it only
    // ends its loop (sessionEnded), leaving the recording to the scheduler.
    bool startScheduled();
    // Milliseconds until the loop's next wake, -1 when none is due.
    int pendingWakeMs() const { return m_loopTimer.isActive() ? m_loopTimer.interval() : -1; }
    // Milliseconds between readings for this session; 0 when the rate gives
    // no tick (a rate of 0 or less).
    std::int64_t period() const { return m_period; }
    std::int64_t deadline() const { return m_deadline; }
    // systemTimeText at the last reading (lbl_tempoReale).
    const QString &realTimeText() const { return m_realTime; }

    // "hour:minute:second:millisecond" without leading zeros, e.g. 9:5:7:45.
    static QString systemTimeText(const QDateTime &t);
    // Elapsed milliseconds as hh:mm:ss; hours go past 24 on long sessions.
    static QString elapsedText(std::int64_t ms);

public Q_SLOTS:
    // Starts a session, recording as `recording` asks when given; false when
    // the recording start refused (the Stop action has then run).
    bool IniziaCampionamento(const std::optional<zelvane::RecordingRequest> &recording);
    // Runs the passes that are due. Called by the timer; tests call it on a fake clock.
    void step();
    // The one Stop action, shared by every Stop button. It ends a running
    // session or playback; a waiting schedule is ended only by the
    // scheduler's own Stop.
    void stopAction();
    // Once a second while running: the elapsed time.
    void elapsedTick();

Q_SIGNALS:
    void runningChanged(bool running);       // Start, Play, jumps, search, scroll bar
    void settingsChanged();                  // a box the loops read was written
    void startTimeChanged(const QString &);  // lbinizio
    void readingTimeChanged(const QString &);// lb_tempoT
    void elapsedChanged(const QString &);    // lb_tempoTrascorso
    void elapsedVisibleChanged(bool);
    void countersChanged();                  // txNcampioni, lbl_tempoReale
    void chartChanged();
    void lampsChanged();
    void pauseChanged(bool paused);          // colour of the Pause button
    void wavPairFinished();                  // the conversion button may be enabled
    void sessionEnded();

private:
    bool begin(bool recordingRequested, const RecordingRequest *recording);
    void runPass(bool &ticked, bool &leave);
    void tick();
    void endSession();
    std::int64_t durationEnd() const;
    void schedule(std::int64_t delayMs);

    MainState &m_state;
    Recorder &m_recorder;
    Clock &m_clock;
    ChartTrace &m_chart;
    RecordingControl *m_recordingControl = nullptr;
    Database *m_database = nullptr;

    QTimer m_loopTimer;
    QTimer m_timer1;
    bool m_running = false;
    bool m_inStep = false;
    bool m_scheduled = false;
    std::int64_t m_period = 10;
    std::int64_t m_sessionStart = 0;
    std::int64_t m_deadline = 0;
    QString m_realTime; // lbl_tempoReale
    QString m_readingTime;
};

} // namespace zelvane
