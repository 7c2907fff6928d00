#include "cli/CliPrompts.h"
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/RecorderOption.h"
#include "cli/StopSignals.h"

#include "engine/ChartTrace.h"
#include "engine/LiveSession.h"
#include "engine/MainState.h"
#include "engine/RecorderFailure.h"
#include "engine/RecordingControl.h"
#include "engine/TimeScale.h"
#include "platform/AppPaths.h"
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
#include <QHostInfo>
#include <QNetworkInterface>

#include <memory>

namespace zelvane::cli {

namespace {

struct ServeOptions
{
    QString address = QStringLiteral("127.0.0.1");
    int port = 8180;
    bool live = false; // a recorder was given
    RecorderChoice recorder;
    QString out;
    bool wav = false;
    double rate = 100;
    QString data;
    bool requireToken = false; // also on loopback, for a machine others log in to
};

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
    const QCommandLineOption out(QStringLiteral("out"), {}, QStringLiteral("BASE"));
    const QCommandLineOption wav(QStringLiteral("wav"));
    const QCommandLineOption rate(QStringLiteral("rate"), {}, QStringLiteral("R"));
    const QCommandLineOption data(QStringLiteral("data"), {}, QStringLiteral("DIR"));
    const QCommandLineOption requireToken(QStringLiteral("require-token"));
    parser.addOptions({listen, recorder, out, wav, rate, data, requireToken});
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
    if (parser.values(recorder).size() > 1) {
        *error = QStringLiteral("serve: one --recorder at a time");
        return false;
    }
    o.live = parser.isSet(recorder) || parser.isSet(out);
    if (!readRecorderOption(parser, recorder, QStringLiteral("serve"), o.recorder, error))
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
    o.data = parser.isSet(data) ? parser.value(data)
             : !o.out.isEmpty()  ? QFileInfo(o.out).absolutePath()
                                 : QString();
    return true;
}

bool isLoopback(const QString &address)
{
    return QHostAddress(address).isLoopback();
}

// The names a viewer on the network may reach this machine by.
std::vector<std::string> machineNames()
{
    std::vector<std::string> names;
    const QString host = QHostInfo::localHostName();
    if (!host.isEmpty()) {
        names.push_back(host.toLower().toStdString());
        names.push_back((host + QStringLiteral(".local")).toLower().toStdString());
    }
    for (const QHostAddress &a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol || a.scopeId().isEmpty())
            names.push_back(a.toString().toStdString());
    return names;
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

    if (!options.live) {
        if (!onStopSignal(&app, [] { QCoreApplication::quit(); })) {
            printError(QStringLiteral("serve: cannot catch the stop signals"));
            return kExitFailure;
        }
        app.exec();
        server.stop();
        return 0;
    }

    MainState state;
    applyDefaults(state);
    state.nsampleSec = options.rate;
    SystemClock clock;
    ChosenRecorder device(clock);
    device.choose(options.recorder);
    CliPrompts prompts;
    ChartTrace trace(state);
    RecordingControl control(state, device, clock, prompts);
    LiveSession session(state, device, clock, trace);
    session.setRecordingControl(&control);

    const QString name = options.recorder.isSerial() ? QFileInfo(options.recorder.port).fileName()
                                                     : QStringLiteral("simulato");
    web::WebOutlet outlet(server, {{name, &session}});
    web::WebRecorder *feed = outlet.recorder(0);
    bool failed = false;
    // The live view goes on after a failed write, as in the window; the page
    // shows the recording stopped and the run ends non-zero.
    QObject::connect(&control, &RecordingControl::writeFailed, feed, [&failed, feed](const QString &message) {
        failed = true;
        printError(QStringLiteral("serve: %1").arg(message));
        feed->recordingFailed(message);
    });
    QObject::connect(&device, &ChosenRecorder::respondingChanged, feed, &web::WebRecorder::setResponding);
    QObject::connect(&session, &LiveSession::sessionEnded, &app, &QCoreApplication::quit);
    if (!onStopSignal(&app, [&session] {
            if (session.isRunning())
                session.stopAction();
            else
                QCoreApplication::quit();
        })) {
        printError(QStringLiteral("serve: cannot catch the stop signals"));
        return kExitFailure;
    }
    if (!startRecorder(device, &error)) {
        printError(QStringLiteral("serve: %1").arg(error));
        return kExitFailure;
    }
    endSessionOnRecorderFailure(device, session, prompts);
    int losses = 0;
    warnWhenNotResponding(device, QStringLiteral("serve"), losses);

    std::optional<RecordingRequest> request;
    if (!options.out.isEmpty()) {
        request.emplace();
        request->path = QFileInfo(options.out).absoluteFilePath();
        request->wavPair = options.wav;
        request->replace = false;
    }
    if (!session.start(request)) {
        device.StopDevice();
        if (prompts.failures() == 0)
            printError(QStringLiteral("serve: the session did not start"));
        return kExitFailure;
    }
    if (request) {
        feed->setRecordingFile(state.fileName);
        printLine(QStringLiteral("recording: ") + QDir::toNativeSeparators(state.fileName));
    }
    app.exec();
    device.StopDevice();
    QCoreApplication::sendPostedEvents();
    feed->flush();
    server.stop();
    reportSkippedLines(device, QStringLiteral("serve"));
    const bool lost = reportLosses(device, QStringLiteral("serve"), losses);
    return prompts.failures() == 0 && !failed && !lost ? 0 : kExitFailure;
}

} // namespace zelvane::cli
