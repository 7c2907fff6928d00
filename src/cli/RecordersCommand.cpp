// "recorders": which serial recorders are attached, who they say they are and
// how fast they send; "--set-id" gives one a new id.
#include "cli/Commands.h"
#include "cli/Console.h"

#include "platform/Clock.h"
#include "platform/SerialRecorder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QTimer>

#include <cmath>

namespace zelvane::cli {

namespace {

// The parsed arguments of the recorders command.
struct RecordersOptions
{
    QStringList ports; // none: every port the system lists
    // Parsing keeps this between 0.1 and 60 seconds.
    double listenSeconds = 2;
    // An empty newId means listing mode; a non-empty one selects setDeviceId.
    QString newId;
};

bool parseOptions(const QStringList &args, RecordersOptions &options, QString *error)
{
    QCommandLineParser parser;
    const QCommandLineOption listen(QStringLiteral("listen"), {}, QStringLiteral("S"));
    const QCommandLineOption setId(QStringLiteral("set-id"), {}, QStringLiteral("ID"));
    parser.addOptions({listen, setId});
    // The command name is prepended because QCommandLineParser takes the first element as the
    // program name.
    if (!parser.parse(QStringList{QStringLiteral("recorders")} + args)) {
        *error = QStringLiteral("recorders: %1").arg(parser.errorText());
        return false;
    }
    for (QString port : parser.positionalArguments()) {
        // "serial:/dev/ttyUSB0" and "/dev/ttyUSB0" name the same port; 7 is the length of
        // "serial:".
        if (port.startsWith(QLatin1String("serial:")))
            port.remove(0, 7);
        options.ports << port;
    }
    if (parser.isSet(listen)) {
        bool ok = false;
        options.listenSeconds = parser.value(listen).toDouble(&ok);
        if (!ok || !std::isfinite(options.listenSeconds) || options.listenSeconds < 0.1 || options.listenSeconds > 60) {
            *error = QStringLiteral("recorders: --listen needs seconds from 0.1 to 60, not '%1'").arg(parser.value(listen));
            return false;
        }
    }
    if (parser.isSet(setId)) {
        options.newId = parser.value(setId);
        // The id is fed to the device's identity-line parser as "I <id>", so exactly the ids that
        // parser accepts pass. For ASCII text the Latin-1 and UTF-8 bytes are equal, so any
        // character outside ASCII is refused.
        if (!SerialRecorder::parseIdentityLine(QByteArray("I ") + options.newId.toLatin1())
            || options.newId.toLatin1() != options.newId.toUtf8()) {
            *error = QStringLiteral("recorders: --set-id needs 1 to 32 printable ASCII characters without blanks");
            return false;
        }
        // With exactly one port, --set-id never falls back to the ports the system lists.
        if (options.ports.size() != 1) {
            *error = QStringLiteral("recorders: --set-id needs exactly one port");
            return false;
        }
    }
    return true;
}

// The ports the system lists, each once, by its /dev/serial/by-id/ link
// where there is one.
QStringList attachedPorts()
{
    QStringList ports;
    QStringList devices; // canonical paths already listed
    const QDir byId(QStringLiteral("/dev/serial/by-id"));
    // The by-id links come first, and their canonical targets are recorded so the same device is
    // not listed again under its system location.
    for (const QFileInfo &link : byId.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        ports << link.absoluteFilePath();
        devices << link.canonicalFilePath();
    }
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        const QString device = QFileInfo(info.systemLocation()).canonicalFilePath();
        // Ports are compared by canonical path, so a symlinked location and its target count as
        // one device.
        if (!devices.contains(device)) {
            ports << info.systemLocation();
            devices << device;
        }
    }
    return ports;
}

void runFor(int ms)
{
    // A local event loop keeps the serial reading running while the call waits; it returns after
    // `ms`.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Probe
{
    bool opened = false;
    bool speaks = false;
    QString identity;
    double linesPerSecond = 0;
    QString reason;
};

Probe probe(const QString &port, double listenSeconds, const Clock &clock)
{
    Probe result;
    SerialRecorder recorder(port, SerialRecorder::kDefaultBaud, clock);
    recorder.StartDevice();
    result.opened = recorder.isOpen();
    if (!result.opened) {
        result.reason = recorder.failure();
        return result;
    }
    // A port that opens but sends no first line within kFirstLineMs has `speaks` false, and its
    // rate is not measured.
    result.speaks = recorder.waitForFirstReading(static_cast<int>(SerialRecorder::kFirstLineMs));
    if (result.speaks) {
        const long long before = recorder.linesRead();
        QElapsedTimer listened;
        listened.start();
        runFor(static_cast<int>(listenSeconds * 1000));
        // The rate is the lines read during the listen window divided by the measured elapsed
        // time. For example, 40 lines in 2003 ms gives about 19.97, printed as 20.0. The max of 1
        // keeps the divisor above zero.
        result.linesPerSecond = double(recorder.linesRead() - before) * 1000.0 / double(std::max<qint64>(1, listened.elapsed()));
    }
    // The identity is taken whether or not the device spoke.
    result.identity = recorder.identity();
    recorder.StopDevice();
    return result;
}

int setDeviceId(const QString &port, const QString &id, const Clock &clock)
{
    SerialRecorder recorder(port, SerialRecorder::kDefaultBaud, clock);
    recorder.StartDevice();
    if (!recorder.isOpen() || !recorder.waitForFirstReading(static_cast<int>(SerialRecorder::kFirstLineMs))) {
        // When the port opened but stayed silent, failure() is empty, so the silence message is
        // printed instead.
        printError(QStringLiteral("recorders: %1").arg(recorder.failure().isEmpty()
                                                           ? SerialRecorder::silenceMessage(port, SerialRecorder::kFirstLineMs)
                                                           : recorder.failure()));
        return kExitFailure;
    }
    recorder.setDeviceId(id);
    const QString wanted = QStringLiteral("id:") + id;
    QElapsedTimer waited;
    waited.start();
    // The device is polled every 50 ms for up to about 2 s until it reports the identity
    // "id:<id>".
    while (recorder.identity() != wanted && waited.elapsed() < 2000)
        runFor(50);
    const QString identity = recorder.identity();
    recorder.StopDevice();
    if (identity != wanted) {
        printError(QStringLiteral("recorders: the device on %1 did not confirm the id %2; it may not keep one").arg(port, id));
        return kExitFailure;
    }
    printLine(QStringLiteral("port: %1").arg(port));
    printLine(QStringLiteral("identity: %1").arg(identity));
    return 0;
}

} // namespace

int runRecorders(const QStringList &args)
{
    RecordersOptions options;
    QString error;
    if (!parseOptions(args, options, &error)) {
        printError(error);
        return kExitUsage;
    }
    const SystemClock clock;
    // Setting an id skips probing altogether.
    if (!options.newId.isEmpty())
        return setDeviceId(options.ports.first(), options.newId, clock);

    const bool given = !options.ports.isEmpty();
    const QStringList ports = given ? options.ports : attachedPorts();
    int failures = 0;
    for (const QString &port : ports) {
        const Probe p = probe(port, options.listenSeconds, clock);
        // A listed port that does not open is skipped without a message; only ports given on the
        // command line count as failures.
        if (!p.opened) {
            // A port the system lists may be busy; one asked for must open.
            if (given) {
                printError(QStringLiteral("recorders: %1").arg(p.reason));
                ++failures;
            }
            continue;
        }
        // Tab-separated fields: port, identity, yes or no, and lines per second with one decimal,
        // or empty when the device is silent.
        printLine(QStringLiteral("%1\t%2\t%3\t%4")
                      .arg(port, p.identity, p.speaks ? QStringLiteral("yes") : QStringLiteral("no"),
                           p.speaks ? QString::number(p.linesPerSecond, 'f', 1) : QString()));
    }
    // Silent ports are not failures; only a requested port that would not open makes the exit
    // status non-zero.
    return failures == 0 ? 0 : kExitFailure;
}

} // namespace zelvane::cli
