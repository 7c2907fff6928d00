#include "cli/CliPrompts.h"
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/MqttOption.h"
#include "cli/RecorderOption.h"
#include "cli/RecorderRuns.h"
#include "cli/StopSignals.h"

#include "engine/live/LiveSession.h"
#include "engine/live/RecorderSession.h"
#include "engine/live/RecordingControl.h"
#include "core/RecordingNames.h"
#include "platform/Clock.h"
#include "platform/ChosenRecorder.h"
#include "engine/schedule/Scheduler.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QCoreApplication>
#include <QRegularExpression>

#include <cstdio>
#include <functional>
#include <memory>

namespace zelvane::cli {

namespace {

struct ScheduleOptions
{
    ScheduleBoxes boxes;
    QString out;
    int cycles = 0; // 0: until stopped
    QList<NamedRecorder> recorders;
    QList<SensorPlan> sensors;
    MqttChoice mqtt;
};

// "H:MM" into two boxes of at most two digits each, as the window's boxes
// take them; either side may be empty and is then refused by the validation.
bool splitTime(const QString &option, const QString &value, QString &hours, QString &minutes, QString *error)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{0,2}):(\\d{0,2})$"));
    const QRegularExpressionMatch m = form.match(value);
    if (!m.hasMatch()) {
        *error = QStringLiteral("schedule: --%1 needs hours:minutes with at most two digits each, not '%2'")
                     .arg(option, value);
        return false;
    }
    hours = m.captured(1);
    minutes = m.captured(2);
    return true;
}

bool parseOptions(const QStringList &args, ScheduleOptions &options, QString *error)
{
    QCommandLineParser parser;
    const QCommandLineOption at(QStringLiteral("at"), {}, QStringLiteral("HH:MM"));
    const QCommandLineOption duration(QStringLiteral("duration"), {}, QStringLiteral("H:MM"));
    const QCommandLineOption every(QStringLiteral("every"), {}, QStringLiteral("H:MM"));
    const QCommandLineOption out(QStringLiteral("out"), {}, QStringLiteral("FILE"));
    const QCommandLineOption cycles(QStringLiteral("cycles"), {}, QStringLiteral("N"));
    const QCommandLineOption recorder = recorderOption();
    const QCommandLineOption name = recorderNameOption();
    const QCommandLineOption sensor = sensorOption();
    const QCommandLineOption sensorFor = sensorForOption();
    parser.addOptions({at, duration, every, out, cycles, recorder, name, sensor, sensorFor});
    parser.addOptions(mqttOptions());

    if (!parser.parse(QStringList{QStringLiteral("schedule")} + args)) {
        *error = QStringLiteral("schedule: %1").arg(parser.errorText());
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("schedule: unexpected argument '%1'").arg(parser.positionalArguments().first());
        return false;
    }
    for (const QCommandLineOption *o : {&at, &duration, &every, &out}) {
        if (!parser.isSet(*o)) {
            *error = QStringLiteral("schedule: --%1 %2 is required").arg(o->names().first(), o->valueName());
            return false;
        }
    }
    ScheduleBoxes &b = options.boxes;
    if (!splitTime(QStringLiteral("at"), parser.value(at), b.oreInizio, b.minInizio, error)
        || !splitTime(QStringLiteral("duration"), parser.value(duration), b.oreDurata, b.minDurata, error)
        || !splitTime(QStringLiteral("every"), parser.value(every), b.oreIntervallo, b.minIntervallo, error))
        return false;

    options.out = parser.value(out);
    // Each cycle's name puts the date and number in place of ".txt".
    if (!options.out.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)) {
        *error = QStringLiteral("schedule: --out must name a .txt file, not '%1'").arg(options.out);
        return false;
    }
    const QFileInfo folder(QFileInfo(options.out).absolutePath());
    if (!folder.isDir()) {
        *error = QStringLiteral("schedule: the folder %1 does not exist").arg(QDir::toNativeSeparators(folder.filePath()));
        return false;
    }
    if (parser.isSet(cycles)) {
        bool ok = false;
        options.cycles = parser.value(cycles).toInt(&ok);
        if (!ok || options.cycles <= 0) {
            *error = QStringLiteral("schedule: --cycles needs a whole number above 0, not '%1'").arg(parser.value(cycles));
            return false;
        }
    }
    if (!readMqttOptions(parser, QStringLiteral("schedule"), options.mqtt, error))
        return false;
    if (!readRecorderList(parser, recorder, name, QStringLiteral("schedule"), options.recorders, error))
        return false;
    if (!readSensorList(parser, sensor, sensorFor, QStringLiteral("schedule"), options.recorders, options.sensors, error))
        return false;
    if (options.recorders.size() > 1 && options.mqtt.enabled) {
        *error = QStringLiteral("schedule: --mqtt publishes one recorder; give one --recorder with it");
        return false;
    }
    return true;
}

