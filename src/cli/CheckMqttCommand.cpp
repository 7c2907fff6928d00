/*
 * Implements check-mqtt. It parses one broker address and two options, then reads the fleet
 * settings from their default path for the password and CA file. It publishes one check event to a
 * test topic through MqttLink::probe and reports the outcome. --mqtt-ca replaces the settings' CA
 * file for this run.
 */
#include "cli/Commands.h"
#include "cli/Console.h"

#include "fleet/FleetSettings.h"
#include "fleet/MqttAddress.h"
#include "fleet/MqttLink.h"
#include "fleet/FleetMessages.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QJsonObject>
#include <QSysInfo>

namespace zelvane::cli {

namespace {
// Passed to probe as its timeout in milliseconds: ten seconds.
constexpr int kCheckTimeoutMs = 10000;
} // namespace

int runCheckMqtt(const QStringList &args)
{
    QCommandLineParser parser;
    const QCommandLineOption ca(QStringLiteral("mqtt-ca"), {}, QStringLiteral("FILE"));
    const QCommandLineOption topic(QStringLiteral("topic"), {}, QStringLiteral("TOPIC"));
    parser.addOptions({ca, topic});
    // QCommandLineParser takes the first element as the program name, so the command name is put
    // in front of the arguments.
    if (!parser.parse(QStringList{QStringLiteral("check-mqtt")} + args)) {
        printError(QStringLiteral("check-mqtt: %1").arg(parser.errorText()));
        return kExitUsage;
    }
    if (parser.positionalArguments().size() != 1) {
        printError(QStringLiteral("check-mqtt: give one address, mqtt[s]://[user@]host[:port]"));
        return kExitUsage;
    }
    QString error;
    // A malformed address is a usage error (kExitUsage), unlike a broker that cannot be reached,
    // which gives kExitFailure.
    const std::optional<fleet::MqttAddress> address = fleet::MqttAddress::parse(parser.positionalArguments().first(), &error);
    if (!address) {
        printError(QStringLiteral("check-mqtt: %1").arg(error));
        return kExitUsage;
    }
    fleet::FleetSettings settings;
    // Settings that cannot be read stop the check; the password comes only from them, never from
    // the command line.
    if (!fleet::FleetSettings::read(fleet::FleetSettings::defaultPath(), settings, &error)) {
        printError(QStringLiteral("check-mqtt: %1").arg(error));
        return kExitFailure;
    }
    if (parser.isSet(ca))
        settings.caFile = parser.value(ca);
    const QString testTopic = parser.isSet(topic)
                                  ? parser.value(topic)
                                  : QStringLiteral("zelvane/%1/check").arg(fleet::topicLevel(QSysInfo::machineHostName()));
    const QByteArray payload = fleet::eventPayload(QStringLiteral("check"), QDateTime::currentDateTimeUtc());
    printLine(QStringLiteral("address: %1").arg(address->display()));
    printLine(QStringLiteral("tls: %1").arg(address->tls ? QStringLiteral("yes") : QStringLiteral("no")));
    printLine(QStringLiteral("user: %1").arg(address->user));
    // Only whether a password is set is printed, never the password itself.
    printLine(QStringLiteral("password: %1").arg(settings.password.isEmpty() ? QStringLiteral("none")
                                                                             : QStringLiteral("set")));
    const QString failure = fleet::MqttLink::probe(settings, *address, testTopic, payload, kCheckTimeoutMs);
    // probe returns an empty string on success; any text is the reason it failed.
    if (!failure.isEmpty()) {
        printError(QStringLiteral("check-mqtt: %1").arg(failure));
        return kExitFailure;
    }
    printLine(QStringLiteral("published: %1").arg(testTopic));
    return 0;
}

} // namespace zelvane::cli
