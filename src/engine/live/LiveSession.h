#pragma once

#include "core/TakenReading.h"
#include "engine/live/ChartTrace.h"
#include "engine/live/LineRateCheck.h"
#include "engine/SessionActivity.h"
#include "engine/live/SilenceAlarm.h"
#include "engine/live/TimeScale.h"
#include "engine/live/StartDialogs.h"
#include "engine/Stepper.h"
#include "platform/Clock.h"
#include "platform/Recorder.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <optional>
#include <QObject>

#include <vector>

namespace zelvane {

class RecordingControl;
class Database;

// Shown by "Start" while the scheduler waits for its start time or runs.
inline const QString kSchedulerBusyText = QStringLiteral(QT_TRANSLATE_NOOP("zelvane::Texts",
    "Lo schedulatore è attivo: premere Stop nel riquadro Schedulatore prima di avviare una sessione."));

// The live session: reads the recorder and hands every reading out as a
// TakenReading through readingTaken(), once and in order. It draws and writes
// nothing itself: whoever builds a session subscribes the chart trace first
// and then the recording control (drawReadingsOn, recordReadingsWith), and
// outlets after them. The session keeps the screen: it starts a new sweep
// when the trace says the last one is full. Runs as timer-driven steps on the
// window's thread. Other controls steer it through the session's activity
// (a Stop asked for, a pause) and the time scale's settings, read at every
// pass; it sets the activity to Live or Recording when it starts.
//
// Times leave it as times (start, latest reading, elapsed milliseconds);
// whoever shows them formats them.
//
// A recorder read on a timer (the simulated one) is read at the set rate:
// each step runs the passes that are due (wrap, tick, duration, pause) and
// sleeps until the next deadline. A late step catches up at most a second of
// readings; after a longer stall, and after a pause, the session goes on
// from now, so no reading is ever made up and the record stamps show the gap.
//
// A recorder that paces itself (a serial device) is read as it sends: each
// step takes every reading that arrived since the last one, in order, draws
// them and stamps records with their arrival. Readings that arrive during a
// pause are let go. The rate set is still the one the recording states; when
// the device keeps another, lineRateDiffers() says so once. Jumps in the
// device's sequence numbers are counted, with the records they fell in, and
// told by sequenceJumps() when the session ends.
//
// While it records (and is not paused), a session that takes no reading for
// SilenceAlarm::kSilenceMs raises silenceAlarmChanged(true), and its next
// reading lowers it; the ledger notes the silence unless it already holds
// the device's loss.
class LiveSession : public QObject
{
    Q_OBJECT

public:
    // A reading path that stands still longer than this goes into the ledger.
    static constexpr std::int64_t kStallMs = 1000;
    LiveSession(SessionActivity &activity, ScaleSettings &settings, Recorder &recorder, Clock &clock, ChartTrace &chart,
                QObject *parent = nullptr);

    void setRecordingControl(RecordingControl *control);
    void setDatabase(Database *database) { m_database = database; }

    bool isRunning() const { return m_running; }
    // Readings taken since the last start.
    std::int64_t sampleCount() const { return m_sampleCount; }
    // The last reading taken (before the first, the recorder's reading at the start).
    const Reading &lastReading() const { return m_reading; }
    // The number of the last record the recording wrote; 1 while not recording.
    std::int32_t recordNumber() const;
    // A scheduled session: it records into the file the scheduler opened,
    // asks nothing, does not pause, and when `lengthMs` has passed it only
    // ends its loop (runningChanged, sessionEnded), leaving the recording to
    // the scheduler.
    bool startScheduled(std::int64_t lengthMs);
    // Milliseconds until the loop's next wake, -1 when none is due.
    int pendingWakeMs() const { return m_stepper.pendingWakeMs(); }
    // Milliseconds between readings for this session; 0 when the rate gives
    // no tick (a rate of 0 or less).
    std::int64_t period() const { return m_period; }
    std::int64_t deadline() const { return m_deadline; }
    // The wall-clock time the last reading was taken; invalid before the first.
    const QDateTime &lastReadingTime() const { return m_lastReadingTime; }
    // Of the session running or last run: jumps in the device's sequence
    // numbers, and the readings they left out where the numbers tell.
    long long sequenceJumpCount() const { return m_jumps; }
    long long missedReadings() const { return m_missed; }
    // No reading for SilenceAlarm::kSilenceMs while recording.
    bool silenceAlarm() const { return m_silence.on(); }
    // Since when the session has taken nothing, while the alarm is on.
    std::int64_t quietSinceMs() const { return m_silence.quietSinceMs(); }
    // The newest value of each quantity the device sent, by name.
    const QMap<QString, double> &latestEnvironment() const { return m_environment; }
    // The records being filled when they came (the first few), while recording.
    const QList<std::int32_t> &jumpRecords() const { return m_jumpRecords; }