// For the test suite only: ZELVANE_TEST_TIME_SCALE=N makes the tool's clock
// run N times faster than the wall clock, and ZELVANE_TEST_START (a local date
// and time, yyyy-MM-ddTHH:mm:ss) sets where that clock starts, so that a run
// of several minutes of cycles takes seconds and names known files.
std::unique_ptr<Clock> makeClock()
{
    const double scale = qEnvironmentVariable("ZELVANE_TEST_TIME_SCALE").toDouble();
    if (scale <= 1)
        return std::make_unique<SystemClock>();
    QDateTime start = QDateTime::fromString(qEnvironmentVariable("ZELVANE_TEST_START"), Qt::ISODate);
    if (!start.isValid())
        start = QDateTime::currentDateTime();
    return std::make_unique<ScaledClock>(scale, start);
}

// Prints a line at each cycle's start and end, and calls `cycleDone` when
// one has ended. Cycle numbers skip names that are taken, so the cycles are
// counted here.
void reportCycles(RecordingRun &run, const std::function<void()> &cycleDone)
{
    Scheduler &scheduler = *run.scheduler;
    QObject::connect(&scheduler, &Scheduler::cycleStarted, [](int cycle, const QString &path) {
        printLine(QStringLiteral("start\t%1\t%2").arg(cycle).arg(QDir::toNativeSeparators(path)));
    });
    QObject::connect(&scheduler, &Scheduler::cycleEnded, [&run, cycleDone](int cycle, const QString &path) {
        printLine(QStringLiteral("end\t%1\t%2").arg(cycle).arg(QDir::toNativeSeparators(path)));
        ++run.cyclesDone;
        cycleDone();
    });
}

// What ends a recorder's schedule before its cycles are done. A file that
// cannot be made or written (a full disk) would fail the same way in every
// later cycle, and so would a device that fails for good: the running cycle
// ends as Stop ends it, keeping its whole records, and that recorder's
// schedule with it; the other recorders go on. `app` is the receiver, so a
// device's report from its port thread is handled on the main thread.
void stopOnFailures(QCoreApplication &app, RecordingRun &run, const std::function<void()> &stop)
{
    QObject::connect(&run.session->control(), &RecordingControl::writeFailed, &app, stop);
    QObject::connect(run.scheduler.get(), &Scheduler::cycleFailed, &app, stop);
    QObject::connect(run.device, &ChosenRecorder::failed, &app, [&run, stop](const QString &message) {
        run.prompts.message(message);
        stop();
    });
}

} // namespace

