#pragma once

#include "engine/live/ChartTrace.h"
#include "engine/live/LiveSession.h"
#include "engine/SessionActivity.h"
#include "engine/live/ReadingLimit.h"
#include "engine/live/RecordingControl.h"
#include "engine/live/TimeScale.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "platform/Recorder.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace zelvane {

// One recorder's live work, whole: its device, the session stepping it, the
// recording with its WAV pair and ledger, the chart trace and time scale,
// its counters and its own activity. Nothing in it is reachable
// from another recorder's session; several run side by side on one clock.
//
// The device is the session's; whoever made it connects its reports of
// silence and return to deviceResponding(), which counts them, beside
// endSessionOnRecorderFailure(), which puts them into the ledger.
class RecorderSession : public QObject
{
    Q_OBJECT

public:
    // What the recorder's row tells: its session's activity, unless the
    // device does not respond while the session runs.
    enum class Activity { Stopped, Live, Recording, Paused, NotResponding };

    RecorderSession(const QString &name, std::unique_ptr<Recorder> device, Clock &clock, Prompts &prompts,
                    QObject *parent = nullptr);
    ~RecorderSession() override;

    // The name its recordings carry; empty for the one recorder of a set-up
    // that has no list of them.
    const QString &name() const { return m_name; }

    Recorder &device() { return *m_device; }
    // What the session reads: the device, through a limit that may be armed.
    ReadingLimit &limit() { return m_limit; }
    SessionActivity &sessionActivity() { return m_activity; }
    // Its rate and chart scale; a running session reads them on every pass.
    TimeScale &timeScale() { return m_timeScale; }
    ChartTrace &trace() { return m_trace; }
    RecordingControl &control() { return m_control; }
    LiveSession &session() { return m_session; }

    Activity activity() const;
    bool responding() const { return m_responding; }
    // The recording being written or last written; empty before the first.
    const QString &filePath() const { return m_control.current().path(); }
    // Readings taken since the last start.
    long long readings() const { return m_readings; }
    // Times the device stopped responding since the last start.
    int losses() const { return m_losses; }

public Q_SLOTS:
    bool start(const std::optional<zelvane::RecordingRequest> &recording);
    void stop();
    void setPaused(bool paused);
    void deviceResponding(bool responding, const QString &why = {});

Q_SIGNALS:
    void activityChanged(zelvane::RecorderSession::Activity activity);
    // Readings or losses changed.
    void countersChanged();
    // No reading for SilenceAlarm::kSilenceMs while recording, or one again.
    void silenceAlarmChanged(bool on, qint64 quietMs);

private:
    void tellActivity();

    QString m_name;
    SessionActivity m_activity;
    TimeScale m_timeScale;
    std::unique_ptr<Recorder> m_device;
    ReadingLimit m_limit;
    ChartTrace m_trace;
    RecordingControl m_control;
    LiveSession m_session;
    bool m_responding = true;
    long long m_readings = 0;
    int m_losses = 0;
    Activity m_told = Activity::Stopped;
};

} // namespace zelvane
