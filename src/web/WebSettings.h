#pragma once

#include <QString>

#include <string>

namespace zelvane::web {

// The settings file's name in the program's folder. It holds the access
// token, so it is written readable by its owner alone.
inline const QString kWebSettingsFileName = QStringLiteral("Zelvane_web.ini");
// Names another settings file (a service's own, say); read by both programs.
inline constexpr const char *kWebSettingsVariable = "ZELVANE_WEB_SETTINGS";

// The browser view's settings, as the window's dialog keeps them.
struct WebSettings
{
    bool enabled = false;        // off until the user turns it on
    bool network = false;        // false: this computer only (127.0.0.1)
    QString address;             // the local network's address to listen on; empty: every one
    int port = 8180;
    QString dataFolder;          // whose recordings are listed; empty: the program's folder
    std::string token;           // made on the first switch to the network; never logged

    // The address the server binds.
    QString listenAddress() const;

    // ZELVANE_WEB_SETTINGS, or the program folder's Zelvane_web.ini.
    static QString defaultPath();
    // A missing file gives the defaults. A token in a file that others can
    // read is not trusted: it is dropped, so a new one is made and shown.
    static bool read(const QString &path, WebSettings &settings, QString *error);
    // Whole, synced, 0600, through a temporary file renamed into place.
    bool write(const QString &path, QString *error) const;
};

} // namespace zelvane::web
