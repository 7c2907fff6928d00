/*
 * Fetches the update page over HTTP with one reply in flight at a time, and hands the page's
 * cookies and the browser opener on to the caller. Each new loadPage first aborts the previous
 * load, and cancelLoad does the same on request and at destruction. A cancelled reply never calls
 * its `done`, so a caller hears once for each load that was not cancelled. takeCookieText reads
 * the same manager's jar, so it sees the cookies that earlier loads left there.
 */
#include "platform/NetworkUpdateSource.h"

#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace zelvane {

NetworkUpdateSource::NetworkUpdateSource(std::function<bool(const QUrl &)> openUrl)
    : m_openUrl(std::move(openUrl))
{
}

NetworkUpdateSource::~NetworkUpdateSource()
{
    cancelLoad();
}

void NetworkUpdateSource::loadPage(const QUrl &page, std::function<void(bool)> done)
{
    cancelLoad();
    QNetworkRequest request(page);
    // The version must come from the server, never from a cache on the way.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setRawHeader("Cache-Control", "no-cache");
    QNetworkReply *reply = m_network.get(request);
    m_reply = reply;
    // The reply is the connection's context object, so the handler goes when the reply does;
    // m_reply is cleared only if no later load has replaced it.
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, done = std::move(done)] {
        const bool cancelled = reply->error() == QNetworkReply::OperationCanceledError;
        const bool ok = reply->error() == QNetworkReply::NoError;
        if (m_reply == reply)
            m_reply = nullptr;
        reply->deleteLater();
        if (!cancelled)
            done(ok);
    });
}

void NetworkUpdateSource::cancelLoad()
{
    // m_reply is emptied before abort, so that nothing takes the aborted reply for the current
    // load while abort emits finished.
    if (QNetworkReply *reply = m_reply) {
        m_reply = nullptr;
        reply->abort();
    }
}

std::optional<QByteArray> NetworkUpdateSource::takeCookieText(const QUrl &page)
{
    QNetworkCookieJar *jar = m_network.cookieJar();
    const QList<QNetworkCookie> cookies = jar->cookiesForUrl(page);
    if (cookies.isEmpty())
        return std::nullopt;
    QByteArrayList pieces;
    for (const QNetworkCookie &cookie : cookies) {
        // A cookie set without "=" has only a name, one without a name only a value.
        if (cookie.value().isEmpty())
            pieces << cookie.name();
        else if (cookie.name().isEmpty())
            pieces << cookie.value();
        else
            pieces << cookie.name() + '=' + cookie.value();
        // Each cookie is removed from the jar as it is read, so a second call for the same page
        // gives nullopt until a later load sets new ones.
        jar->deleteCookie(cookie);
    }
    return pieces.join("; ");
}

bool NetworkUpdateSource::openInBrowser(const QUrl &page)
{
    return m_openUrl && m_openUrl(page);
}

} // namespace zelvane
