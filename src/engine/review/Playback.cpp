/*
 * Plays a recording file back onto the chart one reading at a time, paced by a Stepper that calls
 * step() whenever a point falls due. playRecording() opens the file, checks the header record and
 * the last record, loads the knob settings saved for the title and resets the chart. pass() then
 * reads records from the second on, decodes one position per call for every channel and plots it,
 * starting a new screen when the sweep ends or a jump is pending. step() runs passes in a slice
 * until the next one is not yet due, then flush() emits changed counters, scroll and chart once
 * per slice rather than once per point. Buttons, scroll bar, marks and goToTime only set
 * m_recordNumber and a flag, which the next pass acts on.
 */
#include "engine/review/Playback.h"

#include "engine/live/RecordingControl.h"
#include "engine/live/TimeScale.h"
#include "core/Database.h"
#include "core/Numbers.h"
#include "core/FindTime.h"
#include "core/PeakSearch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace zelvane {

namespace {
// Upper bound of passes in one step, whatever the clock says.
constexpr int kMaxPassesPerStep = 4096;
// The longest pause between points that the speed box can ask for.
constexpr std::int64_t kLongestWakeMs = 3'600'000;
// A step that comes this late (the window was busy) does not race to catch
// up: the pace starts again from now.
constexpr std::int64_t kMaxLagMs = 500;

// Record counts and numbers are held in int32. Larger values become the int32 maximum and negative
// ones become 0.
std::int32_t clampCount(qint64 n)
{
    return static_cast<std::int32_t>(std::clamp<qint64>(n, 0, std::numeric_limits<std::int32_t>::max()));
}
} // namespace

Playback::Playback(SessionActivity &activity, ScaleSettings &settings, CurrentRecording &current, Clock &clock, Prompts &prompts, ChartTrace &chart, LiveSession &session,
                   QObject *parent)
    : QObject(parent)
    , m_activity(activity)
    , m_settings(settings)
    , m_current(current)
    , m_clock(clock)
    , m_prompts(prompts)
    , m_chart(chart)
    , m_session(session)
    , m_stepper(clock, kMaxPassesPerStep, kLongestWakeMs)
    , m_searchStepper(clock, kSearchRecordsPerSlice, 0)
    , m_timer1(clock)
{
    connect(&m_stepper, &Stepper::due, this, &Playback::step);
    // A live session's readings are no file's records.
    connect(&session, &LiveSession::runningChanged, this, [this](bool running) {
        // With the count at 0, pass() leaves at once and nextClicked refuses, until a file is
        // played again.
        if (running)
            m_recordCount = 0;
    });
    connect(&m_searchStepper, &Stepper::due, this, &Playback::searchStep);
    connect(&m_timer1, &ClockTimer::timeout, this, &Playback::showElapsed);
}

void Playback::play(const FileChoice &chosen)
{
    // A live session owns the chart; Play is disabled then, and so is this.
    if (m_session.isRunning())
        return;
    // Emitted even when the dialog was cancelled.
    Q_EMIT tideChartRequested(m_chart.separateTideChart());
    if (chosen.fileName.trimmed().isEmpty())
        return; // the current recording stays what it was
    // Without a title, the file name part of the path is used as the title, which keys marks and
    // knob settings.
    m_current.set(chosen.fileName, chosen.fileTitle.isEmpty() ? QFileInfo(chosen.fileName).fileName() : chosen.fileTitle);

    Q_EMIT elapsedVisibleChanged(false);
    if (m_database)
        m_database->connectDatabase();
    Q_EMIT captionChanged(programTitle() + QStringLiteral(" [") + m_current.title() + QStringLiteral("]"));
    playRecording();
}

// Returns false when neither playback nor search runs. Otherwise it ends both silently, asks the
// activity to stop and tells the window the playback ended.
bool Playback::endForCycle()
{
    if (!m_playing && !m_searching)
        return false;
    abortSilently();
    m_activity.requestStop();
    Q_EMIT pauseChanged(false);
    Q_EMIT playingChanged(false);
    Q_EMIT playbackEnded();
    return true;
}

void Playback::replayClicked()
{
    if (m_session.isRunning())
        return;
    if (m_current.path().isEmpty()) {
        m_prompts.message(QCoreApplication::translate("zelvane::Playback", "nessun file è stato già mandato in play, selezionare prima un file tramite il tasto play"));
        return;
    }
    Q_EMIT flyNoteCleared();
    playRecording();
}

