#pragma once

#include "platform/UpdateSource.h"

#include <QNetworkAccessManager>
#include <QPointer>

class QNetworkReply;

namespace zelvane {

// The update source over HTTP: Qt's network access with its own cookie jar,
// and the desktop's browser for the download page.
class NetworkUpdateSource : public UpdateSource
{
public:
    NetworkUpdateSource();
    ~NetworkUpdateSource() override;

    void loadPage(const QUrl &page, std::function<void(bool)> done) override;
    void cancelLoad() override;
    std::optional<QByteArray> takeCookieText(const QUrl &page) override;
    void openInBrowser(const QUrl &page) override;

private:
    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
};

} // namespace zelvane
