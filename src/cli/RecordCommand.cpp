#include "cli/CliPrompts.h"
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/MqttOption.h"
#include "cli/RecorderOption.h"
#include "cli/RecorderRuns.h"
#include "cli/StopSignals.h"

#include "engine/live/LiveSession.h"
#include "engine/live/RecorderFailure.h"
#include "engine/live/RecorderSession.h"
#include "engine/live/RecordingControl.h"
#include "core/RecordingNames.h"
#include "core/RecordingFile.h"
#include "platform/Clock.h"
#include "platform/ChosenRecorder.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>

namespace zelvane::cli {

namespace {

constexpr double kLongestSessionSeconds = 1e12;

struct RecordOptions
{
    double seconds = 0;
    QString out;
    bool wav = false;
    bool replace = false;
    QString comment;
    QList<NamedRecorder> recorders;
    QList<SensorPlan> sensors;
    double rate = 100;
    MqttChoice mqtt;
};

bool parseOptions(const QStringList &args, RecordOptions &options, QString *error)
{
    QCommandLineParser parser;
    const QCommandLineOption seconds(QStringLiteral("seconds"), {}, QStringLiteral("S"));
    const QCommandLineOption out(QStringLiteral("out"), {}, QStringLiteral("FILE"));
    const QCommandLineOption wav(QStringLiteral("wav"));
    const QCommandLineOption replace(QStringLiteral("replace"));
    const QCommandLineOption comment(QStringLiteral("comment"), {}, QStringLiteral("TEXT"));
    const QCommandLineOption recorder = recorderOption();
    const QCommandLineOption name = recorderNameOption();
    const QCommandLineOption sensor = sensorOption();
    const QCommandLineOption sensorFor = sensorForOption();
    const QCommandLineOption rate(QStringLiteral("rate"), {}, QStringLiteral("R"));
    parser.addOptions({seconds, out, wav, replace, comment, recorder, name, sensor, sensorFor, rate});
    parser.addOptions(mqttOptions());

    if (!parser.parse(QStringList{QStringLiteral("record")} + args)) {
        *error = QStringLiteral("record: %1").arg(parser.errorText());
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("record: unexpected argument '%1'").arg(parser.positionalArguments().first());
        return false;
    }
    if (!parser.isSet(seconds)) {
        *error = QStringLiteral("record: --seconds S is required");
        return false;
    }
    bool ok = false;
    options.seconds = parser.value(seconds).toDouble(&ok);
    if (!ok || !std::isfinite(options.seconds) || options.seconds <= 0) {
        *error = QStringLiteral("record: --seconds needs a positive number of seconds, not '%1'")
                     .arg(parser.value(seconds));
        return false;
    }
    if (!parser.isSet(out) || parser.value(out).isEmpty()) {
        *error = QStringLiteral("record: --out FILE is required");
        return false;
    }
    options.out = parser.value(out);
    // The recording start puts the date in place of the last four characters.
    if (!options.out.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)) {
        *error = QStringLiteral("record: --out must name a .txt file, not '%1'").arg(options.out);
        return false;
    }
    if (parser.isSet(rate)) {
        options.rate = parser.value(rate).toDouble(&ok);
        if (!ok || !isRecorderRate(options.rate)) {
            *error = QStringLiteral("record: --rate needs readings per second from %1 to %2, not '%3'")
                         .arg(fileNumber(kLowestRate), fileNumber(kHighestRate))
                         .arg(parser.value(rate));
            return false;
        }
    }
    options.wav = parser.isSet(wav);
    options.replace = parser.isSet(replace);
    options.comment = parser.value(comment);
    if (!readMqttOptions(parser, QStringLiteral("record"), options.mqtt, error))
        return false;
    if (!readRecorderList(parser, recorder, name, QStringLiteral("record"), options.recorders, error))
        return false;
    if (!readSensorList(parser, sensor, sensorFor, QStringLiteral("record"), options.recorders, options.sensors, error))
        return false;
    if (options.recorders.size() > 1 && options.mqtt.enabled) {
        *error = QStringLiteral("record: --mqtt publishes one recorder; give one --recorder with it");
        return false;
    }
    return true;
}

} // namespace