// Any running playback or search is dropped first, so its stepper cannot draw into the new one.
void Playback::playRecording()
{
    if (m_playing || m_searching)
        abortSilently();
    m_file.close();
    if (m_database)
        m_database->connectDatabase();

    Q_EMIT spectrumCleared();
    Q_EMIT startEnabledChanged(false);
    Q_EMIT scrollEnabled(true);
    m_recordNumber = 1;
    m_chart.setDisplayedRecord(1);
    if (m_current.path().isEmpty()) {
        Q_EMIT startEnabledChanged(true);
        return;
    }

    // Knob settings saved for this recording. A database that cannot answer
    // is treated as having none: the recording itself still plays.
    Knobs knobs{0, 0, 0, 0};
    // found stays false and the knobs stay zero when there is no database, no row, or a lookup
    // that fails.
    bool found = false;
    if (m_database) {
        if (!m_database->isOpen())
            m_database->connectDatabase();
        if (const std::optional<RegInfoRow> row = m_database->findRegInfo(m_current.title())) {
            found = true;
            knobs = {row->mG1.value_or(0), row->mG2.value_or(0), row->mR1.value_or(0), row->mR2.value_or(0)};
        }
    }
    Q_EMIT knobSettingsLoaded(knobs, found);

    QString error;
    if (!m_file.open(m_current.path(), &error)) {
        fail(error);
        return;
    }
    // Record 1 is the header. A file with no record at all gets its own message, so it is not
    // reported as merely unreadable.
    if (!m_file.read(1, m_record)) {
        fail(m_file.recordCount() == 0
                 ? QCoreApplication::translate("zelvane::Playback", "Il file %1 non contiene nemmeno il record di intestazione: non è una registrazione.")
                       .arg(QDir::toNativeSeparators(m_current.path()))
                 : QCoreApplication::translate("zelvane::Playback", "Impossibile leggere il record 1 del file %1.")
                       .arg(QDir::toNativeSeparators(m_current.path())));
        return;
    }
    const RecordingHeader header = decodeHeader(m_record);
    m_current.setDescription(QCoreApplication::translate("zelvane::Playback", "Nome del file:") + m_current.title() + QStringLiteral("\r\n")
                     + QCoreApplication::translate("zelvane::Playback", "data e ora creazione file: ") + header.headerInfo + QStringLiteral("\r\n")
                     + QCoreApplication::translate("zelvane::Playback", "commento: ") + header.comment);
    Q_EMIT fileInfoChanged(m_current.description());
    Q_EMIT startTimeChanged(header.createdTime);

    // Only whole records count: the part of a record left at the end of a
    // damaged file is not shown.
    m_fileRecords = static_cast<double>(m_file.fileLength()) / kRecordSize;
    m_recordCount = clampCount(m_file.recordCount());
    // The scroll maximum is at least 1, even for a file holding only its header.
    m_scrollMax = std::max<std::int32_t>(1, m_recordCount);
    m_scrollValue = 1;
    Q_EMIT scrollMoved(m_scrollMax, m_scrollValue);

    // Reading the last record up front shows the file is readable to its end. That record is also
    // the first one the spectrum gets, flagged false.
    if (!m_file.read(m_recordCount, m_record)) {
        fail(QCoreApplication::translate("zelvane::Playback", "Impossibile leggere il record %1 del file %2.")
                 .arg(m_recordCount)
                 .arg(QDir::toNativeSeparators(m_current.path())));
        return;
    }

    m_activity.setPaused(false);
    Q_EMIT pauseChanged(false);
    Q_EMIT spectrumRecordRead(m_record, false);

    m_activity.startPlayback();
    m_sampleCount = 0;
    m_playStart = m_clock.nowMs();
    m_timer1.start(1000);
    Q_EMIT elapsedChanged(0);

    m_chart.drawChartGrid();
    m_chart.clearPermanentLamps();
    // "This screen" begins with the playback: what an earlier one lit goes.
    m_chart.clearAlertLamps();

    // The x step follows chart width, samples per second and seconds per screen. pass() recomputes
    // it every time, so a changed setting applies at once.
    m_chart.setXStep(xStepFor(kChartWidth, m_settings.nsampleSec, m_settings.secondsPerScreen));
    m_chart.restartSweep(0);
    m_posInRecord = 0;
    // Playing starts at record 2, after the header. A position of 0 makes the first pass read that
    // record.
    m_recordNumber = 2;

    m_playing = true;
    m_newScreen = true;
    m_recordTime.clear();
    // Setting the due time to now makes the first point due at once.
    m_due = m_clock.nowMs();
    Q_EMIT playingChanged(true);
    Q_EMIT chartChanged();
    Q_EMIT lampsChanged();
    Q_EMIT countersChanged();
    schedule(0);
}

