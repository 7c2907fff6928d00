#include "scheduler/Scheduler.h"

#include "acquisition/RecordingFile.h"
#include "marks/Database.h"
#include "platform/Numbers.h"

#include <QFileInfo>

#include <algorithm>

namespace zelvane {

namespace {
const QString kSaveFilter = QStringLiteral("Text files (*.txt)|*.txt");
constexpr int kMaxTitleLength = 44;
constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;
// A start time that passed less than this long ago starts at once.
constexpr std::int64_t kStartWindowMs = 2 * 60 * 1000;
// Long waits look at the clock this often, so a change of the system time
// or a suspended machine is noticed.
constexpr std::int64_t kLongestWakeMs = 1000;
} // namespace

Scheduler::Scheduler(MainState &state, Recorder &recorder, Clock &clock, Prompts &prompts, LiveSession &session,
                     RecordingControl &control, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_recorder(recorder)
    , m_clock(clock)
    , m_prompts(prompts)
    , m_session(session)
    , m_control(control)
{
    m_wake.setSingleShot(true);
    m_wake.setTimerType(Qt::PreciseTimer);
    connect(&m_wake, &QTimer::timeout, this, &Scheduler::poll);
    connect(&m_session, &LiveSession::sessionEnded, this, &Scheduler::onSessionEnded);
    connect(&m_session, &LiveSession::killSchedulerTimer, this, &Scheduler::onTimerKilled);
}

QString Scheduler::cycleBaseName(const QString &chosen, const QDate &day)
{
    return chosen.left(chosen.size() - 4)
           + QStringLiteral("_%1-%2-%3").arg(day.day()).arg(day.month()).arg(day.year());
}

void Scheduler::setStartEnabled(bool enabled)
{
    m_startEnabled = enabled;
    Q_EMIT startEnabledChanged(enabled);
}

void Scheduler::recordingOn()
{
    // "PIC on" mirrors the lamp and switches it itself, then the lamp is
    // switched once more, as the recording start does.
    m_state.recording = true;
    m_recorder.LEDon();
    m_recorder.LEDon();
    Q_EMIT recIndicatorChanged(true);
}

bool Scheduler::startClicked(const ScheduleBoxes &boxes)
{
    if (m_phase != Phase::Idle || !m_startEnabled)
        return false;
    MainState &s = m_state;
    // Running the wait inside a session would hold that session up, and the
    // first cycle would take over its chart and its recording.
    if (!s.sessionStopped || m_session.isRunning()) {
        m_prompts.message(kSessionBusyText);
        return false;
    }

    const ScheduleCheck check = checkSchedule(boxes);
    if (check.startText)
        Q_EMIT startTextChanged(*check.startText);
    if (check.cycleText)
        Q_EMIT cycleTextChanged(*check.cycleText);
    if (check.durationMinutes) {
        s.durationMinutes = *check.durationMinutes;
        Q_EMIT settingsChanged();
    }
    if (!check.ok()) {
        m_prompts.message(check.message);
        if (check.reset != ScheduleBox::None)
            Q_EMIT boxReset(check.reset);
        return false;
    }
    m_startMinutes = check.startMinutes;
    m_intervalMs = std::int64_t(check.intervalMinutes) * 60 * 1000;

    setStartEnabled(false);
    s.durationEnabled = true;
    s.schedulerCycle = 0;
    m_cycle = 0;
    Q_EMIT settingsChanged();

    // A refused name leaves the scheduler idle; its Start stays disabled
    // until its Stop is pressed.
    // After a run the current file is its last cycle's: offering that would
    // nest the names ("serra_13-12-2026@3_13-12-2026@1.txt").
    const FileChoice choice = m_prompts.saveFile(kSaveFilter, m_chosenName.isEmpty() ? s.fileName : m_chosenName);
    s.fileName = choice.fileName;
    s.fileTitle = choice.fileTitle;
    if (choice.cancelled()) {
        m_session.stopAction();
        return false;
    }
    if (s.fileTitle.size() > kMaxTitleLength) {
        m_prompts.message(QStringLiteral("Attenzione nome del file troppo lungo, massimo 50 caratteri consentiti"));
        s.fileName.clear();
        return false;
    }
    m_chosenName = s.fileName;

    QString error;
    if (m_database && !m_database->ConnectDatabase(&error))
        m_prompts.message(error);
    Q_EMIT knobWindowRequested();
    recordingOn();

    // The wait counts as the scheduler's timer, so that any Stop ends it.
    s.schedulerWaiting = true;
    s.schedulerTimerId = ++m_lastTimerId;
    m_phase = Phase::Waiting;
    poll();
    return true;
}

void Scheduler::wakeIn(std::int64_t ms)
{
    m_wake.start(static_cast<int>(std::clamp<std::int64_t>(ms, 0, kLongestWakeMs)));
}

void Scheduler::poll()
{
    if (m_inPoll)
        return;
    m_inPoll = true;
    struct Leave { bool &flag; ~Leave() { flag = false; } } guard{m_inPoll};
    m_wake.stop();

    if (m_phase == Phase::Waiting) {
        const std::int64_t startMs = std::int64_t(m_startMinutes) * 60 * 1000;
        const std::int64_t since = (m_clock.localNow().time().msecsSinceStartOfDay() - startMs + kDayMs) % kDayMs;
        if (since == 0 || since >= kStartWindowMs) {
            wakeIn(since == 0 ? 1 : kDayMs - since);
            return;
        }
        m_state.schedulerWaiting = false;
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
    MainState &s = m_state;
    if (m_cycleOpen)
        finishCycle();
    ++m_cycle;
    s.recordRequested = true;

    QString path;
    if (!cycleRecordingStart(&path)) {
        Q_EMIT cycleFailed(m_cycle);
        return;
    }
    s.recordNumber = 1;
    s.displayedRecord = 1;
    m_cycleOpen = true;
    m_cyclePath = path;
    Q_EMIT cycleStarted(m_cycle, path);
    if (!m_session.startScheduled())
        finishCycle();
}

bool Scheduler::cycleRecordingStart(QString *path)
{
    MainState &s = m_state;
    s.recordBuffer.fillField(fieldComment, ' ');
    s.recordBuffer.fillField(fieldHeaderInfo, ' ');

    const QDateTime now = m_clock.localNow();
    s.recordingBaseName = cycleBaseName(m_chosenName, now.date());
    // A cycle never writes over an earlier recording, as it would when the
    // scheduler is started again on the same day with the same name: it
    // takes the next number that no file of the day has.
    const auto taken = [&s](int n) {
        const QString tail = u'@' + QString::number(n);
        return QFileInfo::exists(s.recordingBaseName + tail + QStringLiteral(".txt"))
               || QFileInfo::exists(s.recordingBaseName + QStringLiteral("_Increspatura") + tail + QStringLiteral(".wav"))
               || QFileInfo::exists(s.recordingBaseName + QStringLiteral("_Marea") + tail + QStringLiteral(".wav"));
    };
    while (taken(m_cycle))
        ++m_cycle;
    s.schedulerCycle = static_cast<std::int16_t>(m_cycle);
    const QString number = QString::number(m_cycle);
    *path = s.recordingBaseName + u'@' + number + QStringLiteral(".txt");

    RecordWriter &writer = m_control.writer();
    QString error;
    if (!writer.open(*path, &error)) {
        m_prompts.message(error);
        return false;
    }
    const QString header = headerInfoText(now, formatNumber(s.nsampleSec), s.durationMinutes * 60,
                                          formatNumber(s.secondsPerScreen));
    s.recordBuffer.setFieldText(fieldHeaderInfo, header);
    s.recordBuffer.setFieldText(
        fieldComment, commentText(QStringLiteral("File creato da scheduler il ") + now.toString(QStringLiteral("dd/MM/yyyy"))));
    if (!writer.writeRecord(1, s.recordBuffer, &error)) {
        writer.close();
        m_prompts.message(error);
        return false;
    }

    // Marks and notes made during the cycle belong to the cycle's own file,
    // the one that is played back later.
    s.fileName = *path;
    s.fileTitle = QFileInfo(*path).fileName();
    s.fileInfoText = QStringLiteral("Nome del file:%1\r\ndata e ora creazione file: %2\r\ncommento: %3")
                         .arg(s.fileTitle, s.recordBuffer.fieldText(fieldHeaderInfo).trimmed(),
                              s.recordBuffer.fieldText(fieldComment).trimmed());
    Q_EMIT fileInfoChanged(s.fileInfoText);
    Q_EMIT captionChanged(kTitleText + QStringLiteral(" [") + s.fileTitle + u']');

    s.wavPathIncrespature = s.recordingBaseName + QStringLiteral("_Increspatura@") + number + QStringLiteral(".wav");
    s.wavPathMarea = s.recordingBaseName + QStringLiteral("_Marea@") + number + QStringLiteral(".wav");
    s.wavRecording = m_control.wavPair().OpenWavPair(s.wavPathIncrespature, s.wavPathMarea, &error);
    if (!s.wavRecording)
        m_prompts.message(error + QStringLiteral("\r\nLa registrazione prosegue senza i file WAV."));
    recordingOn();
    return true;
}

void Scheduler::finishCycle()
{
    // Whole records are on the disk already; closing fixes the WAV sizes.
    m_control.writer().close();
    if (m_state.wavRecording) {
        m_control.finishWavPair();
        m_state.wavRecording = false;
    }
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
    MainState &s = m_state;
    setStartEnabled(true);
    s.recording = false;
    s.schedulerWaiting = false;
    s.schedulerTimerId = 0;
    m_wake.stop();
    m_phase = Phase::Idle;
    // Ends a running cycle at its next pass, closes its recording file and
    // finishes its WAV pair.
    m_session.stopAction();
    if (m_cycleOpen) {
        m_cycleOpen = false;
        Q_EMIT cycleEnded(m_cycle, m_cyclePath);
    }
}

void Scheduler::onTimerKilled(std::int32_t id)
{
    // The main window's Stop: no further cycle, and the wait ends too. The
    // scheduler's Start stays disabled until its own Stop.
    if (m_phase == Phase::Idle || id != m_lastTimerId)
        return;
    m_state.schedulerWaiting = false;
    m_wake.stop();
    m_phase = Phase::Idle;
    if (m_cycleOpen) {
        m_cycleOpen = false;
        Q_EMIT cycleEnded(m_cycle, m_cyclePath);
    }
}

} // namespace zelvane
