/*
 * Runs the serve command: a web server over a data folder, optionally with live recorders and
 * sensors whose sessions the page shows. Options are parsed into ServeOptions, and the planned
 * runs are checked before the application and the server exist. Without a recorder or --out, the
 * server just waits for a stop signal. Otherwise sessions and sensors are built, each run is wired
 * by index to its WebRecorder feed, devices and sessions start, and the event loop runs until
 * every session has ended. The exit code then takes in write failures, runs that never started,
 * prompt failures and reported losses.
 */
#include "cli/CliPrompts.h"
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/RecorderOption.h"
#include "cli/RecorderRuns.h"
#include "cli/StopSignals.h"

#include "engine/live/LiveSession.h"
#include "engine/live/RecordingControl.h"
#include "engine/live/TimeScale.h"
#include "platform/AppPaths.h"
#include "platform/MachineNames.h"
#include "platform/ChosenRecorder.h"
#include "platform/Clock.h"
#include "web/WebOutlet.h"
#include "web/WebServer.h"
#include "web/WebSettings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>

#include <algorithm>
#include <memory>

namespace zelvane::cli {

namespace {

// Defaults hold when an option is absent: loopback on port 8180 and 100 readings per second; an
// empty data folder is filled in later by runServe.
struct ServeOptions
{
    QString address = QStringLiteral("127.0.0.1");
    int port = 8180;
    bool live = false; // a recorder was given
    QList<NamedRecorder> recorders;
    QList<SensorPlan> sensors;
    QString out;
    bool wav = false;
    double rate = 100;
    QString data;
    bool requireToken = false; // also on loopback, for a machine others log in to
};

// Splits at the last colon so IPv6 works: '[::1]:8180' gives host '[::1]', which is stripped to
// '::1', and port 8180. A text with no colon, or with the colon first, is refused. The host must
// be an address that QHostAddress accepts, which does not look up names. o is changed only on
// success.
bool parseListen(const QString &text, ServeOptions &o)
{
    const int colon = text.lastIndexOf(u':');
    if (colon <= 0)
        return false;
    QString host = text.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    const int port = text.mid(colon + 1).toInt(&ok);
    if (!ok || port < 0 || port > 65535 || QHostAddress(host).isNull())
        return false;
    o.address = host;
    o.port = port;
    return true;
}

bool parseOptions(const QStringList &args, ServeOptions &o, QString *error)
{
    QCommandLineParser parser;
    const QCommandLineOption listen(QStringLiteral("listen"), {}, QStringLiteral("ADDR:PORT"));
    const QCommandLineOption recorder = recorderOption();
    const QCommandLineOption name = recorderNameOption();
    const QCommandLineOption sensor = sensorOption();
    const QCommandLineOption sensorFor = sensorForOption();
    const QCommandLineOption out(QStringLiteral("out"), {}, QStringLiteral("BASE"));
    const QCommandLineOption wav(QStringLiteral("wav"));
    const QCommandLineOption rate(QStringLiteral("rate"), {}, QStringLiteral("R"));
    const QCommandLineOption data(QStringLiteral("data"), {}, QStringLiteral("DIR"));
    const QCommandLineOption requireToken(QStringLiteral("require-token"));
    parser.addOptions({listen, recorder, name, sensor, sensorFor, out, wav, rate, data, requireToken});
    // QCommandLineParser takes the first element as the program name, so 'serve' is put in front
    // of the arguments.
    if (!parser.parse(QStringList{QStringLiteral("serve")} + args)) {
        *error = QStringLiteral("serve: %1").arg(parser.errorText());
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("serve: unexpected argument '%1'").arg(parser.positionalArguments().first());
        return false;
    }
    if (parser.isSet(listen) && !parseListen(parser.value(listen), o)) {
        *error = QStringLiteral("serve: --listen needs ADDRESS:PORT (127.0.0.1:8180, [::1]:8180), not '%1'")
                     .arg(parser.value(listen));
        return false;
    }
    // --out alone also counts as live.
    o.live = parser.isSet(recorder) || parser.isSet(out);
    if (!readRecorderList(parser, recorder, name, QStringLiteral("serve"), o.recorders, error))
        return false;
    // Sensors are read after the recorders, since they are checked against o.recorders.
    if (!readSensorList(parser, sensor, sensorFor, QStringLiteral("serve"), o.recorders, o.sensors, error))
        return false;
    if (parser.isSet(out)) {
        o.out = parser.value(out);
        if (!o.out.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)) {
            *error = QStringLiteral("serve: --out must name a .txt file, not '%1'").arg(o.out);
            return false;
        }
    }
    o.wav = parser.isSet(wav);
    o.requireToken = parser.isSet(requireToken);
    if (parser.isSet(rate)) {
        bool ok = false;
        o.rate = parser.value(rate).toDouble(&ok);
        if (!ok || !isRecorderRate(o.rate)) {
            *error = QStringLiteral("serve: --rate needs readings per second from %1 to %2, not '%3'")
                         .arg(fileNumber(kLowestRate), fileNumber(kHighestRate))
                         .arg(parser.value(rate));
            return false;
        }
    }
    // The data folder is --data, else the folder of --out, else empty, which runServe replaces
    // with programFolder().
    o.data = parser.isSet(data) ? parser.value(data)
             : !o.out.isEmpty()  ? QFileInfo(o.out).absolutePath()
                                 : QString();
    return true;
}

bool isLoopback(const QString &address)
{
    return QHostAddress(address).isLoopback();
}

} // namespace

