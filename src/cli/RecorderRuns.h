#pragma once

#include "cli/CliPrompts.h"
#include "cli/SensorOption.h"

#include "engine/live/RecorderSession.h"
#include "engine/live/RecordingControl.h"
#include "engine/schedule/Scheduler.h"
#include "engine/live/SensorBinding.h"
#include "platform/RecorderList.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelvane {
class ChosenRecorder;
class Clock;
class SerialRecorder;
} // namespace zelvane

namespace zelvane::cli {

// One recorder of a run of `record`, `serve` or `schedule`: its session and
// what the run tells of it.
struct RecordingRun
{
    NamedRecorder recorder;
    QString label; // how stderr names it
    std::optional<RecordingRequest> request; // none: live only
    CliPrompts prompts;
    ChosenRecorder *device = nullptr; // owned by the session
    std::unique_ptr<RecorderSession> session;
    std::unique_ptr<Scheduler> scheduler; // schedule only
    int losses = 0;
    int cyclesDone = 0;
    bool started = false;
};
using RecordingRuns = std::vector<std::unique_ptr<RecordingRun>>;

// A device of the surroundings only, bound to recorders of the run.
struct SensorRun
{
    SensorPlan plan;
    QString label; // how stderr names it: "command: sensor NAME"
    SerialRecorder *device = nullptr; // owned by the binding
    std::unique_ptr<SensorBinding> binding;
    int losses = 0;
};
using SensorRuns = std::vector<std::unique_ptr<SensorRun>>;

// For the tool's own tests only: how many times faster than the real one the
// sessions' clock runs (ZELVANE_TEST_CLOCK_SPEED, 1 to 1000), so a test sees
// minutes of recording in a fraction of a second.
double testClockSpeed();

// One run per recorder. With `out`, each records into a copy of `request`
// whose path is `out`'s, or for a named recorder `out`'s with its name, as a
// full path so the printed name does not depend on where the tool ran.
RecordingRuns planRuns(const QList<NamedRecorder> &recorders, const QString &command, const QString &out,
                       const RecordingRequest &request);

// Every recording `command` would start, where one of that name exists and
// `replace` was not given: refused with "command: reason" in `error`.
// `replaceOption` names the option that would allow it, if the command has one.
bool refuseExisting(const RecordingRuns &runs, const QString &command, bool replace, const QString &replaceOption,
                    QString *error);

// Their sessions on `clock`, `rate` readings a second (none: the settings'
// default); the devices judge silence on `deviceClock`. With several, each
// session's messages are prefixed with its recorder's name.
void makeSessions(RecordingRuns &runs, Clock &clock, Clock &deviceClock, std::optional<double> rate);

// Every device must speak before any recording starts: a port that cannot
// be opened or stays silent refuses the whole run, every device stopped,
// false with "label: reason". Their ports open together, so their first
// lines are waited for side by side.
bool startDevices(RecordingRuns &runs, QString *error);

// What a device that fails for good does to its run.
enum class DeviceFailure {
    EndsSession, // its session ends through its prompts (so the run exits non-zero)
    LeftToCaller // the caller connects the device's failed()
};
// From now on a device's silences and returns are warned of, counted into its
// session and noted in its ledger; a failure does as `failure` says.
void watchDevices(RecordingRuns &runs, DeviceFailure failure = DeviceFailure::EndsSession);

// A warning line on stderr when the recording of `session` has had no
// readings for 10 s, and one when that ends.
void warnOfSilence(RecorderSession &session, const QString &label);

// The sensors' bindings to the sessions of `runs` (made already); the
// devices judge silence on `deviceClock`.
SensorRuns makeSensors(const QList<SensorPlan> &plans, RecordingRuns &runs, const QString &command, Clock &deviceClock);
// Opens every sensor's port, without waiting for values (a sensor may send
// once a minute); one that cannot be opened refuses the run, false with
// "label: reason". Later losses are warned of on stderr, counted, and tried
// again; they never stop a recording.
bool startSensors(SensorRuns &sensors, QString *error);
// The devices, then the sensors: when a sensor cannot be opened, the devices
// are stopped again. False with "label: reason".
bool startDevicesAndSensors(RecordingRuns &runs, SensorRuns &sensors, QString *error);
// After the run: a line for each sensor that was lost; true when any was.
bool reportSensorLosses(const SensorRuns &sensors);

// Starts each session, recording when it has a request. One that cannot
// start (a file that cannot be made) is that recorder's failure alone, told
// on stderr as "label: the <what> did not start"; the others go on. True
// when any started.
bool startSessions(RecordingRuns &runs, const QString &what);

} // namespace zelvane::cli