int runSchedule(const QStringList &args, int &argc, char **argv)
{
    ScheduleOptions options;
    QString error;
    if (!parseOptions(args, options, &error)) {
        printError(error);
        return kExitUsage;
    }
    const ScheduleCheck check = checkSchedule(options.boxes);
    if (!check.ok()) {
        printError(check.message);
        return kExitUsage;
    }

    if (!loadMqttSettings(options.mqtt, QStringLiteral("schedule"), &error)) {
        printError(error);
        return kExitFailure;
    }

    QCoreApplication app(argc, argv);
    // A device's silence is judged on the real clock, whatever the cycles'.
    SystemClock deviceClock;
    const std::unique_ptr<Clock> clock = makeClock();

    // Each recorder's cycles go to files of its own name; the request only
    // carries that name, the scheduler makes each cycle's.
    RecordingRuns runs = planRuns(options.recorders, QStringLiteral("schedule"), options.out, RecordingRequest{});
    makeSessions(runs, *clock, deviceClock, std::nullopt);
    SensorRuns sensors = makeSensors(options.sensors, runs, QStringLiteral("schedule"), deviceClock);
    for (auto &run : runs) {
        RecorderSession &s = *run->session;
        run->scheduler = std::make_unique<Scheduler>(s.sessionActivity(), s.limit(), *clock, run->prompts, s.session(), s.control());
    }

    const auto allIdle = [&runs] {
        return std::none_of(runs.begin(), runs.end(), [](const auto &r) { return r->scheduler->isActive(); });
    };
    // As the scheduler's Stop: the running cycles' files are finished and
    // closed before the tool ends.
    const std::function<void()> endRun = [&] {
        for (auto &run : runs)
            run->scheduler->stopClicked();
        app.quit();
    };
    for (auto &run : runs) {
        RecordingRun *r = run.get();
        reportCycles(*r, [&, r] {
            if (options.cycles > 0 && r->cyclesDone >= options.cycles)
                r->scheduler->stopClicked();
            if (allIdle())
                app.quit();
        });
    }
    if (!onStopSignal(&app, endRun)) {
        printError(QStringLiteral("schedule: cannot catch the stop signals"));
        return kExitFailure;
    }

    RecordingRun &first = *runs.front();
    CliPublisher publisher;
    if (!publisher.start(options.mqtt, QStringLiteral("schedule"),
                         first.recorder.choice.isSerial() ? first.recorder.choice.port : QString(), *clock,
                         first.session->session(), &error)) {
        printError(error);
        return kExitFailure;
    }
    if (fleet::FleetPublisher *p = publisher.publisher()) {
        QObject::connect(first.device, &ChosenRecorder::failed, p, &fleet::FleetPublisher::portLost);
        QObject::connect(first.scheduler.get(), &Scheduler::cycleStarted, p,
                         [p](int, const QString &path) { p->setRecordingFile(path); });
    }

    if (!startDevicesAndSensors(runs, sensors, &error)) {
        printError(error);
        return kExitFailure;
    }
    // A device that is unplugged or falls silent is tried again every
    // second while the cycles go on. One that fails for good (it never
    // spoke after its port opened) ends its running cycle as Stop does,
    // keeping its whole records, and its schedule with it: the cycles after
    // it could only fail the same way.
    watchDevices(runs, DeviceFailure::LeftToCaller);
    for (auto &run : runs) {
        RecordingRun *r = run.get();
        stopOnFailures(app, *r, [&, r] {
            r->scheduler->stopClicked();
            if (allIdle())
                app.quit();
        });
    }
    for (auto &run : runs) {
        if (!run->scheduler->prepareStart(options.boxes) || !run->scheduler->start(run->request->path)) {
            for (auto &other : runs) {
                other->scheduler->stopClicked();
                other->device->StopDevice();
            }
            return kExitUsage;
        }
    }
    if (!allIdle())
        app.exec();
    for (auto &run : runs)
        run->device->StopDevice();
    for (auto &sensor : sensors)
        sensor->binding->stop();
    // The message of a failed write is delivered from the event loop.
    QCoreApplication::sendPostedEvents();
    reportSensorLosses(sensors);
    QStringList failed;
    for (auto &run : runs) {
        reportSkippedLines(*run->device, run->label);
        const bool lost = reportLosses(*run->device, run->label, run->losses);
        // A message during the run means part of it was lost (a file that
        // could not be written or made, a device that went away for a
        // while): the caller must know.
        if (run->prompts.failures() > 0 || lost)
            failed << run->recorder.name;
    }
    if (runs.size() > 1 && !failed.isEmpty())
        printError(QStringLiteral("schedule: the recordings of %1 are not whole").arg(failed.join(QStringLiteral(", "))));
    return failed.isEmpty() ? 0 : kExitFailure;
}

} // namespace zelvane::cli
