/*
 * Loads and saves the web view's settings as a small INI file. read() resets the settings to their
 * defaults first, treats a missing file as all defaults, and takes the token only from a file that
 * group and others cannot read. write() builds the text by hand, with every value in double
 * quotes, and stores it through fleet::writePrivateFile.
 */
#include "web/WebSettings.h"

#include "fleet/FleetSettings.h"
#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace zelvane::web {

QString WebSettings::listenAddress() const
{
    if (!network)
        return QStringLiteral("127.0.0.1");
    return address.isEmpty() ? QStringLiteral("0.0.0.0") : address;
}

QString WebSettings::defaultPath()
{
    // The environment variable, when set and non-empty, overrides the file next to the program.
    const QString named = qEnvironmentVariable(kWebSettingsVariable);
    return named.isEmpty() ? programFile(kWebSettingsFileName) : named;
}

bool WebSettings::read(const QString &path, WebSettings &s, QString *error)
{
    // Reset first, so a failed or partial read leaves defaults rather than the caller's old
    // values. error must not be null when the path exists but fails.
    s = WebSettings{};
    const QFileInfo info(path);
    if (!info.exists())
        return true;
    if (!info.isFile()) {
        *error = QCoreApplication::translate("zelvane::web", "%1 non è un file").arg(path);
        return false;
    }
    const QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError) {
        *error = QCoreApplication::translate("zelvane::web", "%1 non si può leggere").arg(path);
        return false;
    }
    // Only the exact text "true" enables the server. Any other value, or none, leaves it off.
    s.enabled = file.value(QStringLiteral("enabled")).toString() == QLatin1String("true");
    s.network = file.value(QStringLiteral("scope")).toString() == QLatin1String("network");
    s.address = file.value(QStringLiteral("address")).toString();
    s.dataFolder = file.value(QStringLiteral("data_folder")).toString();
    bool ok = false;
    const int port = file.value(QStringLiteral("port")).toString().toInt(&ok);
    // A port outside 1 through 65535, or one that fails to parse, leaves the default in place.
    if (ok && port > 0 && port < 65536)
        s.port = port;
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // A token in a file that group or others can read is ignored, and the server then asks for no
    // token.
    if ((QFile::permissions(path) & others) == 0)
        s.token = file.value(QStringLiteral("token")).toString().toStdString();
    return true;
}

bool WebSettings::write(const QString &path, QString *error) const
{
    QString text = QStringLiteral("[General]\n");
    const auto line = [&](const char *key, const QString &value) {
        text += QLatin1String(key) + QStringLiteral("=\"") + value + QStringLiteral("\"\n");
    };
    line("enabled", enabled ? QStringLiteral("true") : QStringLiteral("false"));
    line("scope", network ? QStringLiteral("network") : QStringLiteral("local"));
    // Addresses and the token hold no quote or backslash: the token is
    // base64url and an address is checked before it is kept.
    line("address", address);
    line("port", QString::number(port));
    QString folder = dataFolder;
    // Backslashes are doubled before quotes are escaped, so the added escapes are not doubled
    // again. For example, C:\a"b is written as C:\\a\"b.
    line("data_folder", folder.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\"")));
    // An empty token is left out of the file, so reading it back also gives an empty token.
    if (!token.empty())
        line("token", QString::fromStdString(token));
    return fleet::writePrivateFile(path, text.toUtf8(), error);
}

} // namespace zelvane::web