// Only the reason is stored here. The caller returns Error, and finish() shows the reason.
bool Playback::readRecord(std::int32_t n)
{
    if (m_file.read(n, m_record))
        return true;
    m_error = QCoreApplication::translate("zelvane::Playback", "Impossibile leggere il record %1 del file %2: il file è stato tolto o accorciato.")
                  .arg(n)
                  .arg(QDir::toNativeSeparators(m_current.path()));
    return false;
}

void Playback::decodeAt(int position)
{
    for (int c = 0; c < kChannelCount; ++c)
        m_reading[static_cast<std::size_t>(c)] = decodedSample(m_record, kChannels[c].field, position);
}

// An Error with an empty reason ends the playback without a message.
Playback::PassResult Playback::pass()
{
    if (!m_file.isOpen()) {
        m_error.clear();
        return PassResult::Error;
    }
    if (m_activity.stopRequested())
        return PassResult::Leave;

    // Resetting the position forces the record at m_recordNumber to be read next, so a jump starts
    // at the beginning of that record. The displayed record is set before that read, so marks key
    // on the screen's first record.
    if (m_chart.sweepEnded() || m_jumpPending) {
        m_jumpPending = false;
        m_posInRecord = 0;
        m_chart.restartSweep(m_chart.xStep());
        m_chart.drawChartGrid();
        m_chart.setDisplayedRecord(m_recordNumber);
        m_chart.clearAlertLamps();
        m_newScreen = true;
    }

    m_chart.setXStep(xStepFor(kChartWidth, m_settings.nsampleSec, m_settings.secondsPerScreen));

    // Position 0 means no record is loaded yet, and the record length means the last one is used
    // up. Passing the last record ends the playback normally.
    if (m_posInRecord <= 0 || m_posInRecord >= kSamplesPerRecord) {
        if (m_recordNumber > m_recordCount)
            return PassResult::Leave;
        // The record just read goes to the spectrum only when the one before was drawn to its end,
        // not at the start or after a jump.
        const bool drawnToEnd = m_posInRecord >= kSamplesPerRecord;
        if (!readRecord(m_recordNumber))
            return PassResult::Error;
        if (drawnToEnd)
            Q_EMIT spectrumRecordRead(m_record, true);
        m_posInRecord = 0;
        m_recordNumber += 1;
        m_recordDirty = true;

        // The scroll move emitted by flush() will come back through scrollChanged. Clearing the
        // flag makes that call be ignored instead of taken as a user jump.
        m_scrollFromUser = false;
        m_scrollMax = std::max(m_scrollMax, m_recordNumber);
        m_scrollValue = m_recordNumber;
        m_scrollDirty = true;

        // A stamp that is not a time leaves the shown time as it was.
        const QString time = stampTimeText(m_record);
        if (!time.isEmpty())
            m_recordTime = time;

        // Once per screen, after the screen's first record is read, so its time is already set.
        if (m_newScreen) {
            m_newScreen = false;
            Q_EMIT screenShown(m_chart.displayedRecord());
        }
    }

    ++m_sampleCount;

    // A zoom below 1 would let the position stall between records.
    if (m_settings.xZoom < 1) {
        m_settings.xZoom = 1;
        m_settingsDirty = true;
    }
    // Example: with xZoom 1.5, positions go 0, 2, 4, 6, because 1.5, 3.5 and 5.5 round to their
    // even neighbour. Past the end, the position is capped at the record length, so the next pass
    // reads a new record.
    const double next = m_posInRecord + m_settings.xZoom;
    m_posInRecord = next > kSamplesPerRecord ? kSamplesPerRecord : static_cast<std::int16_t>(roundHalfEven(next));

    decodeAt(m_posInRecord);
    m_chart.plotReading(m_reading);

    if (m_settings.durationEnabled && m_clock.nowMs() >= durationEndMs(m_playStart, m_settings.durationMinutes))
        return PassResult::Leave;
    return PassResult::Drawn;
}