int runRecord(const QStringList &args, int &argc, char **argv)
{
    RecordOptions options;
    QString error;
    if (!parseOptions(args, options, &error)) {
        printError(error);
        return kExitUsage;
    }

    // The requests the window's dialogs would make, from the options. A save
    // dialog hands back a full path; so do we, so the printed name does not
    // depend on where the script ran. Each named recorder records under its
    // own name.
    RecordingRequest request;
    request.comment = options.comment;
    request.wavPair = options.wav;
    request.replace = options.replace;
    RecordingRuns runs = planRuns(options.recorders, QStringLiteral("record"), options.out, request);
    if (!refuseExisting(runs, QStringLiteral("record"), options.replace, QStringLiteral("--replace"), &error)) {
        printError(error);
        return kExitFailure;
    }

    if (!loadMqttSettings(options.mqtt, QStringLiteral("record"), &error)) {
        printError(error);
        return kExitFailure;
    }

    QCoreApplication app(argc, argv);

    ScaledClock clock(testClockSpeed(), QDateTime::currentDateTime());
    // A device's silence is judged on the real clock, whatever the session's.
    SystemClock deviceClock;
    makeSessions(runs, clock, deviceClock, options.rate);
    SensorRuns sensors = makeSensors(options.sensors, runs, QStringLiteral("record"), deviceClock);

    // The run ends when every recorder's session has.
    const auto endWhenAllEnded = [&app, &runs] {
        if (std::none_of(runs.begin(), runs.end(), [](const auto &r) { return r->session->session().isRunning(); }))
            app.quit();
    };
    for (auto &run : runs) {
        LiveSession &session = run->session->session();
        // Nobody is there to read a message and carry on: a failed write ends
        // that recorder's recording; the others go on.
        QObject::connect(&run->session->control(), &RecordingControl::writeFailed, &session, &LiveSession::stopAction);
        QObject::connect(&session, &LiveSession::sessionEnded, &app, endWhenAllEnded, Qt::QueuedConnection);
        const QString label = run->label;
        QObject::connect(&session, &LiveSession::lineRateDiffers, [label](double measured, double set) {
            printError(QStringLiteral("%1: warning: the device sends %2 lines a second, not the %3 of --rate; the "
                                      "recording states %3")
                           .arg(label)
                           .arg(measured, 0, 'f', 1)
                           .arg(set));
        });
        QObject::connect(&session, &LiveSession::sequenceJumps,
                         [label](long long jumps, long long missed, const QList<std::int32_t> &records) {
                             QStringList where;
                             for (std::int32_t record : records)
                                 where << QString::number(record);
                             printError(QStringLiteral("%1: warning: the device's sequence numbers jumped %2 "
                                                       "times, %3 readings missing; records %4")
                                            .arg(label)
                                            .arg(jumps)
                                            .arg(missed)
                                            .arg(where.join(u',')));
                         });
    }
    const auto stopAll = [&runs] {
        for (auto &run : runs)
            run->session->stop();
    };
    // Ctrl-C or a SIGTERM ends every recording as Stop does: its files are
    // finished and its path printed.
    if (!onStopSignal(&app, stopAll)) {
        printError(QStringLiteral("record: cannot catch the stop signals"));
        return kExitFailure;
    }
    // SIGUSR1 pauses every recording and the next one goes on, as Pause.
    bool paused = false;
    const auto togglePause = [&runs, &paused] {
        paused = !paused;
        for (auto &run : runs)
            run->session->setPaused(paused);
    };
    if (!onPauseSignal(&app, togglePause)) {
        printError(QStringLiteral("record: cannot catch the pause signal"));
        return kExitFailure;
    }

    // Started before the recorder, so a publisher that cannot start holds up
    // nothing. It follows the one recorder there is.
    CliPublisher publisher;
    RecordingRun &first = *runs.front();
    if (!publisher.start(options.mqtt, QStringLiteral("record"),
                         first.recorder.choice.isSerial() ? first.recorder.choice.port : QString(), clock,
                         first.session->session(), &error)) {
        printError(error);
        return kExitFailure;
    }
    if (publisher.publisher())
        QObject::connect(first.device, &ChosenRecorder::failed, publisher.publisher(),
                         &fleet::FleetPublisher::portLost);

    // A device that does not speak leaves no file behind.
    if (!startDevicesAndSensors(runs, sensors, &error)) {
        printError(error);
        return kExitFailure;
    }
    watchDevices(runs);

    const double readings = std::min(options.seconds, kLongestSessionSeconds) * options.rate;
    const bool anyStarted = startSessions(runs, QStringLiteral("recording"));
    for (auto &run : runs) {
        if (!run->started)
            continue;
        RecorderSession &recorder = *run->session;
        if (publisher.publisher() && run.get() == &first)
            publisher.publisher()->setRecordingFile(recorder.filePath());
        // Any number of seconds may be asked for; 30 000 years is as good as forever.
        LiveSession *session = &recorder.session();
        recorder.limit().arm(std::llround(readings), [session] { session->stopAction(); });
    }
    if (anyStarted)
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
        if (run->started)
            printLine(QDir::toNativeSeparators(run->session->filePath()));
        const bool lost = reportLosses(*run->device, run->label, run->losses);
        // A warning during the session means part of it was lost (a failed
        // write, a WAV pair that could not be created, a device that went
        // away for a while): the caller must know.
        if (!run->started || run->prompts.failures() > 0 || lost)
            failed << run->recorder.name;
    }
    if (runs.size() > 1 && !failed.isEmpty())
        printError(QStringLiteral("record: the recordings of %1 are not whole").arg(failed.join(QStringLiteral(", "))));
    return failed.isEmpty() ? 0 : kExitFailure;
}

} // namespace zelvane::cli
