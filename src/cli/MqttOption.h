#pragma once

#include "fleet/FleetPublisher.h"
#include "fleet/FleetSettings.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <memory>

namespace zelvane {
class Clock;
class LiveSession;
} // namespace zelvane

namespace zelvane::cli {

// "--mqtt URL [--mqtt-ca FILE] [--mqtt-prefix P]" of record and schedule. The
// password never comes from the command line: it is read from the MQTT
// settings file (mode 0600) or ZELVANE_MQTT_PASSWORD.
QList<QCommandLineOption> mqttOptions();

struct MqttChoice
{
    bool enabled = false;
    QString url;
    QString caFile;
    QString prefix;
    fleet::FleetSettings settings;
    fleet::MqttAddress address;
};

// What the options ask for. False with "<command>: reason" in `error` when
// the command line is wrong.
bool readMqttOptions(const QCommandLineParser &parser, const QString &command, MqttChoice &choice, QString *error);
// The settings file's values under the options'. False with the reason when
// the file cannot be used (unreadable, or a password others may read).
bool loadMqttSettings(MqttChoice &choice, const QString &command, QString *error);

// The publisher of a recording run: follows `session`, tells on stderr each
// time the broker's state changes ("<command>: mqtt: ..."), and stops with a
// short drain when destroyed. Nothing when MQTT was not asked for.
class CliPublisher
{
public:
    bool start(const MqttChoice &choice, const QString &command, const QString &serialPort, Clock &clock,
               LiveSession &session, QString *error);
    fleet::FleetPublisher *publisher() { return m_publisher.get(); }
    ~CliPublisher();

private:
    std::unique_ptr<fleet::FleetPublisher> m_publisher;
};

} // namespace zelvane::cli
