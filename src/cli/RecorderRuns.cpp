/*
 * Builds and drives the per-recorder runs that the recording commands share. planRuns makes one
 * RecordingRun per named recorder, makeSessions gives each run a ChosenRecorder whose
 * RecorderSession owns it, and makeSensors binds sensor-only serial devices to those sessions. The
 * calls follow an order: plan the runs, refuse existing files, make the sessions, then the
 * sensors, start the devices and sensors, watch the devices, and last start the sessions. A
 * refusal while starting stops the devices or bindings already started. Losses after that are
 * counted in each run's or sensor's `losses` and reported on stderr after the run.
 */
#include "cli/RecorderRuns.h"

#include "cli/Console.h"
#include "cli/RecorderOption.h"

#include "core/RecordingFile.h"
#include "core/RecordingNames.h"
#include "engine/live/RecorderFailure.h"
#include "engine/schedule/Scheduler.h"
#include "platform/ChosenRecorder.h"
#include "platform/SerialRecorder.h"
#include "platform/Clock.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace zelvane::cli {

// An unparsable value or one outside 1..1000 falls back to real speed: "20" gives 20, while
// "5000", "0.5" or "abc" give 1.0.
double testClockSpeed()
{
    bool ok = false;
    const double speed = qEnvironmentVariable("ZELVANE_TEST_CLOCK_SPEED").toDouble(&ok);
    return ok && speed >= 1 && speed <= 1000 ? speed : 1.0;
}

RecordingRuns planRuns(const QList<NamedRecorder> &recorders, const QString &command, const QString &out,
                       const RecordingRequest &request)
{
    RecordingRuns runs;
    for (const NamedRecorder &recorder : recorders) {
        auto run = std::make_unique<RecordingRun>();
        run->recorder = recorder;
        run->label = recorderLabel(command, recorder);
        if (!out.isEmpty()) {
            run->request = request;
            // A recorder named "left" writes to recorderChosenName(out, "left"), and an unnamed
            // one writes to `out` itself. Without `out` the request stays empty and the session is
            // live only.
            run->request->path =
                QFileInfo(recorder.name.isEmpty() ? out : recorderChosenName(out, recorder.name)).absoluteFilePath();
        }
        runs.push_back(std::move(run));
    }
    return runs;
}

bool refuseExisting(const RecordingRuns &runs, const QString &command, bool replace, const QString &replaceOption,
                    QString *error)
{
    // The check stops at the first existing path, so the error names only one file.
    if (replace)
        return true;
    for (const auto &run : runs) {
        if (run->request && RecordingControl::chosenExists(run->request->path)) {
            *error = QStringLiteral("%1: %2 exists already").arg(command, QDir::toNativeSeparators(run->request->path));
            if (!replaceOption.isEmpty())
                *error += QStringLiteral("; give %1 to write over it").arg(replaceOption);
            return false;
        }
    }
    return true;
}

void makeSessions(RecordingRuns &runs, Clock &clock, Clock &deviceClock, std::optional<double> rate)
{
    for (auto &run : runs) {
        // The session takes ownership of the device. `run->device` is a plain pointer that is
        // valid only while `run->session` lives.
        auto device = std::make_unique<ChosenRecorder>(deviceClock);
        device->choose(run->recorder.choice);
        run->device = device.get();
        run->session = std::make_unique<RecorderSession>(run->recorder.name, std::move(device), clock, run->prompts);
        // Without a rate the sampling rate stays as the session's time-scale settings have it.
        if (rate)
            run->session->timeScale().settings().nsampleSec = *rate;
        // A single recorder may be unnamed, so the prefix is added only when there are several
        // recorders.
        if (runs.size() > 1)
            run->prompts.setPrefix(run->recorder.name + QStringLiteral(": "));
    }
}

bool startDevices(RecordingRuns &runs, QString *error)
{
    // Every port is opened before any is waited on, so the waits for first lines overlap instead
    // of adding up.
    for (auto &run : runs)
        run->device->StartDevice();
    for (auto &run : runs) {
        QString why;
        // The first device that fails stops all of them, including those that already answered,
        // and the devices after it are not waited for.
        if (!startRecorder(*run->device, &why)) {
            *error = QStringLiteral("%1: %2").arg(run->label, why);
            for (auto &other : runs)
                other->device->StopDevice();
            return false;
        }
    }
    return true;
}

