#include "engine/schedule/Scheduler.h"

#include "engine/review/Playback.h"

#include "core/RecordingFile.h"
#include "core/RecordingNames.h"
#include "core/Database.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

namespace zelvane {

namespace {
constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;
// A start time that passed less than this long ago starts at once.
constexpr std::int64_t kStartWindowMs = 2 * 60 * 1000;
// Long waits look at the clock this often, so a change of the system time
// or a suspended machine is noticed.
constexpr std::int64_t kLongestWakeMs = 1000;
} // namespace

Scheduler::Scheduler(SessionActivity &activity, Recorder &recorder, Clock &clock, Prompts &prompts, LiveSession &session,
                     RecordingControl &control, QObject *parent)
    : QObject(parent)
    , m_activity(activity)
    , m_recorder(recorder)
    , m_clock(clock)
    , m_prompts(prompts)
    , m_session(session)
    , m_control(control)
    , m_stepper(clock, 1, kLongestWakeMs)
{
    connect(&m_stepper, &Stepper::due, this, &Scheduler::poll);
    connect(&m_session, &LiveSession::sessionEnded, this, &Scheduler::onSessionEnded);
}

void Scheduler::setStartEnabled(bool enabled)
{
    m_startEnabled = enabled;
    Q_EMIT startEnabledChanged(enabled);
}

bool Scheduler::prepareStart(const ScheduleBoxes &boxes)
{
    if (m_phase != Phase::Idle || !m_startEnabled)
        return false;
    // Running the wait inside a session would hold that session up, and the
    // first cycle would take over its chart and its recording.
    if (m_activity.isRunning() || m_session.isRunning()) {
        m_prompts.message(kSessionBusyText);
        return false;
    }

    const ScheduleCheck check = checkSchedule(boxes);
    if (check.startText)
        Q_EMIT startTextChanged(*check.startText);
    if (check.cycleText)
        Q_EMIT cycleTextChanged(*check.cycleText);
    if (!check.ok()) {
        m_prompts.message(check.message);
        if (check.reset != ScheduleBox::None)
            Q_EMIT boxReset(check.reset);
        return false;
    }
    m_startMinutes = check.startMinutes;
    m_intervalMs = std::int64_t(check.intervalMinutes) * 60 * 1000;
    // The cycle length is the cycles' own: a playback or a live session
    // beside or after the schedule runs to its end.
    m_cycleMinutes = check.durationMinutes.value_or(0);

    setStartEnabled(false);
    m_cycle = 0;
    return true;
}

bool Scheduler::start(const QString &chosen)
{
    if (m_phase != Phase::Idle || m_startEnabled)
        return false;
    // A refused name leaves the scheduler idle; its Start stays disabled
    // until its Stop is pressed.
    if (chosen.isEmpty()) {
        m_session.stopAction();
        return false;
    }
    const QString refusal = RecordingControl::nameRefusal(chosen);
    if (!refusal.isEmpty()) {
        m_prompts.message(refusal);
        m_control.current().setPath({});
        return false;
    }
    m_chosenName = chosen;

    QString error;
    if (m_database && !m_database->connectDatabase(&error))
        m_prompts.message(error);
    Q_EMIT knobWindowRequested();
    // "REC on" and the lamp are the schedule's until its own Stop: the end
    // of a playback or of a cycle beside it leaves them as they are.
    m_control.holdForSchedule(true);
    m_control.recordingOn();

    m_phase = Phase::Waiting;
    m_activity.setScheduleWaiting(true);
    poll();
    return true;
}

void Scheduler::wakeIn(std::int64_t ms)
{
    m_stepper.wakeIn(ms);
}

void Scheduler::poll()
{
    const Stepper::Scope scope = m_stepper.enter();
    if (!scope)
        return;
    m_stepper.stop();

    if (m_phase == Phase::Waiting) {
        const std::int64_t startMs = std::int64_t(m_startMinutes) * 60 * 1000;
        const std::int64_t since = (m_clock.localNow().time().msecsSinceStartOfDay() - startMs + kDayMs) % kDayMs;
        if (since == 0 || since >= kStartWindowMs) {
            wakeIn(since == 0 ? 1 : kDayMs - since);
            return;
        }
        m_phase = Phase::Running;
        m_nextDue = m_clock.nowMs() + m_intervalMs;
        schedulerTick();
    } else if (m_phase == Phase::Running && !m_session.isRunning()) {
        // A repeating timer: ticks missed while a cycle ran, or while the
        // machine slept, give one cycle, not a burst of them.
        const std::int64_t now = m_clock.nowMs();
        if (now >= m_nextDue) {
            while (m_nextDue <= now)
                m_nextDue += m_intervalMs;
            schedulerTick();
        }
    }
    // While a cycle runs its end wakes us (onSessionEnded).
    if (m_phase == Phase::Running && !m_session.isRunning())
        wakeIn(m_nextDue - m_clock.nowMs());
}

void Scheduler::schedulerTick()
{
    if (m_cycleOpen)
        finishCycle();
    // The recording goes first: a playback beside the wait ends, and says so
    // once the cycle is under way.
    if (m_playback && m_playback->endForCycle())
        QMetaObject::invokeMethod(
            this, [this] { m_prompts.message(kPlaybackEndedByCycleText); }, Qt::QueuedConnection);
    ++m_cycle;

    QString path;
    if (!cycleRecordingStart(&path)) {
        Q_EMIT cycleFailed(m_cycle);
        return;
    }
    m_cycleOpen = true;
    m_cyclePath = path;
    Q_EMIT cycleStarted(m_cycle, path);
    if (!m_session.startScheduled(std::int64_t(m_cycleMinutes) * 60 * 1000))
        finishCycle();
}

bool Scheduler::cycleRecordingStart(QString *path)
{
    const QDateTime now = m_clock.localNow();
    const QString base = cycleBaseName(m_chosenName, now.date());
    // A cycle never writes over an earlier recording, as it would when the
    // scheduler is started again on the same day with the same name: it
    // takes the next number that no file of the day has.
    const auto taken = [&base](int n) {
        const WavPairPaths pair = cycleWavPair(base, n);
        return QFileInfo::exists(cycleName(base, n)) || QFileInfo::exists(pair.increspature)
               || QFileInfo::exists(pair.marea);
    };
    while (taken(m_cycle))
        ++m_cycle;
    *path = cycleName(base, m_cycle);
    const QString comment = QStringLiteral("File creato da scheduler il ") + now.toString(QStringLiteral("dd/MM/yyyy"));
    return m_control.cycleRecordingStart(*path, comment, cycleWavPair(base, m_cycle),
                                         double(m_cycleMinutes) * 60);
}

void Scheduler::finishCycle()
{
    // Whole records are on the disk already; closing fixes the WAV sizes.
    m_control.writer().close();
    if (m_control.isWavRecording())
        m_control.finishWavPair();
    m_cycleOpen = false;
    Q_EMIT cycleEnded(m_cycle, m_cyclePath);
}

void Scheduler::onSessionEnded()
{
    if (!m_cycleOpen)
        return;
    finishCycle();
    // A cycle that fell due meanwhile starts now.
    if (m_phase == Phase::Running)
        wakeIn(0);
}

void Scheduler::stopClicked()
{
    setStartEnabled(true);
    m_stepper.stop();
    m_phase = Phase::Idle;
    m_activity.setScheduleWaiting(false);
    m_control.holdForSchedule(false);
    // However the schedule stood, the window is left as after the main
    // Stop: a running cycle ends at its next pass with its recording file
    // closed and its WAV pair finished. A playback beside the wait plays on,
    // so only the schedule's recording indicator goes.
    if (!m_session.isRunning() && m_playback && (m_playback->isPlaying() || m_playback->isSearching()))
        m_control.recordingEnd();
    else
        m_session.stopAction();
    if (m_cycleOpen) {
        m_cycleOpen = false;
        Q_EMIT cycleEnded(m_cycle, m_cyclePath);
    }
}

} // namespace zelvane
