/*
 * Turns the --mqtt options into an MqttChoice, lays them over the settings file, and runs a
 * FleetPublisher for a recording run. Callers go readMqttOptions, then loadMqttSettings, then
 * CliPublisher::start, and each step returns true doing nothing when --mqtt was not given.
 * CliPublisher owns the publisher only after a fully successful start, and its destructor gives
 * queued messages kDrainMs to leave.
 */
#include "cli/MqttOption.h"

#include "cli/Console.h"

#include "Version.h"

#include <QSysInfo>

namespace zelvane::cli {

namespace {
const QString kMqtt = QStringLiteral("mqtt");
const QString kMqttCa = QStringLiteral("mqtt-ca");
const QString kMqttPrefix = QStringLiteral("mqtt-prefix");
// What is still queued gets this long to reach the broker when a run ends; the rest waits on the disk.
constexpr int kDrainMs = 3000;
} // namespace

QList<QCommandLineOption> mqttOptions()
{
    // Each option takes a value and has no description text.
    return {QCommandLineOption(kMqtt, {}, QStringLiteral("URL")),
            QCommandLineOption(kMqttCa, {}, QStringLiteral("FILE")),
            QCommandLineOption(kMqttPrefix, {}, QStringLiteral("PREFIX"))};
}

bool readMqttOptions(const QCommandLineParser &parser, const QString &command, MqttChoice &choice, QString *error)
{
    // Without --mqtt its companion options are a usage error rather than silently ignored.
    if (!parser.isSet(kMqtt)) {
        if (parser.isSet(kMqttCa) || parser.isSet(kMqttPrefix)) {
            *error = QStringLiteral("%1: --mqtt-ca and --mqtt-prefix need --mqtt URL").arg(command);
            return false;
        }
        return true;
    }
    QString why;
    // The URL is parsed once here; start then uses the parsed address instead of the text.
    const std::optional<fleet::MqttAddress> address = fleet::MqttAddress::parse(parser.value(kMqtt), &why);
    if (!address) {
        *error = QStringLiteral("%1: --mqtt: %2").arg(command, why);
        return false;
    }
    choice.enabled = true;
    choice.address = *address;
    // The raw text is kept so loadMqttSettings can copy it into settings.url.
    choice.url = parser.value(kMqtt);
    choice.caFile = parser.value(kMqttCa);
    choice.prefix = parser.value(kMqttPrefix);
    // A CA file only applies to a TLS address, so it is refused for a plain one.
    if (!choice.caFile.isEmpty() && !address->tls) {
        *error = QStringLiteral("%1: --mqtt-ca needs an mqtts:// address").arg(command);
        return false;
    }
    return true;
}

bool loadMqttSettings(MqttChoice &choice, const QString &command, QString *error)
{
    if (!choice.enabled)
        return true;
    QString why;
    // The file is read from its default path first; the command-line values then override it.
    if (!fleet::FleetSettings::read(fleet::FleetSettings::defaultPath(), choice.settings, &why)) {
        *error = QStringLiteral("%1: %2").arg(command, why);
        return false;
    }
    choice.settings.enabled = true;
    choice.settings.url = choice.url;
    // Empty command-line values leave the file's CA file and prefix in place.
    if (!choice.caFile.isEmpty())
        choice.settings.caFile = choice.caFile;
    if (!choice.prefix.isEmpty())
        choice.settings.prefix = choice.prefix;
    return true;
}

bool CliPublisher::start(const MqttChoice &choice, const QString &command, const QString &serialPort, Clock &clock,
                         LiveSession &session, QString *error)
{
    if (!choice.enabled)
        return true;
    fleet::FleetPublisher::Setup setup;
    setup.settings = choice.settings;
    setup.address = choice.address;
    setup.machine = QSysInfo::machineHostName();
    setup.recorder = fleet::recorderTopicName(serialPort);
    setup.version = QLatin1String(kVersionText);
    auto publisher = std::make_unique<fleet::FleetPublisher>(setup, clock);
    QObject::connect(publisher.get(), &fleet::FleetPublisher::brokerStateChanged,
                     [command, last = QString()](fleet::LinkState state, const QString &message) mutable {
                         QString line;
                         switch (state) {
                         case fleet::LinkState::Connected:
                             line = QStringLiteral("mqtt: connected to %1").arg(message);
                             break;
                         case fleet::LinkState::Waiting:
                             line = QStringLiteral("mqtt: %1; trying again").arg(message);
                             break;
                         default:
                             return;
                         }
                         // The same reason at every retry would drown the log: it is told once.
                         if (line != last)
                             printError(QStringLiteral("%1: %2").arg(command, line));
                         last = line;
                     });
    QString why;
    // On failure the local publisher is destroyed on return and m_publisher stays empty, so the
    // destructor does nothing.
    if (!publisher->start(&why)) {
        *error = QStringLiteral("%1: mqtt: %2").arg(command, why);
        return false;
    }
    // Attached to the session only after the broker link has started.
    publisher->attach(session);
    printError(QStringLiteral("%1: mqtt: publishing to %2 under %3")
                   .arg(command, choice.address.display(), publisher->prefix()));
    // Moved in last so m_publisher is set only when every step succeeded.
    m_publisher = std::move(publisher);
    return true;
}

CliPublisher::~CliPublisher()
{
    // Stops only a publisher that started; a run without MQTT destroys nothing here.
    if (m_publisher)
        m_publisher->stop(kDrainMs);
}

} // namespace zelvane::cli
