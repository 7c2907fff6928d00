#pragma once

#include "web/WebOutlet.h"
#include "web/WebSettings.h"

#include <QDialog>
#include <QList>
#include <QPointer>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace zelvane {

namespace web {
class WebServer;
}

// "Accesso dal browser": whether the browser view runs, for this computer
// only or for the local network (address and port), the data folder whose
// recordings it lists, and the access token. A token is shown once, as a
// link to copy and a QR code, when it is made (the first switch to the
// network, or "Nuovo token", which revokes the old one). OK writes the
// settings file (readable by its owner alone) and hands them out through
// saved(); a bad address keeps the window open with the reason.
class BrowserAccessWindow : public QDialog
{
    Q_OBJECT

public:
    BrowserAccessWindow(const web::WebSettings &current, const QString &path, const QString &state,
                        QWidget *parent = nullptr);

    std::optional<web::WebSettings> settings();
    void accept() override;
    // The link with the token, while one made here is shown; else empty.
    QString shownLink() const { return m_link; }

Q_SIGNALS:
    void saved(const zelvane::web::WebSettings &settings);

private:
    void makeToken();
    void showLink();

    QString m_path;
    web::WebSettings m_current;
    QString m_link;
    QCheckBox *chkAttivo = nullptr;
    QRadioButton *optLocale = nullptr;
    QRadioButton *optRete = nullptr;
    QLineEdit *txtIndirizzo = nullptr;
    QSpinBox *spinPorta = nullptr;
    QLineEdit *txtCartella = nullptr;
    QPushButton *cmdNuovoToken = nullptr;
    QPushButton *cmdCopia = nullptr;
    QLineEdit *txtCollegamento = nullptr;
    QLabel *lblCodice = nullptr;
    QLabel *lblEsito = nullptr;
};

// The main window's browser view: "Accesso dal browser..." in the tools
// menu, and the server with its outlet following the sessions, as the
// settings file says. Off unless the user turned it on.
class BrowserOutlet : public QObject
{
    Q_OBJECT

public:
    BrowserOutlet(QMainWindow &window, QMenu *tools, QList<web::WebOutlet::Source> sources,
                  QString settingsPath = web::WebSettings::defaultPath());
    ~BrowserOutlet() override;

    web::WebServer *server() const { return m_server.get(); }
    web::WebRecorder *recorder(int index) const { return m_outlet ? m_outlet->recorder(index) : nullptr; }
    // "In ascolto su …", or why it is not.
    QString stateText() const { return m_stateText; }

public Q_SLOTS:
    BrowserAccessWindow *openSettings();
    // Starts, restarts or stops the server as `settings` say.
    void apply(const zelvane::web::WebSettings &settings);

Q_SIGNALS:
    // The outlet was made anew: wire its recorders again.
    void outletChanged();

private:
    QMainWindow &m_window;
    QList<web::WebOutlet::Source> m_sources;
    QString m_path;
    web::WebSettings m_settings;
    std::unique_ptr<web::WebServer> m_server;
    std::unique_ptr<web::WebOutlet> m_outlet;
    QString m_stateText;
};

// The address a viewer types: the listening one, or for every address this
// machine's first one on the network.
QString browserLink(const web::WebSettings &settings, int port, bool withToken);

} // namespace zelvane

namespace zelvane {

class LiveSession;
class Recorder;
class RecordingControl;

// The window's browser view, following its one session: the recording being
// written, a failed write and a recorder that stops responding.
BrowserOutlet *addBrowserOutlet(QMainWindow &window, QMenu *tools, LiveSession &session, Recorder &recorder,
                                RecordingControl &recording);

} // namespace zelvane
