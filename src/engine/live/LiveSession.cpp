#include "engine/live/LiveSession.h"

#include <QJsonArray>

#include "engine/live/RecordingControl.h"
#include "engine/live/TimeScale.h"
#include "core/Database.h"
#include "core/Numbers.h"

#include <cmath>
#include <utility>

#include <QCoreApplication>

namespace zelvane {

namespace {
// A device that paces itself is looked at this often; what arrived meanwhile
// is drawn in one go.
constexpr std::int64_t kStreamStepMs = 10;
// The most a late loop catches up; a longer stall is a gap in the recording.
constexpr std::int64_t kCatchUpMs = 1000;
// Records named where a device's numbering jumped; the count says the rest.
constexpr qsizetype kJumpRecordsTold = 10;
// Upper bound of passes in one step, whatever the clock says.
constexpr int kMaxPassesPerStep = 20000;
// The loop looks at the clock at least this often.
constexpr std::int64_t kLongestWakeMs = 1000;
} // namespace

LiveSession::LiveSession(SessionActivity &activity, ScaleSettings &settings, Recorder &recorder, Clock &clock, ChartTrace &chart,
                         QObject *parent)
    : QObject(parent)
    , m_activity(activity)
    , m_settings(settings)
    , m_recorder(recorder)
    , m_clock(clock)
    , m_chart(chart)
    , m_stepper(clock, kMaxPassesPerStep, kLongestWakeMs)
    , m_timer1(clock)
{
    connect(&m_stepper, &Stepper::due, this, &LiveSession::step);
    connect(&m_timer1, &ClockTimer::timeout, this, &LiveSession::elapsedTick);
}

void LiveSession::setRecordingControl(RecordingControl *control)
{
    if (m_recordingControl)
        disconnect(m_recordingControl, nullptr, this, nullptr);
    m_recordingControl = control;
    // A failed write ends the recording; the session goes on live.
    if (control)
        connect(control, &RecordingControl::writeFailed, this, [this] {
            if (m_running)
                m_activity.recordingEnded();
        });
}

QString LiveSession::systemTimeText(const QDateTime &t)
{
    const QTime tm = t.time();
    return QStringLiteral("%1:%2:%3:%4").arg(tm.hour()).arg(tm.minute()).arg(tm.second()).arg(tm.msec());
}

QString LiveSession::elapsedText(std::int64_t ms)
{
    const std::int64_t total = ms < 0 ? 0 : ms / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(total / 3600, 2, 10, QLatin1Char('0'))
        .arg((total / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}

QString LiveSession::clockText(const QDateTime &t)
{
    return t.toString(QStringLiteral("HH:mm:ss"));
}

QString LiveSession::lineRateText(double measured, double set)
{
    return QCoreApplication::translate("zelvane::LiveSession",
                                       "Il registratore invia %1 letture al secondo invece delle %2 impostate: i "
                                       "tempi della registrazione seguono le %2 impostate.")
        .arg(formatNumber(double(roundHalfEven(measured * 10)) / 10), formatNumber(set));
}

QString LiveSession::sequenceJumpText(long long jumps, long long missed, const QList<std::int32_t> &records)
{
    QStringList where;
    for (std::int32_t record : records)
        where << QString::number(record);
    if (records.size() < jumps && !records.isEmpty())
        where << QStringLiteral("…");
    const QString at = where.isEmpty() ? QString() : QStringLiteral(" (record %1)").arg(where.join(QStringLiteral(", ")));
    return QCoreApplication::translate("zelvane::LiveSession",
                                       "Salti nella numerazione delle letture del registratore: %1%2; letture non "
                                       "arrivate: %3.")
        .arg(jumps)
        .arg(at)
        .arg(missed);
}

bool LiveSession::startScheduled(std::int64_t lengthMs)
{
    if (m_running)
        return false;
    m_scheduled = true;
    m_scheduledLengthMs = lengthMs;
    if (!begin(true, nullptr)) {
        m_scheduled = false;
        return false;
    }
    return true;
}

bool LiveSession::start(const std::optional<RecordingRequest> &recording)
{
    return begin(recording.has_value(), recording ? &*recording : nullptr);
}

bool LiveSession::begin(bool recordingRequested, const RecordingRequest *recording)
{
    if (m_running)
        return false;
    // A Start tries the device again: one found silent or lost before is
    // opened anew, and one that still cannot be used starts nothing (it has
    // said why).
    m_recorder.StartDevice();
    if (!m_recorder.usable())
        return false;

    m_settings.playbackSpeed = 20;
    Q_EMIT elapsedVisibleChanged(true);
    Q_EMIT settingsChanged();

    for (int channel = 1; channel <= 4; ++channel)
        m_recorder.SetGain(channel, 5);

    m_activity.setPaused(false);
    Q_EMIT pauseChanged(false);

    m_sampleCount = 0;
    m_jumps = 0;
    m_missed = 0;
    m_lastArrivalMs = -1;
    m_lossNoted = false;
    m_jumpRecords.clear();
    // Values of an earlier session would be shown as if just measured.
    m_environment.clear();
    m_rateCheck.reset();
    m_rateTold = false;
    m_wasPaused = false;
    Q_EMIT runningChanged(true);
    Q_EMIT countersChanged();

    if (recording && !m_scheduled) {
        if (!m_recordingControl || !m_recordingControl->recordingStart(*recording)) {
            stopAction();
            if (m_recordingControl)
                m_recordingControl->current().clear();
            return false;
        }
    }
    m_chart.setDisplayedRecord(1);

    m_running = true;
    m_activity.startLive(recordingRequested);

    const QDateTime now = m_clock.localNow();
    Q_EMIT startTimeChanged(now);
    m_lastReadingTime = QDateTime();
    // Until a reading comes, the time shown beside it is the start's.
    Q_EMIT readingTimeChanged(now);
    m_timer1.start(1000);
    Q_EMIT elapsedChanged(0);

    // Only a wrap clears the lamps: what lit them before the start stays lit.
    m_chart.drawChartGrid();

    m_chart.setXStep(xStepFor(kChartWidth, m_settings.nsampleSec, m_settings.secondsPerScreen));

    // A rate of 0 or less gives no tick at all; a rate above 2000 per second
    // would give a period of 0, which we hold at 1 ms.
    const double periodMs = 1000.0 / m_settings.nsampleSec;
    if (m_settings.nsampleSec > 0 && std::isfinite(periodMs))
        m_period = std::max<std::int64_t>(1, roundHalfEven(periodMs));
    else
        m_period = 0;

    readRecorder();
    m_chart.startSweep(m_reading);

    m_sessionStart = m_clock.nowMs();
    m_deadline = m_clock.nowMs() + m_period;
    Q_EMIT chartChanged();
    // The first pass tests the duration too: a limit already reached ends the
    // session before its first reading.
    std::int64_t firstWake = m_recorder.paced() ? kStreamStepMs : m_period > 0 ? m_period : Stepper::kPausePollMs;
    if (const std::optional<std::int64_t> end = limitEnd())
        firstWake = std::clamp<std::int64_t>(*end - m_clock.nowMs(), 0, firstWake);
    schedule(firstWake);
    return true;
}

std::int32_t LiveSession::recordNumber() const
{
    return recording() ? m_recordingControl->writer().recordNumber() : 1;
}

bool LiveSession::recording() const
{
    return m_recordingControl && m_recordingControl->isRecording();
}

void LiveSession::readRecorder()
{
    m_recorder.ReadData(m_slots);
    for (int c = 0; c < kChannelCount; ++c)
        m_reading[static_cast<std::size_t>(c)] = m_slots[static_cast<std::size_t>(kChannels[c].recorderSlot)];
}

void LiveSession::schedule(std::int64_t delayMs)
{
    m_stepper.wakeIn(delayMs);
}

void LiveSession::tick()
{
    // After a stall longer than the catch-up the readings that were due are
    // not taken at all: the session goes on from now.
    if (m_clock.nowMs() - m_deadline > kCatchUpMs)
        m_deadline = m_clock.nowMs();
    const std::int64_t lateness = m_clock.nowMs() - m_deadline;
    m_deadline = m_clock.nowMs() + m_period;
    if (lateness > 0)
        m_deadline -= lateness;

    readRecorder();
    const QDateTime now = m_clock.localNow();
    m_lastReadingTime = now;
    handReading(now);
}

void LiveSession::handReading(const QDateTime &taken, qint64 missedBefore)
{
    const TakenReading reading{m_reading, taken, m_sampleCount++, missedBefore};
    m_lossNoted = false;
    Q_EMIT readingTaken(reading);
    const std::int64_t now = m_clock.nowMs();
    const std::int64_t quietMs = now - m_silence.quietSinceMs();
    if (m_silence.reading(now))
        Q_EMIT silenceAlarmChanged(false, quietMs);
}

void drawReadingsOn(LiveSession &session, ChartTrace &trace)
{
    QObject::connect(&session, &LiveSession::readingTaken, &session,
                     [&trace](const TakenReading &r) { trace.plotTaken(r.reading); }, Qt::DirectConnection);
}

void recordReadingsWith(LiveSession &session, RecordingControl &control)
{
    QObject::connect(&session, &LiveSession::readingTaken, &control, &RecordingControl::takeReading,
                     Qt::DirectConnection);
}

void LiveSession::watchSilence()
{
    if (!m_running || !recording() || m_activity.isPaused() || m_activity.stopRequested()) {
        const std::int64_t now = m_clock.nowMs();
        const std::int64_t quietMs = now - m_silence.quietSinceMs();
        if (m_silence.stopWatching())
            Q_EMIT silenceAlarmChanged(false, quietMs);
        return;
    }
    const std::int64_t now = m_clock.nowMs();
    if (!m_silence.watching()) {
        m_silence.watch(now);
        return;
    }
    if (!m_silence.check(now))
        return;
    // A device that went away is in the ledger already, from when it went.
    const std::int64_t quietMs = now - m_silence.quietSinceMs();
    if (!m_lossNoted)
        note(QStringLiteral("silence"), {{QStringLiteral("ms"), double(quietMs)}});
    Q_EMIT silenceAlarmChanged(true, quietMs);
}

std::optional<std::int64_t> LiveSession::limitEnd() const
{
    if (m_scheduled)
        return m_sessionStart + m_scheduledLengthMs;
    if (m_settings.durationEnabled)
        return durationEndMs(m_sessionStart, m_settings.durationMinutes);
    return std::nullopt;
}

void LiveSession::wrapIfDue()
{
    if (m_chart.sweepEnded()) {
        m_chart.drawChartGrid();
        m_chart.startSweep(m_reading);
        m_chart.setDisplayedRecord(recordNumber());
        m_chart.clearAlertLamps();
        Q_EMIT lampsChanged();
    }
}

void LiveSession::runPass(bool &ticked, bool &leave)
{
    wrapIfDue();

    if (m_period > 0 && m_clock.nowMs() >= m_deadline) {
        tick();
        ticked = true;
    }

    if (const std::optional<std::int64_t> end = limitEnd(); end && m_clock.nowMs() >= *end)
        leave = true;
}

void LiveSession::step()
{
    // A message box opened by a pass runs its own event loop; a step that
    // arrives through it must not run passes inside the one in progress.
    if (!m_running)
        return;
    const Stepper::Scope scope = m_stepper.enter();
    if (!scope)
        return;
    if (m_activity.stopRequested()) {
        endSession();
        return;
    }
    if (m_scheduled && m_activity.isPaused()) {
        // Nothing pauses a scheduled session.
        m_activity.setPaused(false);
        Q_EMIT pauseChanged(false);
    }
    if (m_activity.isPaused()) {
        pausedStep();
        return;
    }
    if (m_recorder.paced()) {
        streamStep();
        return;
    }
    if (std::exchange(m_wasPaused, false)) {
        note(QStringLiteral("resume"));
        m_deadline = std::max(m_deadline, m_clock.nowMs());
    }

    const auto lampsBefore = m_chart.alertLit();
    const auto permBefore = m_chart.alertPermLit();
    bool ticked = false;
    bool leave = false;
    std::int64_t delay = 0;

    const bool sliceUsedUp = m_stepper.runSlice([&] {
        runPass(ticked, leave);
        if (leave || m_activity.stopRequested() || !m_running)
            return false;
        if (m_activity.isPaused() || m_period <= 0) {
            delay = Stepper::kPausePollMs;
            return false;
        }
        const std::int64_t now = m_clock.nowMs();
        if (now < m_deadline) {
            // One more pass right away would only wrap the chart; do it now
            // so a sweep that just ended is cleared before the next reading.
            if (m_chart.sweepEnded())
                return true;
            delay = m_deadline - now;
            return false;
        }
        return true;
    });
    if (sliceUsedUp)
        delay = 0;

    if (ticked)
        emitStepChanges(lampsBefore, permBefore);
    watchSilence();

    if (!m_running)
        return;
    if (leave || m_activity.stopRequested()) {
        endSession();
        return;
    }
    // With a slow rate the next reading may lie beyond the duration limit;
    // wake for whichever comes first.
    if (const std::optional<std::int64_t> end = limitEnd(); end && delay > 0)
        delay = std::clamp<std::int64_t>(*end - m_clock.nowMs(), 0, delay);
    schedule(delay);
}

void LiveSession::emitStepChanges(const std::array<bool, 5> &lampsBefore, const std::array<bool, 5> &permBefore)
{
    Q_EMIT countersChanged();
    Q_EMIT readingTimeChanged(m_lastReadingTime);
    Q_EMIT chartChanged();
    if (lampsBefore != m_chart.alertLit() || permBefore != m_chart.alertPermLit())
        Q_EMIT lampsChanged();
}

void LiveSession::pausedStep()
{
    // The pause is a gap: what a device sends meanwhile is not the session's.
    // Taking it also keeps watching the device's silence.
    if (m_recorder.paced()) {
        m_batch.clear();
        m_recorder.takeReadings(m_batch);
        m_batch.clear();
        m_environmentBatch.clear();
        m_recorder.takeEnvironment(m_environmentBatch);
        m_rateCheck.reset();
    }
    if (!std::exchange(m_wasPaused, true))
        note(QStringLiteral("pause"));
    watchSilence();
    if (m_running && m_activity.stopRequested()) {
        endSession();
        return;
    }
    if (m_running)
        schedule(Stepper::kPausePollMs);
}

void LiveSession::streamStep()
{
    const auto lampsBefore = m_chart.alertLit();
    const auto permBefore = m_chart.alertPermLit();
    if (std::exchange(m_wasPaused, false)) {
        note(QStringLiteral("resume"));
        m_lastArrivalMs = -1;
    }

    m_batch.clear();
    // A device that failed ends the session from here, through Stop.
    m_recorder.takeReadings(m_batch);
    takeEnvironment();
    bool leave = false;
    const std::int64_t nowMs = m_clock.nowMs();
    const QDateTime now = m_clock.localNow();
    QDateTime taken;
    const std::optional<std::int64_t> end = limitEnd();
    for (const TimedReading &r : m_batch) {
        if (!m_running || m_activity.stopRequested())
            break;
        const std::int64_t arrivedMs = nowMs - r.ageMs;
        if (end && arrivedMs > *end) {
            leave = true;
            break;
        }
        wrapIfDue();
        // The reading path stood still: the device sent nothing, or the
        // machine did not read it, for over a second.
        if (m_lastArrivalMs >= 0 && arrivedMs - m_lastArrivalMs > kStallMs)
            note(QStringLiteral("stall"), {{QStringLiteral("ms"), double(arrivedMs - m_lastArrivalMs)}},
                 now.addMSecs(-r.ageMs));
        m_lastArrivalMs = arrivedMs;
        if (r.missedBefore != 0) {
            note(QStringLiteral("jump"), {{QStringLiteral("record"), recordNumber() + 1},
                                          {QStringLiteral("lost"), double(r.missedBefore)}},
                 now.addMSecs(-r.ageMs));
            ++m_jumps;
            m_missed += std::max<std::int64_t>(r.missedBefore, 0);
            // The reading goes into the record after the last one written.
            const std::int32_t record = recordNumber() + 1;
            if (recording() && m_jumpRecords.size() < kJumpRecordsTold
                && (m_jumpRecords.isEmpty() || m_jumpRecords.last() != record))
                m_jumpRecords << record;
        }
        const std::optional<double> measured = m_rateCheck.add(arrivedMs, r.missedBefore, m_settings.nsampleSec);
        if (measured && !m_rateTold) {
            m_rateTold = true;
            Q_EMIT lineRateDiffers(*measured, m_settings.nsampleSec);
        }
        if (const std::optional<double> window = m_rateCheck.takeWindowRate())
            note(QStringLiteral("rate"), {{QStringLiteral("lines_per_s"), *window},
                                          {QStringLiteral("drift_ppm"), std::round((*window / m_settings.nsampleSec - 1.0) * 1e6)}},
                 now.addMSecs(-r.ageMs));
        m_reading = {r.increspature, r.marea};
        taken = now.addMSecs(-r.ageMs);
        handReading(taken, r.missedBefore);
    }
    // A sweep that just ended is cleared before the next reading comes.
    wrapIfDue();
    if (taken.isValid()) {
        m_lastReadingTime = taken;
        emitStepChanges(lampsBefore, permBefore);
    }
    watchSilence();
    if (!m_running)
        return;
    if (end && m_clock.nowMs() >= *end)
        leave = true;
    if (leave || m_activity.stopRequested()) {
        endSession();
        return;
    }
    std::int64_t delay = kStreamStepMs;
    if (end)
        delay = std::clamp<std::int64_t>(*end - m_clock.nowMs(), 0, delay);
    schedule(delay);
}

void LiveSession::endSession()
{
    if (!m_running)
        return;
    m_running = false;
    m_stepper.stop();
    watchSilence();
    if (m_jumps > 0)
        Q_EMIT sequenceJumps(m_jumps, m_missed, m_jumpRecords);
    const bool scheduled = std::exchange(m_scheduled, false);
    if (scheduled && !m_activity.stopRequested()) {
        // The cycle's loop is over; its files are the scheduler's to close.
        // The window is told as after a Stop: between cycles its controls
        // serve a playback beside the wait.
        m_activity.requestStop();
        m_timer1.stop();
        Q_EMIT runningChanged(false);
        Q_EMIT sessionEnded();
        return;
    }
    if (recording())
        m_recordingControl->recordingEnd();
    stopAction();
    Q_EMIT sessionEnded();
}

void LiveSession::stopAction()
{
    if (m_database)
        m_database->release();

    if (m_recordingControl)
        m_recordingControl->recordingEnd();

    m_activity.requestStop();
    m_timer1.stop();

    Q_EMIT pauseChanged(false);
    Q_EMIT runningChanged(false);
    Q_EMIT settingsChanged();

    if (m_recordingControl && m_recordingControl->isWavRecording()) {
        m_recordingControl->finishWavPair();
        Q_EMIT wavPairFinished();
    }

    // The loop ends at its next pass; make that pass come now.
    if (m_running)
        schedule(0);
}

void LiveSession::elapsedTick()
{
    if (!m_running)
        return;
    Q_EMIT elapsedChanged(m_clock.nowMs() - m_sessionStart);
}

void LiveSession::note(const QString &event, const QJsonObject &fields, const QDateTime &at)
{
    if (recording())
        m_recordingControl->noteInLedger(event, fields, at);
}

void LiveSession::takeEnvironment()
{
    m_environmentBatch.clear();
    m_recorder.takeEnvironment(m_environmentBatch);
    addEnvironment(m_environmentBatch);
}

void LiveSession::addEnvironment(const std::vector<EnvironmentReading> &batch)
{
    if (batch.empty())
        return;
    const QDateTime now = m_clock.localNow();
    for (const EnvironmentReading &e : batch) {
        QJsonObject values;
        QJsonArray flagged;
        for (const auto &[name, value] : e.values) {
            values.insert(name, value);
            m_environment[name] = value;
            if (!plausibleEnvironmentValue(name, value))
                flagged.append(name);
        }
        QJsonObject fields{{QStringLiteral("values"), values}};
        if (!flagged.isEmpty())
            fields.insert(QStringLiteral("flagged"), flagged);
        note(QStringLiteral("env"), fields, now.addMSecs(-e.ageMs));
    }
    Q_EMIT environmentChanged();
}

void LiveSession::recorderResponding(bool responding, const QString &why)
{
    // The time it was away is the port's loss, not a stall as well.
    m_lastArrivalMs = -1;
    if (responding) {
        note(QStringLiteral("port_back"));
    } else {
        note(QStringLiteral("port_lost"), {{QStringLiteral("why"), why}});
        m_lossNoted = recording();
    }
}

} // namespace zelvane
