/*
 * Turns a broker URL typed by a user into an MqttAddress, and an MqttAddress back into text for
 * messages. parse() peels the text from the outside in: the scheme, a trailing slash, the user
 * before the last '@', then a bracketed or plain host and an optional port. It stops with a
 * one-line reason at the first part that does not fit, and error must then point to a string.
 */
#include "fleet/MqttAddress.h"

#include <QCoreApplication>

namespace zelvane::fleet {

QString MqttAddress::display() const
{
    const QString shownHost = host.contains(u':') ? QStringLiteral("[%1]").arg(host) : host;
    return QStringLiteral("%1://%2%3:%4")
        .arg(tls ? QStringLiteral("mqtts") : QStringLiteral("mqtt"),
             user.isEmpty() ? QString() : user + u'@', shownHost)
        .arg(port);
}

std::optional<MqttAddress> MqttAddress::parse(const QString &text, QString *error)
{
    const auto fail = [&](const QString &why) {
        *error = why;
        return std::nullopt;
    };
    MqttAddress a;
    QString rest = text.trimmed();
    // The scheme matches in any case and fixes the default port: 8883 for mqtts, and otherwise the
    // struct's own 1883.
    if (rest.startsWith(QLatin1String("mqtts://"), Qt::CaseInsensitive)) {
        a.tls = true;
        a.port = 8883;
        rest = rest.mid(8);
    } else if (rest.startsWith(QLatin1String("mqtt://"), Qt::CaseInsensitive)) {
        rest = rest.mid(7);
    } else {
        return fail(QCoreApplication::translate("zelvane::fleet", "'%1' non è un indirizzo MQTT: scrivere mqtt://host[:porta] o mqtts://host[:porta]").arg(text));
    }
    // A trailing slash is harmless; a path or query is something we would ignore, so refuse it.
    if (rest.endsWith(u'/'))
        rest.chop(1);
    if (rest.contains(u'/') || rest.contains(u'?') || rest.contains(u'#'))
        return fail(QCoreApplication::translate("zelvane::fleet", "'%1': un indirizzo MQTT non ha un percorso (path); i topic si impostano con il prefisso").arg(text));

    if (const qsizetype at = rest.lastIndexOf(u'@'); at >= 0) {
        const QString user = rest.left(at);
        rest = rest.mid(at + 1);
        if (user.contains(u':'))
            return fail(QCoreApplication::translate("zelvane::fleet", "'%1': la password non va nell'indirizzo; metterla nel file delle impostazioni MQTT "
                           "o in ZELVANE_MQTT_PASSWORD")
                            .arg(QString(text).replace(user.mid(user.indexOf(u':')), QStringLiteral(":***"))));
        if (user.isEmpty())
            return fail(QCoreApplication::translate("zelvane::fleet", "'%1': il nome utente prima di '@' è vuoto").arg(text));
        // The user is percent-decoded, so ann%40lab becomes ann@lab.
        a.user = QString::fromUtf8(QByteArray::fromPercentEncoding(user.toUtf8()));
    }

    QString portText;
    // Brackets let the host hold colons: [::1]:1883 gives host ::1 and port 1883. Anything after
    // ']' other than ':port' is refused, and an empty pair of brackets fails the empty-host check
    // below.
    if (rest.startsWith(u'[')) {
        const qsizetype close = rest.indexOf(u']');
        if (close < 0)
            return fail(QCoreApplication::translate("zelvane::fleet", "'%1': all'indirizzo IPv6 tra parentesi manca la ']'").arg(text));
        a.host = rest.mid(1, close - 1);
        const QString after = rest.mid(close + 1);
        if (!after.isEmpty()) {
            if (!after.startsWith(u':'))
                return fail(QCoreApplication::translate("zelvane::fleet", "'%1': dopo l'host vengono ':' e la porta").arg(text));
            portText = after.mid(1);
            if (portText.isEmpty())
                return fail(QCoreApplication::translate("zelvane::fleet", "'%1': manca la porta dopo ':'").arg(text));
        }
    } else {
        const qsizetype colon = rest.indexOf(u':');
        if (colon >= 0) {
            // A second colon without brackets can only be an unbracketed IPv6 address, so it is
            // refused with a hint rather than split at the wrong place.
            if (rest.indexOf(u':', colon + 1) >= 0)
                return fail(QCoreApplication::translate("zelvane::fleet", "'%1': scrivere un indirizzo IPv6 tra parentesi quadre, come mqtt://[::1]:1883").arg(text));
            a.host = rest.left(colon);
            portText = rest.mid(colon + 1);
            if (portText.isEmpty())
                return fail(QCoreApplication::translate("zelvane::fleet", "'%1': manca la porta dopo ':'").arg(text));
        } else {
            a.host = rest;
        }
    }
    if (a.host.isEmpty())
        return fail(QCoreApplication::translate("zelvane::fleet", "'%1': manca l'host").arg(text));
    for (const QChar c : a.host) {
        if (c.isSpace() || c == u'@' || c == u'[' || c == u']')
            return fail(QCoreApplication::translate("zelvane::fleet", "'%1': '%2' non è un nome di host").arg(text, a.host));
    }
    if (!portText.isEmpty()) {
        bool ok = false;
        const int port = portText.toInt(&ok);
        // The first-character test rejects text that toInt would still accept with a leading sign,
        // so +80 is refused; 0 and 65536 fail the range.
        if (!ok || port < 1 || port > 65535 || !portText.at(0).isDigit())
            return fail(QCoreApplication::translate("zelvane::fleet", "'%1': la porta deve essere un numero da 1 a 65535, non '%2'").arg(text, portText));
        a.port = port;
    }
    return a;
}

} // namespace zelvane::fleet