void Playback::step()
{
    if (!m_playing || m_searching)
        return;
    // When enter() refuses, this call returns without drawing.
    const Stepper::Scope scope = m_stepper.enter();
    if (!scope)
        return;

    // While paused, the due time is kept at now, so resuming does not try to catch up on the time
    // spent paused.
    if (m_activity.isPaused() && !m_activity.stopRequested()) {
        m_due = m_clock.nowMs();
        schedule(Stepper::kPausePollMs);
        return;
    }

    const std::int64_t now = m_clock.nowMs();
    // Woken early (a Stop or a search ending asks for a step at once): only
    // a stop is handled before the point falls due.
    if (now < m_due && !m_activity.stopRequested()) {
        schedule(m_due - now);
        return;
    }
    const auto lampsBefore = m_chart.alertLit();
    const auto permBefore = m_chart.alertPermLit();
    std::int64_t delay = 0;
    PassResult result = PassResult::Drawn;

    // Each point waits 2 × playbackSpeed ms. Example: speed 10 gives 20 ms; speed 0 gives none,
    // and passes run until the slice's cap. Running more than 500 ms late restarts the pace from
    // now. Returning true continues the slice while the next point is already due.
    m_stepper.runSlice([&] {
        result = pass();
        if (result != PassResult::Drawn)
            return false;
        const std::int64_t now = m_clock.nowMs();
        const double v = m_settings.playbackSpeed;
        const std::int64_t pause = v > 0 ? std::min<std::int64_t>(roundHalfEven(2 * v), kLongestWakeMs) : 0;
        if (pause == 0 || now - m_due > kMaxLagMs)
            m_due = now;
        m_due += pause;
        if (m_due > now) {
            delay = m_due - now;
            return false;
        }
        return true;
    });

    // Pending counters and the chart are flushed before finishing, so the last points drawn are
    // shown.
    if (result != PassResult::Drawn) {
        flush();
        if (lampsBefore != m_chart.alertLit() || permBefore != m_chart.alertPermLit())
            Q_EMIT lampsChanged();
        finish(result);
        return;
    }
    flush();
    if (lampsBefore != m_chart.alertLit() || permBefore != m_chart.alertPermLit())
        Q_EMIT lampsChanged();
    schedule(delay);
}

void Playback::flush()
{
    if (m_recordDirty) {
        m_recordDirty = false;
        Q_EMIT recordNumberChanged(m_recordNumber);
        if (!m_recordTime.isEmpty())
            Q_EMIT recordTimeChanged(m_recordTime);
    }
    if (m_scrollDirty) {
        m_scrollDirty = false;
        Q_EMIT scrollMoved(m_scrollMax, m_scrollValue);
    }
    if (m_settingsDirty) {
        m_settingsDirty = false;
        Q_EMIT settingsChanged();
    }
    Q_EMIT countersChanged();
    Q_EMIT chartChanged();
}

void Playback::schedule(std::int64_t delayMs)
{
    m_stepper.wakeIn(delayMs);
}

// Error ends with the stored reason, if any. Leave ends with the "Fine della lettura" message.
// With the trigger enabled, the end also goes through pauseClicked, so the Pause button follows
// the activity's state.
void Playback::finish(PassResult how)
{
    m_playing = false;
    m_stepper.stop();
    m_timer1.stop();
    m_file.close();
    Q_EMIT playingChanged(false);

    if (how == PassResult::Error) {
        m_session.stopAction();
        if (!m_error.isEmpty())
            m_prompts.message(m_error);
        m_error.clear();
        Q_EMIT playbackEnded();
        return;
    }

    m_session.stopAction();
    if (m_chart.look().triggerEnabled) {
        m_activity.setPaused(true);
        pauseClicked();
        Q_EMIT waitWindowChanged(false);
    }
    m_prompts.message(QCoreApplication::translate("zelvane::Playback", "Fine della lettura"));
    Q_EMIT playbackEnded();
}

// No message and no playbackEnded. A peak search in progress is ended too, and its wait window
// closed.
void Playback::abortSilently()
{
    m_playing = false;
    m_stepper.stop();
    m_timer1.stop();
    if (m_searching) {
        m_searching = false;
        m_searchStepper.stop();
        m_activity.endPeakSearch(false);
        Q_EMIT waitWindowChanged(false);
    }
    m_file.close();
}

// Unlike finish(), this does not stop the stepper; it relies on m_playing being false so step()
// returns.
void Playback::fail(const QString &reason)
{
    // The error rule: close the file, run the Stop action, end at once; the
    // reason is told so a bad file is not mistaken for an empty recording.
    m_file.close();
    m_playing = false;
    m_timer1.stop();
    m_session.stopAction();
    Q_EMIT playingChanged(false);
    m_prompts.message(reason);
    Q_EMIT playbackEnded();
}

