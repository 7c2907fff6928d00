#pragma once

#include "fleet/MqttAddress.h"

#include <QString>

namespace zelvane::fleet {

// The settings file's name in the program's folder. It may hold the broker's
// password, so it is written readable by its owner alone, and a password in
// a file that others can read is refused rather than used.
inline const QString kMqttSettingsFileName = QStringLiteral("Zelvane_mqtt.ini");
// Names another settings file (a service's own, say); read by both programs.
inline constexpr const char *kMqttSettingsVariable = "ZELVANE_MQTT_SETTINGS";
// The password, for a machine where it is handed in by a service manager.
inline constexpr const char *kMqttPasswordVariable = "ZELVANE_MQTT_PASSWORD";

// Everything the publisher needs to know, complete before it starts.
struct FleetSettings
{
    bool enabled = false;             // the window's switch; --mqtt turns it on for a run
    QString url;                      // mqtt[s]://[user@]host[:port]
    QString caFile;                   // empty: the system's CA store
    QString prefix;                   // empty: zelvane/<machine>/<recorder>/
    int protocol = 5;                 // 5 or 4 (MQTT 3.1.1)
    int keepaliveSeconds = 30;        // the broker tells the last will after 1.5 × this of silence
    int queueLimit = 43200;           // messages held on disk while the broker is away (12 h of summaries)
    QString queueFolder;              // empty: mqtt-queue/ in the program's folder
    bool discovery = true;            // Home Assistant discovery messages
    QString discoveryPrefix = QStringLiteral("homeassistant");
    int retryMinMs = 1000;            // back-off between tries, doubling up to retryMaxMs
    int retryMaxMs = 60000;
    QString password;                 // never printed, never logged

    // The file these are read from and written to: ZELVANE_MQTT_SETTINGS or
    // the program folder's Zelvane_mqtt.ini.
    static QString defaultPath();
    // Reads `path`; a missing file gives the defaults. The password comes from
    // ZELVANE_MQTT_PASSWORD when set, else from the file, which must then not
    // be readable by group or others. False with a one-line reason otherwise.
    static bool read(const QString &path, FleetSettings &settings, QString *error);
    // Writes `path` whole, readable and writable by its owner alone, replacing
    // it only once the new text is on the disk. False with the reason.
    bool write(const QString &path, QString *error) const;
};

// Writes `bytes` to `path` whole and synced, readable and writable by its
// owner alone, through a temporary file renamed into place.
bool writePrivateFile(const QString &path, const QByteArray &bytes, QString *error);

// The topic prefix for a recorder: the one set, else zelvane/<machine>/<recorder>/,
// always ending with '/'. Characters MQTT reserves in topics are replaced.
QString topicPrefix(const FleetSettings &settings, const QString &machine, const QString &recorder);
// A name made safe for one level of a topic: '/', '+', '#', blanks and controls become '_'.
QString topicLevel(const QString &name);

} // namespace zelvane::fleet