    // "hour:minute:second:millisecond" without leading zeros, e.g. 9:5:7:45.
    static QString systemTimeText(const QDateTime &t);
    // Elapsed milliseconds as hh:mm:ss; hours go past 24 on long sessions.
    static QString elapsedText(std::int64_t ms);
    // A time of day as the window shows the start and the latest reading: hh:mm:ss.
    static QString clockText(const QDateTime &t);
    // What the window tells of lineRateDiffers() and sequenceJumps().
    static QString lineRateText(double measured, double set);
    static QString sequenceJumpText(long long jumps, long long missed, const QList<std::int32_t> &records);

public Q_SLOTS:
    // Starts a session, recording as `recording` asks when given; false when
    // the recording start refused (the Stop action has then run).
    bool start(const std::optional<zelvane::RecordingRequest> &recording);
    // Runs the passes that are due. Called by the timer; tests call it on a fake clock.
    void step();
    // The one Stop action, shared by every Stop button. It ends a running
    // session or playback; a waiting schedule is ended only by the
    // scheduler's own Stop.
    void stopAction();
    // Once a second while running: the elapsed time.
    void elapsedTick();
    // The recorder's device went silent or away, or came back: into the
    // recording's ledger.
    void recorderResponding(bool responding, const QString &why);
    // Values of the surroundings as the recorder's own, from a device bound
    // to this session's (SensorBinding): into the ledger while recording,
    // and told.
    void addEnvironment(const std::vector<zelvane::EnvironmentReading> &batch);

Q_SIGNALS:
    void runningChanged(bool running);       // Start, Play, jumps, search, scroll bar
    void settingsChanged();                  // a box the loops read was written
    void startTimeChanged(const QDateTime &started);
    // The time of the latest reading, at the start and once per step that took one.
    void readingTimeChanged(const QDateTime &taken);
    void elapsedChanged(qint64 ms);          // since the start, once a second
    void elapsedVisibleChanged(bool);
    void countersChanged();                  // readings taken, realTimeText()
    void chartChanged();
    void lampsChanged();
    void pauseChanged(bool paused);          // colour of the Pause button
    void wavPairFinished();                  // the conversion button may be enabled
    // A device sends `measured` readings a second, more than 1 % away from
    // the `set` rate that the recording states. Once per session.
    void lineRateDiffers(double measured, double set);
    // At the end of a session whose device skipped sequence numbers.
    void sequenceJumps(long long jumps, long long missed, const QList<std::int32_t> &records);
    void sessionEnded();
    // A device sent values of the plant's surroundings (latestEnvironment()).
    void environmentChanged();
    // Every reading as it is taken, once, in order, to its subscribers in
    // the order they connected (direct connections only: the chart and the
    // writer must have it before the session goes on).
    void readingTaken(const zelvane::TakenReading &reading);
    // The recording has had no reading for SilenceAlarm::kSilenceMs (true),
    // or has one again, is paused or has ended (false); `quietMs`: for how
    // long it has had none.
    void silenceAlarmChanged(bool on, qint64 quietMs);

private:
    bool begin(bool recordingRequested, const RecordingRequest *recording);
    void runPass(bool &ticked, bool &leave);
    void wrapIfDue();
    void tick();
    // The recorder's reading now: the channels out of its slots.
    void readRecorder();
    // Recording is on, through the recording control the session writes to.
    bool recording() const;
    // The last reading, taken at `taken`: counted and handed out.
    void handReading(const QDateTime &taken, qint64 missedBefore = 0);
    void pausedStep();
    void streamStep();
    void emitStepChanges(const std::array<bool, 5> &lampsBefore, const std::array<bool, 5> &permBefore);
    void endSession();
    // Into the ledger of the recording being written, if any.
    void note(const QString &event, const QJsonObject &fields = {}, const QDateTime &at = {});
    // Environment values that arrived: into the ledger, and told.
    void takeEnvironment();
    // Watches the recording's silence, raising or lowering the alarm.
    void watchSilence();
    // When the session must end: a scheduled cycle's length, or the
    // duration box when it is ticked; none otherwise.
    std::optional<std::int64_t> limitEnd() const;
    void schedule(std::int64_t delayMs);

    SessionActivity &m_activity;
    ScaleSettings &m_settings;
    Recorder &m_recorder;
    Clock &m_clock;
    ChartTrace &m_chart;
    RecordingControl *m_recordingControl = nullptr;
    Database *m_database = nullptr;

    Stepper m_stepper;
    ClockTimer m_timer1; // the elapsed time, once a second
    bool m_running = false;
    bool m_scheduled = false;
    std::int64_t m_scheduledLengthMs = 0;
    std::int64_t m_period = 10;
    std::int64_t m_sessionStart = 0;
    std::int64_t m_deadline = 0;
    bool m_wasPaused = false;
    Recorder::SampleSlots m_slots{};
    Reading m_reading{};
    std::int64_t m_sampleCount = 0;
    QDateTime m_lastReadingTime;
    std::vector<TimedReading> m_batch;
    LineRateCheck m_rateCheck;
    bool m_rateTold = false;
    std::int64_t m_lastArrivalMs = -1; // of the last reading a device sent
    std::vector<EnvironmentReading> m_environmentBatch;
    QMap<QString, double> m_environment;
    long long m_jumps = 0;
    long long m_missed = 0;
    QList<std::int32_t> m_jumpRecords;
    SilenceAlarm m_silence;
    bool m_lossNoted = false; // the ledger holds the device's loss since the last reading
};

// The two subscribers every session has, connected by whoever builds it, in
// this order: the chart trace plots a reading at the step the time scale
// gives now, then the recording control writes it while it records (so a
// wrap after it shows the record the writer reached).
void drawReadingsOn(LiveSession &session, ChartTrace &trace);
void recordReadingsWith(LiveSession &session, RecordingControl &control);

} // namespace zelvane