void watchDevices(RecordingRuns &runs, DeviceFailure failure)
{
    for (auto &run : runs) {
        // Only the LeftToCaller branch forwards responding changes to the LiveSession; a device's
        // failure is then left to the caller's own connection.
        if (failure == DeviceFailure::EndsSession)
            endSessionOnRecorderFailure(*run->device, run->session->session(), run->prompts);
        else
            QObject::connect(run->device, &ChosenRecorder::respondingChanged, &run->session->session(),
                             &LiveSession::recorderResponding);
        warnWhenNotResponding(*run->device, run->label, run->losses);
        warnOfSilence(*run->session, run->label);
        // The RecorderSession receives every responding change, whichever failure mode was chosen.
        QObject::connect(run->device, &ChosenRecorder::respondingChanged, run->session.get(),
                         &RecorderSession::deviceResponding);
    }
}

void warnOfSilence(RecorderSession &session, const QString &label)
{
    // quietMs is in milliseconds. The start warning truncates to whole seconds (12345 gives 12),
    // while the end note uses fileNumber on 12.345.
    QObject::connect(&session, &RecorderSession::silenceAlarmChanged, [label](bool on, qint64 quietMs) {
        if (on)
            printError(QStringLiteral("%1: warning: no readings for %2 s; the recording goes on").arg(label).arg(quietMs / 1000));
        else
            printError(QStringLiteral("%1: warning: the silence ended after %2 s").arg(label, fileNumber(quietMs / 1000.0)));
    });
}

SensorRuns makeSensors(const QList<SensorPlan> &plans, RecordingRuns &runs, const QString &command, Clock &deviceClock)
{
    SensorRuns sensors;
    for (const SensorPlan &plan : plans) {
        auto sensor = std::make_unique<SensorRun>();
        sensor->plan = plan;
        sensor->label = QStringLiteral("%1: sensor %2").arg(command, plan.name);
        // Each sensor gets its own sensor-only SerialRecorder on the plan's port and baud. The
        // binding owns it, and `sensor->device` only points at it.
        auto device = std::make_unique<SerialRecorder>(plan.choice.port, plan.choice.baud, deviceClock);
        device->setSensorOnly(true);
        sensor->device = device.get();
        sensor->binding = std::make_unique<SensorBinding>(plan.name, std::move(device), deviceClock);
        for (auto &run : runs) {
            // An empty boundTo binds the sensor to every run's session; otherwise it is bound only
            // to the runs whose recorder name is listed.
            if (plan.boundTo.isEmpty() || plan.boundTo.contains(run->recorder.name))
                sensor->binding->bind(run->session->session());
        }
        sensors.push_back(std::move(sensor));
    }
    return sensors;
}

bool startDevicesAndSensors(RecordingRuns &runs, SensorRuns &sensors, QString *error)
{
    if (!startDevices(runs, error))
        return false;
    // startSensors stops only the sensor bindings, so the devices that startDevices opened must be
    // stopped here.
    if (!startSensors(sensors, error)) {
        for (auto &run : runs)
            run->device->StopDevice();
        return false;
    }
    return true;
}

bool startSensors(SensorRuns &sensors, QString *error)
{
    for (auto &sensor : sensors) {
        sensor->binding->start();
        // The failure is checked right after start, without waiting for a value. A port that
        // cannot be opened stops every binding, including those after it.
        if (!sensor->device->failure().isEmpty()) {
            *error = QStringLiteral("%1: %2").arg(sensor->label, sensor->device->failure());
            for (auto &other : sensors)
                other->binding->stop();
            return false;
        }
        SensorRun *s = sensor.get();
        QObject::connect(s->device, &SerialRecorder::respondingChanged, [s](bool responding, const QString &why) {
            if (responding) {
                printError(QStringLiteral("%1: warning: it sends again").arg(s->label));
                return;
            }
            // Each loss is counted; a return only prints a line.
            ++s->losses;
            printError(QStringLiteral("%1: warning: %2 Trying it again every second; the recordings go on.").arg(s->label, why));
        });
    }
    return true;
}

bool reportSensorLosses(const SensorRuns &sensors)
{
    bool any = false;
    for (const auto &sensor : sensors) {
        // Sensors that were never lost print nothing.
        if (sensor->losses == 0)
            continue;
        any = true;
        printError(QStringLiteral("%1: it stopped sending %2 times; the values it did not send are missing from the ledgers")
                       .arg(sensor->label)
                       .arg(sensor->losses));
    }
    return any;
}

bool startSessions(RecordingRuns &runs, const QString &what)
{
    for (auto &run : runs) {
        // A run without a request starts a live-only session.
        run->started = run->session->start(run->request);
        if (!run->started) {
            run->device->StopDevice();
            // The generic line is printed only when the prompts reported nothing, so a reason
            // already given is not followed by a second message.
            if (run->prompts.failures() == 0)
                printError(QStringLiteral("%1: the %2 did not start").arg(run->label, what));
        }
    }
    // Runs that failed stay in `runs` with `started` false, and their devices are stopped.
    return std::any_of(runs.begin(), runs.end(), [](const auto &r) { return r->started; });
}

} // namespace zelvane::cli