// Driven by the one-second timer started in playRecording.
void Playback::showElapsed()
{
    if (m_playing)
        Q_EMIT elapsedChanged(m_clock.nowMs() - m_playStart);
}

void Playback::pauseClicked()
{
    m_activity.togglePause();
    Q_EMIT pauseChanged(m_activity.isPaused());
}

// Marks the next scroll change as the user's own.
void Playback::scrollPositionShown()
{
    m_scrollFromUser = true;
}

// Moves four records ahead only while that record exists. Example: with 10 records, 6 goes to 10,
// but 7 is refused. The jump is made by the next pass.
void Playback::nextClicked()
{
    if (m_recordCount < static_cast<std::int64_t>(m_recordNumber) + 4)
        return;
    m_jumpPending = true;
    m_recordNumber += 4;
    Q_EMIT recordNumberChanged(m_recordNumber);
}

void Playback::backClicked()
{
    // Records 1 to 4 cannot go back, so the target is never below 1 (5 goes to 1).
    if (m_recordNumber <= 4)
        return;
    m_jumpPending = true;
    m_recordNumber -= 4;
    Q_EMIT recordNumberChanged(m_recordNumber);
    m_posInRecord = 0;
}

void Playback::scrollChanged(int value)
{
    // The first change after the program moved the bar is swallowed, and the flag is set again for
    // the next one.
    if (!m_scrollFromUser) {
        m_scrollFromUser = true;
        return;
    }
    m_jumpPending = true;
    m_recordNumber = value;
    Q_EMIT recordNumberChanged(m_recordNumber);
    m_posInRecord = 0;
}

// No jump flag is set: ending the sweep makes the next pass start a new screen at this record.
void Playback::showMarkRecord(std::int32_t record)
{
    m_recordNumber = record;
    Q_EMIT recordNumberChanged(record);
    if (m_playing)
        m_chart.endSweep();
}

// Uses a reader of its own to find the record, leaving the file being played untouched. If nothing
// is playing, it starts the playback before jumping.
void Playback::goToTime(const QString &text)
{
    if (m_session.isRunning() || m_searching)
        return;
    const QDateTime when = parseGoToTime(text);
    if (!when.isValid()) {
        m_prompts.message(QCoreApplication::translate("zelvane::Playback", "Data e ora non valide: scrivere gg/mm/aaaa hh:mm:ss, per esempio "
                                         "11/12/2026 10:15:30"));
        return;
    }
    if (m_current.path().isEmpty()) {
        m_prompts.message(QCoreApplication::translate("zelvane::Playback", "nessun file è stato già mandato in play, selezionare prima un file tramite il tasto play"));
        return;
    }
    RecordingFileReader reader;
    QString error;
    if (!reader.open(m_current.path(), &error)) {
        m_prompts.message(error);
        return;
    }
    qint64 record = 0;
    QDateTime stamp;
    // TooLate means every stamp is earlier than the time asked. Damaged carries the reader's
    // reason.
    switch (findRecordAtOrAfter(reader, when, &record, &stamp, &error)) {
    case FindTimeResult::Found:
        break;
    case FindTimeResult::TooLate:
        m_prompts.message(QCoreApplication::translate("zelvane::Playback", "Nessun record della registrazione arriva alle %1: la registrazione "
                                         "finisce prima.")
                              .arg(text.trimmed()));
        return;
    case FindTimeResult::Damaged:
        m_prompts.message(QCoreApplication::translate("zelvane::Playback", "Il file %1 è danneggiato: %2.")
                              .arg(QDir::toNativeSeparators(m_current.path()), error));
        return;
    }
    reader.close();
    if (!m_playing)
        playRecording();
    // playRecording() may have failed and already told why, leaving m_playing false.
    if (!m_playing)
        return;
    // What a move of the scroll bar does.
    m_jumpPending = true;
    // The record found is clamped to the int32 range, then taken like a scroll-bar move at the
    // next pass.
    m_recordNumber = clampCount(record);
    m_posInRecord = 0;
    m_scrollValue = m_recordNumber;
    Q_EMIT recordNumberChanged(m_recordNumber);
    Q_EMIT scrollMoved(m_scrollMax, m_scrollValue);
}

} // namespace zelvane
