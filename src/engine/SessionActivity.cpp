/*
 * Tracks what the session is doing as one State, built from the running kind (Live, Recording,
 * Playback or idle()), a pause flag, a peak-search flag and the schedule hold. Each change goes
 * through change, which snapshots the state, applies the lambda and then emits pauseChanged or
 * stateChanged only if the value actually changed. So a repeated call emits nothing.
 */
#include "engine/SessionActivity.h"

namespace zelvane {

SessionActivity::SessionActivity(QObject *parent) : QObject(parent) {}

SessionActivity::State SessionActivity::state() const
{
    // Peak search outranks everything, then a pause, which counts only while something runs; a
    // pause set while idle stays latched but does not show.
    if (m_searching)
        return State::PeakSearch;
    if (m_paused && isRunning())
        return State::Paused;
    return m_running;
}

bool SessionActivity::isRunning() const
{
    return m_running == State::Live || m_running == State::Recording || m_running == State::Playback;
}

template <typename Change>
void SessionActivity::change(Change &&apply)
{
    const State before = state();
    const bool pausedBefore = m_paused;
    apply();
    if (m_paused != pausedBefore)
        Q_EMIT pauseChanged(m_paused);
    if (const State now = state(); now != before)
        Q_EMIT stateChanged(now);
}

void SessionActivity::startLive(bool recording)
{
    change([&] {
        m_running = recording ? State::Recording : State::Live;
        m_paused = false;
        m_searching = false;
    });
}

void SessionActivity::recordingEnded()
{
    // Only a recording drops back to live; any other state is left unchanged and emits nothing.
    if (m_running == State::Recording)
        change([&] { m_running = State::Live; });
}

void SessionActivity::startPlayback()
{
    change([&] {
        m_running = State::Playback;
        m_paused = false;
        m_searching = false;
    });
}

void SessionActivity::requestStop()
{
    change([&] {
        m_running = idle();
        m_paused = false;
        m_searching = false;
    });
}

void SessionActivity::setPaused(bool paused)
{
    change([&] { m_paused = paused; });
}

void SessionActivity::startPeakSearch()
{
    change([&] {
        m_searching = true;
        // A search pauses too, so ending it without resuming leaves a running session Paused.
        m_paused = true;
    });
}

SessionActivity::State SessionActivity::endPeakSearch(bool resume)
{
    // Without a search running, nothing changes and no signal is sent.
    if (!m_searching)
        return state();
    change([&] {
        m_searching = false;
        if (resume)
            m_paused = false;
    });
    return state();
}

void SessionActivity::setScheduleWaiting(bool waiting)
{
    change([&] {
        m_scheduleHeld = waiting;
        // A running session keeps its kind; otherwise m_running is taken from idle() again once
        // the hold has changed.
        if (!isRunning())
            m_running = idle();
    });
}

} // namespace zelvane
