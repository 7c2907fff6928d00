#pragma once

#include <QString>
#include <QUrl>

namespace zelvane {

// The update host: the build's setting, or ZELVANE_UPDATE_URL from the
// environment when that holds an http or https address.
QUrl updateHost();
// An http or https address without query or fragment; empty otherwise.
QUrl parseUpdateHost(const QString &text);

// The fixed pages on the host.
QUrl versionPageUrl(const QUrl &host); // <host>/zelvane/index.htm
QUrl downloadPageUrl(const QUrl &host); // <host>/zelvane/

} // namespace zelvane
