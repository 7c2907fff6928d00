#pragma once

#include <QByteArray>
#include <QUrl>

#include <functional>
#include <optional>

namespace zelvane {

// Where the update check learns the published version: the version page is
// loaded, it leaves a cookie for its own address, and the cookie is read back.
// Everything runs on the caller's thread; nothing here waits.
class UpdateSource
{
public:
    virtual ~UpdateSource() = default;

    // Starts loading `page`. `done` is called once, later, from the event
    // loop: true when the page answered, false when the load failed. A load
    // that never ends never calls it; cancelLoad() ends it without a call.
    virtual void loadPage(const QUrl &page, std::function<void(bool)> done) = 0;
    virtual void cancelLoad() = 0;

    // The cookies held for `page` as "name=value" pieces joined by "; ", and
    // removed from the store so the next check sees the page's value afresh;
    // nullopt when the store holds none.
    virtual std::optional<QByteArray> takeCookieText(const QUrl &page) = 0;

    // Opens `page` in the user's browser; false when no browser could be
    // started for it.
    virtual bool openInBrowser(const QUrl &page) = 0;
};

} // namespace zelvane
