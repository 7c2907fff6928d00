#include "engine/live/RecorderSession.h"

#include "engine/live/TimeScale.h"

namespace zelvane {

RecorderSession::RecorderSession(const QString &name, std::unique_ptr<Recorder> device, Clock &clock,
                                 Prompts &prompts, QObject *parent)
    : QObject(parent),
      m_name(name),
      m_device(std::move(device)),
      m_limit(*m_device),
      m_trace(m_timeScale),
      m_control(m_timeScale.settings(), m_limit, clock, prompts),
      m_session(m_activity, m_timeScale.settings(), m_limit, clock, m_trace)
{
    m_session.setRecordingControl(&m_control);
    drawReadingsOn(m_session, m_trace);
    recordReadingsWith(m_session, m_control);
    m_control.setRecorderName(m_name);
    connect(&m_session, &LiveSession::readingTaken, this, [this] {
        ++m_readings;
    });
    // Counters are told once per step, as the window's labels are pushed.
    connect(&m_session, &LiveSession::countersChanged, this, &RecorderSession::countersChanged);
    connect(&m_session, &LiveSession::silenceAlarmChanged, this, &RecorderSession::silenceAlarmChanged);
    // A scheduler's cycle starts the session without start() below.
    connect(&m_activity, &SessionActivity::stateChanged, this, &RecorderSession::tellActivity);
}

RecorderSession::~RecorderSession()
{
    if (m_session.isRunning())
        m_session.stopAction();
    m_device->StopDevice();
}

RecorderSession::Activity RecorderSession::activity() const
{
    // A Stop takes effect at the session's next step; it counts from now.
    using S = SessionActivity::State;
    const S state = m_activity.state();
    if (state != S::Live && state != S::Recording && state != S::Paused)
        return Activity::Stopped;
    if (!m_responding)
        return Activity::NotResponding;
    if (state == S::Paused)
        return Activity::Paused;
    return state == S::Recording ? Activity::Recording : Activity::Live;
}

bool RecorderSession::start(const std::optional<RecordingRequest> &recording)
{
    m_readings = 0;
    m_losses = 0;
    Q_EMIT countersChanged();
    const bool started = m_session.start(recording);
    // The session says it runs before it counts as running.
    tellActivity();
    return started;
}

void RecorderSession::stop()
{
    if (m_session.isRunning() && !m_activity.stopRequested())
        m_session.stopAction();
}

void RecorderSession::setPaused(bool paused)
{
    if (!m_session.isRunning())
        return;
    // The session takes it from the next step, and notes it in the ledger.
    m_activity.setPaused(paused);
}

void RecorderSession::deviceResponding(bool responding, const QString &)
{
    if (responding == m_responding)
        return;
    m_responding = responding;
    if (!responding) {
        ++m_losses;
        Q_EMIT countersChanged();
    }
    tellActivity();
}

void RecorderSession::tellActivity()
{
    const Activity now = activity();
    if (now == m_told)
        return;
    m_told = now;
    Q_EMIT activityChanged(now);
}

} // namespace zelvane
