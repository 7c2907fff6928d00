#include "engine/update/UpdateAddress.h"

#include <QtGlobal>

namespace zelvane {

namespace {

QUrl onHost(const QUrl &host, const QString &path)
{
    QUrl url = host;
    QString base = url.path();
    while (base.endsWith(u'/'))
        base.chop(1);
    url.setPath(base + path);
    return url;
}

} // namespace

QUrl parseUpdateHost(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Only web addresses: the download page goes to the browser, and a file
    // or other scheme there could open or run something on this machine.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || url.host().isEmpty() || url.hasQuery() || url.hasFragment())
        return {};
    return url;
}

QUrl updateHost()
{
    const QUrl fromEnvironment = parseUpdateHost(qEnvironmentVariable("ZELVANE_UPDATE_URL"));
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return parseUpdateHost(QStringLiteral(ZELVANE_UPDATE_URL_DEFAULT));
}

QUrl versionPageUrl(const QUrl &host)
{
    return onHost(host, QStringLiteral("/zelvane/index.htm"));
}

QUrl downloadPageUrl(const QUrl &host)
{
    return onHost(host, QStringLiteral("/zelvane/"));
}

} // namespace zelvane
