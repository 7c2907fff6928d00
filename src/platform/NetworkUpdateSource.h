#pragma once

#include "platform/UpdateSource.h"

#include <QNetworkAccessManager>
#include <QPointer>

class QNetworkReply;

namespace zelvane {

// The update source over HTTP: Qt's network access with its own cookie jar.
// The download page opens through `openUrl`, the desktop's browser in the
// program (which needs Qt Gui, so it is handed in, and tells whether a
// browser was started); without it nothing opens.
class NetworkUpdateSource : public UpdateSource
{
public:
    explicit NetworkUpdateSource(std::function<bool(const QUrl &)> openUrl = {});
    ~NetworkUpdateSource() override;

    void loadPage(const QUrl &page, std::function<void(bool)> done) override;
    void cancelLoad() override;
    std::optional<QByteArray> takeCookieText(const QUrl &page) override;
    bool openInBrowser(const QUrl &page) override;

private:
    std::function<bool(const QUrl &)> m_openUrl;
    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
};

} // namespace zelvane
