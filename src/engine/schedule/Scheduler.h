#pragma once

#include "engine/live/LiveSession.h"
#include "engine/SessionActivity.h"
#include "engine/live/RecordingControl.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "platform/Recorder.h"
#include "engine/schedule/ScheduleCheck.h"

#include <QObject>
#include "engine/Stepper.h"

namespace zelvane {

class Database;
class Playback;

// Shown by the scheduler's "Start" while a live session or a playback runs.
inline const QString kSessionBusyText = QStringLiteral(QT_TRANSLATE_NOOP("zelvane::Texts",
    "Una sessione o una riproduzione è in corso: premere Stop prima di avviare lo schedulatore."));

// Shown once a cycle has ended a playback to record.
inline const QString kPlaybackEndedByCycleText = QStringLiteral(QT_TRANSLATE_NOOP("zelvane::Texts",
    "La riproduzione è stata fermata: è iniziato un ciclo dello schedulatore."));

// Unattended recording sessions: the first at a time of day, the next ones
// every interval on the monotonic clock, each for a fixed duration and each
// into a recording file and WAV pair of its own named after the day and the
// cycle number. Runs as timer-driven steps on the window's thread: a wake
// timer looks at the clock (the wait for the start time, the next cycle due)
// and each cycle is a scheduled live session. A cycle due while the previous
// one still runs starts as soon as that one has ended. Each cycle's files are
// closed as soon as its duration has passed, so they are complete even if
// the machine goes down before the next one.
class Scheduler : public QObject
{
    Q_OBJECT

public:
    enum class Phase { Idle, Waiting, Running };

    Scheduler(SessionActivity &activity, Recorder &recorder, Clock &clock, Prompts &prompts, LiveSession &session,
              RecordingControl &control, QObject *parent = nullptr);

    void setDatabase(Database *database) { m_database = database; }
    // A playback runs beside a waiting schedule; a cycle that starts ends it.
    void setPlayback(Playback *playback) { m_playback = playback; }

    Phase phase() const { return m_phase; }
    // Waiting for its start or running cycles: the recorder is the scheduler's.
    bool isActive() const { return m_phase != Phase::Idle; }
    bool isStartEnabled() const { return m_startEnabled; }
    // Monotonic milliseconds at which the next cycle is due (while Running).
    std::int64_t nextCycleDueMs() const { return m_nextDue; }
    int cycle() const { return m_cycle; }
    // The name chosen at the last Start, which the next Start offers.
    const QString &chosenName() const { return m_chosenName; }


public Q_SLOTS:
    // The scheduler's Start, in two parts around the save dialog that the
    // window asks (askScheduleName). prepareStart validates the boxes; false
    // when they were refused, and no name is to be asked.
    bool prepareStart(const ScheduleBoxes &boxes);
    // Starts the wait with the name every cycle's files are made from. An
    // empty name (the dialog was cancelled) runs the Stop action; false when
    // the name was refused or empty. Start stays disabled until Stop.
    bool start(const QString &chosen);
    // The scheduler's Stop: ends the wait, or the running cycle and the cycles
    // after it. Only this Stop ends a schedule.
    void stopClicked();
    // Looks at the clock: leaves the wait, or starts the cycle that is due.
    // Called by the wake timer; tests call it on a fake clock.
    void poll();

Q_SIGNALS:
    void startEnabledChanged(bool enabled);   // whether a schedule may start
    void boxReset(ScheduleBox box);           // a box goes back to "00"
    void startTextChanged(const QString &);   // the schedule's start time
    void cycleTextChanged(const QString &);   // the cycle's length
    // Not emitted since the cycle length stopped being written into the
    // duration boxes; kept while the window still connects to it.
    void settingsChanged();
    void knobWindowRequested();
    void cycleStarted(int cycle, const QString &path);
    // The cycle's files are finished and closed (or about to be, by the Stop
    // action that ended it).
    void cycleEnded(int cycle, const QString &path);
    void cycleFailed(int cycle);              // its files could not be made

private:
    void schedulerTick();
    bool cycleRecordingStart(QString *path);
    void finishCycle();
    void onSessionEnded();
    void setStartEnabled(bool enabled);
    void wakeIn(std::int64_t ms);

    SessionActivity &m_activity;
    Recorder &m_recorder;
    Clock &m_clock;
    Prompts &m_prompts;
    LiveSession &m_session;
    RecordingControl &m_control;
    Database *m_database = nullptr;
    Playback *m_playback = nullptr;

    Stepper m_stepper;
    Phase m_phase = Phase::Idle;
    bool m_startEnabled = true;
    int m_startMinutes = 0;
    int m_cycleMinutes = 0;
    std::int64_t m_intervalMs = 0;
    std::int64_t m_nextDue = 0;
    int m_cycle = 0;
    bool m_cycleOpen = false;
    QString m_cyclePath;
    QString m_chosenName;  // the name chosen at Start, base of every cycle's names
};

} // namespace zelvane