int runServe(const QStringList &args, int &argc, char **argv)
{
    ServeOptions options;
    QString error;
    if (!parseOptions(args, options, &error)) {
        printError(error);
        return kExitUsage;
    }

    RecordingRequest request;
    request.wavPair = options.wav;
    request.replace = false;
    RecordingRuns runs = planRuns(options.recorders, QStringLiteral("serve"), options.out, request);
    // Before the server starts: a page must never show a run that cannot be.
    if (options.live && !refuseExisting(runs, QStringLiteral("serve"), false, {}, &error)) {
        printError(error);
        return kExitFailure;
    }

    // The application is created only after the option and run checks, so those failures return
    // before any Qt event machinery exists.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Zelvane"));
    QCoreApplication::setOrganizationName(QStringLiteral("Zelvane"));
    if (options.data.isEmpty())
        options.data = programFolder();
    if (!QFileInfo(options.data).isDir()) {
        printError(QStringLiteral("serve: %1 is not a folder").arg(options.data));
        return kExitFailure;
    }

    web::WebServer::Config config;
    config.address = options.address;
    config.port = options.port;
    config.dataFolder = QFileInfo(options.data).absoluteFilePath();
    if (!isLoopback(options.address) || options.requireToken) {
        // On the network every request needs the token; it is kept in the
        // settings file (0600) and never printed, since output here often
        // goes to a log.
        web::WebSettings settings;
        const QString path = web::WebSettings::defaultPath();
        if (!web::WebSettings::read(path, settings, &error)) {
            printError(QStringLiteral("serve: %1").arg(error));
            return kExitFailure;
        }
        // A token is made and saved only when the settings hold none, so later starts reuse the
        // same token.
        if (settings.token.empty()) {
            settings.token = web::newToken();
            if (!settings.write(path, &error)) {
                printError(QStringLiteral("serve: %1").arg(error));
                return kExitFailure;
            }
        }
        config.token = settings.token;
        config.hostNames = machineNames();
        printLine(QStringLiteral("token_file: ") + QDir::toNativeSeparators(path));
    }
    web::WebServer server(config);
    if (!server.start(&error)) {
        printError(QStringLiteral("serve: %1").arg(error));
        return kExitFailure;
    }
    const QString host = options.address.contains(u':') ? u'[' + options.address + u']' : options.address;
    printLine(QStringLiteral("url: http://%1:%2/").arg(host).arg(server.port()));
    printLine(QStringLiteral("data: ") + QDir::toNativeSeparators(config.dataFolder));

    // Without recorders, a stop signal only quits the loop, and the server is stopped after exec
    // returns.
    if (!options.live) {
        if (!onStopSignal(&app, [] { QCoreApplication::quit(); })) {
            printError(QStringLiteral("serve: cannot catch the stop signals"));
            return kExitFailure;
        }
        app.exec();
        server.stop();
        return 0;
    }

    ScaledClock clock(testClockSpeed(), QDateTime::currentDateTime());
    // A device's silence is judged on the real clock, whatever the session's.
    SystemClock deviceClock;
    makeSessions(runs, clock, deviceClock, options.rate);
    SensorRuns sensors = makeSensors(options.sensors, runs, QStringLiteral("serve"), deviceClock);

    // The page names each recorder by its name; the one recorder of a run
    // without names by its port, or as the simulated one.
    QList<web::WebOutlet::Source> sources;
    for (const auto &run : runs) {
        const RecorderChoice &choice = run->recorder.choice;
        const QString shown = !run->recorder.name.isEmpty() ? run->recorder.name
                              : choice.isSerial()            ? QFileInfo(choice.port).fileName()
                                                             : QStringLiteral("simulato");
        sources.append({shown, &run->session->session()});
    }
    web::WebOutlet outlet(server, sources);
    bool failed = false;
    // Quits only when no session is still running, so the loop ends with whichever session ends
    // last.
    const auto endWhenAllEnded = [&runs] {
        if (std::none_of(runs.begin(), runs.end(), [](const auto &r) { return r->session->session().isRunning(); }))
            QCoreApplication::quit();
    };
    for (std::size_t i = 0; i < runs.size(); ++i) {
        RecordingRun &run = *runs[i];
        // Feeds are taken by index in the same order the sources were appended, so run i drives
        // outlet.recorder(i).
        web::WebRecorder *feed = outlet.recorder(int(i));
        // The live view goes on after a failed write, as in the window; the
        // page shows the recording stopped and the run ends non-zero.
        const QString label = run.label;
        QObject::connect(&run.session->control(), &RecordingControl::writeFailed, feed,
                         [&failed, feed, label](const QString &message) {
                             failed = true;
                             printError(QStringLiteral("%1: %2").arg(label, message));
                             feed->recordingFailed(message);
                         });
        QObject::connect(run.device, &ChosenRecorder::respondingChanged, feed, &web::WebRecorder::setResponding);
        // Queued, so the check runs from the event loop after the ending session has returned from
        // emitting.
        QObject::connect(&run.session->session(), &LiveSession::sessionEnded, &app, endWhenAllEnded,
                         Qt::QueuedConnection);
    }
    // A first stop signal stops every running session and leaves endWhenAllEnded to quit; a signal
    // when none is running quits at once.
    if (!onStopSignal(&app, [&runs] {
            if (std::any_of(runs.begin(), runs.end(), [](const auto &r) { return r->session->session().isRunning(); }))
                for (auto &run : runs)
                    run->session->stop();
            else
                QCoreApplication::quit();
        })) {
        printError(QStringLiteral("serve: cannot catch the stop signals"));
        return kExitFailure;
    }
    // Stop signals are caught before devices start, so a stop during start-up is not lost.
    if (!startDevicesAndSensors(runs, sensors, &error)) {
        printError(error);
        return kExitFailure;
    }
    watchDevices(runs);

    if (!startSessions(runs, QStringLiteral("session")))
        return kExitFailure;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const RecordingRun &run = *runs[i];
        // Only runs that started and carry a recording request get their file shown on the page
        // and printed.
        if (run.started && run.request) {
            outlet.recorder(int(i))->setRecordingFile(run.session->filePath());
            printLine(QStringLiteral("recording: ") + QDir::toNativeSeparators(run.session->filePath()));
        }
    }
    app.exec();
    // Devices and sensors stop before the posted events are delivered, so signals they queue while
    // stopping reach their feeds before the reports and the flush.
    for (auto &run : runs)
        run->device->StopDevice();
    for (auto &sensor : sensors)
        sensor->binding->stop();
    QCoreApplication::sendPostedEvents();
    reportSensorLosses(sensors);
    // Feeds are flushed while the server is still running.
    for (int i = 0; i < outlet.count(); ++i)
        outlet.recorder(i)->flush();
    server.stop();
    // Any write failure, run that never started, prompt failure or reported loss makes the exit
    // non-zero, yet every run is still reported.
    bool whole = !failed;
    for (auto &run : runs) {
        reportSkippedLines(*run->device, run->label);
        const bool lost = reportLosses(*run->device, run->label, run->losses);
        if (!run->started || run->prompts.failures() > 0 || lost)
            whole = false;
    }
    return whole ? 0 : kExitFailure;
}

} // namespace zelvane::cli
