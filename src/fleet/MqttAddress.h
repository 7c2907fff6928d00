#pragma once

#include <QString>

#include <optional>

namespace zelvane::fleet {

// Where the broker is: mqtt://[user@]host[:port] or mqtts://… for TLS. The
// password is never part of it: it lives in the settings file (or the
// environment), so it shows neither in `ps` nor in a shell's history.
struct MqttAddress
{
    bool tls = false;
    QString user;
    QString host;
    int port = 1883;

    // The address as typed back to a user: without any password, and with the
    // port spelled out so a log says exactly what was dialled.
    QString display() const;

    // Nothing, with a one-line reason in `error`, for text that is not such a URL.
    static std::optional<MqttAddress> parse(const QString &text, QString *error);
};

} // namespace zelvane::fleet
