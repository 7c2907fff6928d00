#pragma once

#include <QObject>

namespace zelvane {

// What a session is doing, in one place: nothing, a live session with or
// without a recording, a playback, a peak search over it, or the wait of a
// schedule between its cycles. Each engine moves it at the points of its
// own loop (the live session when it starts and ends, the playback when it
// plays, the search around its run, the scheduler around its wait); the
// Stop buttons ask for a stop here, and a loop sees it at its next pass.
//
// Pause. While something runs, pausing is part of the state: state() is
// Paused and running() says what waits (live, recording or playback). Pause
// pressed while nothing runs (after a playback, for a mark's comment with
// no session, during a search with no playback) is held: isPaused() keeps
// it for the Pause button, and the next start of anything takes it away.
// A stop ends a pause as it ends what was paused.
//
// A schedule holds between its cycles: while it does, a stop comes back to
// WaitingForSchedule rather than Stopped, so a playback beside the wait, or
// a cycle, ends into the wait.
class SessionActivity : public QObject
{
    Q_OBJECT

public:
    enum class State { Stopped, Live, Recording, Paused, Playback, PeakSearch, WaitingForSchedule };
    Q_ENUM(State)

    explicit SessionActivity(QObject *parent = nullptr);

    State state() const;
    // What runs, under a pause or a search too: Live, Recording or Playback;
    // otherwise Stopped or WaitingForSchedule.
    State running() const { return m_running; }
    bool isRunning() const;
    // What a running loop checks at each pass: nothing is to run.
    bool stopRequested() const { return !isRunning(); }
    // Paused while running, or a pause held while nothing runs.
    bool isPaused() const { return m_paused; }
    bool isSearching() const { return m_searching; }
    bool isScheduleWaiting() const { return m_scheduleHeld; }

    // The live session has started, recording or not. Ends a held pause.
    void startLive(bool recording);
    // The recording under a live session ended while the session goes on
    // (its file failed).
    void recordingEnded();
    // A playback has started. Ends a held pause.
    void startPlayback();
    // A Stop, or the end of whatever ran.
    void requestStop();
    void setPaused(bool paused);
    void togglePause() { setPaused(!m_paused); }
    // The peak search runs with what it searches paused.
    void startPeakSearch();
    // The search is over: `resume` lets what it paused go on. Gives back
    // the state as it stands after the search, Stopped when a stop came
    // meanwhile.
    State endPeakSearch(bool resume);
    // The scheduler waits for a cycle (true) or has been stopped (false).
    void setScheduleWaiting(bool waiting);

Q_SIGNALS:
    // Once per change of state().
    void stateChanged(zelvane::SessionActivity::State state);
    // Once per change of isPaused(): the colour of the Pause button.
    void pauseChanged(bool paused);

private:
    // Applies a change, then tells what changed.
    template <typename Change>
    void change(Change &&apply);
    State idle() const { return m_scheduleHeld ? State::WaitingForSchedule : State::Stopped; }

    State m_running = State::Stopped;
    bool m_paused = false;
    bool m_searching = false;
    bool m_scheduleHeld = false;
};

} // namespace zelvane
