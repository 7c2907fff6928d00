/*
 * Lets the user set up and run the browser view. BrowserAccessWindow edits a copy of the web
 * settings, rebuilds the link and QR code whenever the scope, address or port changes, and on OK
 * writes the settings and emits saved. BrowserOutlet owns the web server and its outlet; that
 * signal reaches apply, which tears both down and rebuilds them from the new settings.
 * addBrowserOutlet wires one session's recording state into the outlet's first recorder, and wires
 * it again each time outletChanged reports that the outlet was rebuilt.
 */
#include "app/BrowserAccessWindow.h"
#include "app/SettingsDialog.h"

#include "platform/AppPaths.h"
#include "platform/MachineNames.h"
#include "web/RequestGuard.h"
#include "web/WebServer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QHostInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QNetworkInterface>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <qrencode.h>

namespace zelvane {

namespace {

// Encodes the text as a QR symbol with libqrencode (version 0 lets the library pick the size;
// level M; 8-bit mode; case-sensitive). Each dark module becomes a 4 by 4 black square inside a
// white border 4 modules wide. For example, a 25-module symbol gives an image of (25 + 8) * 4 =
// 132 pixels square. Returns a null image when encoding fails.
QImage qrImage(const QString &text)
{
    QRcode *code = QRcode_encodeString(text.toUtf8().constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (!code)
        return {};
    const int n = code->width, border = 4, scale = 4;
    QImage image((n + 2 * border) * scale, (n + 2 * border) * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (code->data[y * n + x] & 1)
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        image.setPixel((x + border) * scale + dx, (y + border) * scale + dy, qRgb(0, 0, 0));
    // The symbol is allocated by the library and has to be released with its own free call before
    // returning.
    QRcode_free(code);
    return image;
}

} // namespace

QString browserLink(const web::WebSettings &settings, int port, bool withToken)
{
    QString host = settings.listenAddress();
    if (host == QLatin1String("0.0.0.0")) {
        host = QHostInfo::localHostName();
        for (const QHostAddress &a : QNetworkInterface::allAddresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) {
                host = a.toString();
                break;
            }
    }
    if (host.contains(u':'))
        host = u'[' + host + u']';
    QString link = QStringLiteral("http://%1:%2/").arg(host).arg(port);
    if (withToken && settings.network && !settings.token.empty())
        link += QStringLiteral("?token=") + QString::fromStdString(settings.token);
    return link;
}

// The state text passed in becomes the initial message in lblEsito. m_current keeps the token and
// the other fields the form does not show.
BrowserAccessWindow::BrowserAccessWindow(const web::WebSettings &current, const QString &path, const QString &state,
                                         QWidget *parent)
    : QDialog(parent), m_path(path), m_current(current)
{
    setWindowTitle(tr("Accesso dal browser"));
    setObjectName(QStringLiteral("BrowserAccessWindow"));
    auto *form = new QFormLayout;
    chkAttivo = new QCheckBox(tr("Mostra le piante e le registrazioni in un browser"), this);
    chkAttivo->setObjectName(QStringLiteral("chkAttivo"));
    chkAttivo->setChecked(current.enabled);
    form->addRow(chkAttivo);
    optLocale = new QRadioButton(tr("Solo questo computer"), this);
    optLocale->setObjectName(QStringLiteral("optLocale"));
    optRete = new QRadioButton(tr("La rete locale (con il token)"), this);
    optRete->setObjectName(QStringLiteral("optRete"));
    (current.network ? optRete : optLocale)->setChecked(true);
    form->addRow(optLocale);
    form->addRow(optRete);
    txtIndirizzo = new QLineEdit(current.address, this);
    txtIndirizzo->setObjectName(QStringLiteral("txtIndirizzo"));
    txtIndirizzo->setPlaceholderText(tr("tutti gli indirizzi"));
    form->addRow(tr("Indirizzo"), txtIndirizzo);
    spinPorta = new QSpinBox(this);
    spinPorta->setObjectName(QStringLiteral("spinPorta"));
    // Ports below 1024 are excluded, and QSpinBox clamps a stored port that lies outside this
    // range.
    spinPorta->setRange(1024, 65535);
    spinPorta->setValue(current.port);
    form->addRow(tr("Porta"), spinPorta);
    txtCartella = new QLineEdit(current.dataFolder, this);
    txtCartella->setObjectName(QStringLiteral("txtCartella"));
    // The placeholder shows the program folder because apply serves that folder when this field is
    // left empty.
    txtCartella->setPlaceholderText(programFolder());
    form->addRow(tr("Cartella delle registrazioni"), txtCartella);

    cmdNuovoToken = new QPushButton(tr("Nuovo token"), this);
    cmdNuovoToken->setObjectName(QStringLiteral("cmdNuovoToken"));
    cmdCopia = new QPushButton(tr("Copia"), this);
    cmdCopia->setObjectName(QStringLiteral("cmdCopia"));
    txtCollegamento = new QLineEdit(this);
    txtCollegamento->setObjectName(QStringLiteral("txtCollegamento"));
    txtCollegamento->setReadOnly(true);
    auto *linkRow = new QHBoxLayout;
    linkRow->addWidget(txtCollegamento, 1);
    linkRow->addWidget(cmdCopia);
    linkRow->addWidget(cmdNuovoToken);
    form->addRow(tr("Collegamento"), linkRow);
    lblCodice = new QLabel(this);
    lblCodice->setObjectName(QStringLiteral("lblCodice"));
    form->addRow(lblCodice);
    lblEsito = new QLabel(state, this);
    lblEsito->setObjectName(QStringLiteral("lblEsito"));
    lblEsito->setWordWrap(true);
    form->addRow(lblEsito);

    auto *buttons = okCancelButtons(this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(cmdNuovoToken, &QPushButton::clicked, this, &BrowserAccessWindow::makeToken);
    connect(cmdCopia, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(txtCollegamento->text()); });
    // The first switch to the network makes the token the link needs.
    connect(optRete, &QRadioButton::toggled, this, [this](bool on) {
        if (on && m_current.token.empty())
            makeToken();
        showLink();
    });
    connect(spinPorta, &QSpinBox::valueChanged, this, &BrowserAccessWindow::showLink);
    connect(txtIndirizzo, &QLineEdit::textChanged, this, &BrowserAccessWindow::showLink);
    // This first call fills the link field and enables or disables the address and token controls
    // for the stored scope before the window is shown.
    showLink();
}

// Overwrites the token in m_current; the old one is gone from this window, and the new one is kept
// only if OK is pressed. The link is built with network scope forced so that the token is
// included. A non-empty m_link is what tells showLink to go on showing the token link and its QR
// code.
void BrowserAccessWindow::makeToken()
{
    m_current.token = web::newToken();
    web::WebSettings s = m_current;
    s.network = true;
    s.address = txtIndirizzo->text().trimmed();
    s.port = spinPorta->value();
    m_link = browserLink(s, s.port, true);
    showLink();
}

void BrowserAccessWindow::showLink()
{
    web::WebSettings s = m_current;
    s.network = optRete->isChecked();
    s.address = txtIndirizzo->text().trimmed();
    s.port = spinPorta->value();
    txtIndirizzo->setEnabled(s.network);
    cmdNuovoToken->setEnabled(s.network);
    // After a token has been made here, every change of address or port rebuilds the token link
    // and its code. Switching back to local scope falls through to the plain link, without the
    // token.
    if (!m_link.isEmpty() && s.network) {
        m_link = browserLink(s, s.port, true);
        txtCollegamento->setText(m_link);
        lblCodice->setPixmap(QPixmap::fromImage(qrImage(m_link)));
        return;
    }
    // A token made earlier is not shown again: "Nuovo token" makes one to show.
    txtCollegamento->setText(browserLink(s, s.port, false));
    // Removes any QR pixmap left from an earlier token link before the label may show text
    // instead.
    lblCodice->clear();
    if (s.network && !s.token.empty())
        lblCodice->setText(tr("Il token è già stato mostrato; \"Nuovo token\" ne crea uno nuovo e revoca il vecchio."));
}

// Gathers the widgets onto a copy of m_current. An empty address is allowed, but in network scope
// an address that QHostAddress cannot parse returns nullopt and puts the reason in lblEsito. When
// the scope is the network and there is no token yet, one is made, so saved network settings
// always carry a token.
std::optional<web::WebSettings> BrowserAccessWindow::settings()
{
    web::WebSettings s = m_current;
    s.enabled = chkAttivo->isChecked();
    s.network = optRete->isChecked();
    s.address = txtIndirizzo->text().trimmed();
    s.port = spinPorta->value();
    s.dataFolder = txtCartella->text().trimmed();
    if (s.network && !s.address.isEmpty() && QHostAddress(s.address).isNull()) {
        lblEsito->setText(tr("%1 non è un indirizzo IP").arg(s.address));
        return std::nullopt;
    }
    if (s.network && s.token.empty())
        s.token = web::newToken();
    return s;
}

// The window stays open when the settings are invalid or writeOrSay fails. saved is emitted before
// the dialog closes, so apply has restarted the server by the time the window goes; when it was
// opened by openSettings, closing also deletes it.
void BrowserAccessWindow::accept()
{
    const auto s = settings();
    if (!s || !writeOrSay(*s, m_path, lblEsito))
        return;
    Q_EMIT saved(*s);
    QDialog::accept();
}

// Parented to the main window, so it is deleted with it. The menu entry is added only when a tools
// menu is given. If the settings file cannot be read, the server stays off, m_settings keeps its
// defaults and the read error becomes the state text.
BrowserOutlet::BrowserOutlet(QMainWindow &window, QMenu *tools, QList<web::WebOutlet::Source> sources,
                             QString settingsPath)
    : QObject(&window), m_window(window), m_sources(std::move(sources)), m_path(std::move(settingsPath))
{
    if (tools) {
        QAction *entry = tools->addAction(tr("Accesso dal browser..."));
        entry->setObjectName(QStringLiteral("iBrowser"));
        connect(entry, &QAction::triggered, this, &BrowserOutlet::openSettings);
    }
    web::WebSettings settings;
    QString error;
    if (!web::WebSettings::read(m_path, settings, &error)) {
        m_stateText = error;
        return;
    }
    apply(settings);
}

// The outlet was built on a reference to the server, so it is destroyed before the server is
// stopped.
BrowserOutlet::~BrowserOutlet()
{
    m_outlet.reset();
    if (m_server)
        m_server->stop();
}

// The window is heap-allocated and deletes itself on close. Its saved signal feeds apply, and the
// pointer is returned so callers can reach the open window.
BrowserAccessWindow *BrowserOutlet::openSettings()
{
    auto *window = new BrowserAccessWindow(m_settings, m_path, m_stateText, &m_window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    connect(window, &BrowserAccessWindow::saved, this, &BrowserOutlet::apply);
    window->open();
    return window;
}

// Always tears down the old outlet first and then the old server, even when the new settings are
// unchanged; after that, a server starts only when enabled. If start fails, m_server stays null
// and the error becomes the state text. outletChanged is emitted in every case, including when the
// view is turned off.
void BrowserOutlet::apply(const web::WebSettings &settings)
{
    m_settings = settings;
    m_outlet.reset();
    if (m_server)
        m_server->stop();
    m_server.reset();
    m_stateText = tr("Spento");
    if (settings.enabled) {
        web::WebServer::Config config;
        config.address = settings.listenAddress();
        config.port = settings.port;
        config.dataFolder = settings.dataFolder.isEmpty() ? programFolder() : settings.dataFolder;
        // In local scope, neither a token nor the machine's host names go into the config.
        if (settings.network) {
            config.token = settings.token;
            config.hostNames = machineNames();
        }
        auto server = std::make_unique<web::WebServer>(config);
        QString error;
        if (server->start(&error)) {
            m_server = std::move(server);
            m_outlet = std::make_unique<web::WebOutlet>(*m_server, m_sources);
            // The link uses the port the running server reports rather than the port in the
            // settings.
            m_stateText = tr("In ascolto su %1").arg(browserLink(settings, m_server->port(), false));
        } else {
            m_stateText = tr("Il browser non può collegarsi: %1").arg(error);
        }
    }
    Q_EMIT outletChanged();
}

} // namespace zelvane

#include "engine/live/LiveSession.h"
#include "engine/live/RecordingControl.h"
#include "fleet/FleetPublisher.h"
#include "platform/ChosenRecorder.h"

namespace zelvane {

// The topic name comes from the serial port only when the recorder is a ChosenRecorder whose
// choice is serial; otherwise an empty string is passed. The outlet is given this one source, the
// session.
BrowserOutlet *addBrowserOutlet(QMainWindow &window, QMenu *tools, LiveSession &session, Recorder &recorder,
                                RecordingControl &recording)
{
    auto *chosen = dynamic_cast<ChosenRecorder *>(&recorder);
    const QString name =
        fleet::recorderTopicName(chosen && chosen->choice().isSerial() ? chosen->choice().port : QString());
    auto *outlet = new BrowserOutlet(window, tools, {{name, &session}});
    // context lives as long as the outlet, so the outletChanged connection ends when the outlet is
    // deleted.
    auto *context = new QObject(outlet);
    const auto wire = [=, &recording, &session] {
        // The connections of the outlet made before go with their context.
        delete outlet->findChild<QObject *>(QStringLiteral("browserWiring"));
        auto *wiring = new QObject(outlet);
        wiring->setObjectName(QStringLiteral("browserWiring"));
        // With the server off, there is no recorder 0; the wiring object is left empty and nothing
        // is forwarded.
        web::WebRecorder *feed = outlet->recorder(0);
        if (!feed)
            return;
        // The signals below report only later changes, so a recording already being written is
        // passed on here.
        if (session.isRunning() && recording.isRecording())
            feed->setRecordingFile(recording.current().path());
        QObject::connect(&recording, &RecordingControl::recIndicatorChanged, wiring, [feed, &recording](bool on) {
            feed->setRecordingFile(on ? recording.current().path() : QString());
        });
        QObject::connect(&recording, &RecordingControl::writeFailed, wiring,
                         [feed](const QString &message) { feed->recordingFailed(message); });
        if (chosen)
            QObject::connect(chosen, &ChosenRecorder::respondingChanged, wiring,
                             [feed](bool responding, const QString &why) { feed->setResponding(responding, why); });
    };
    QObject::connect(outlet, &BrowserOutlet::outletChanged, context, wire);
    // The constructor already ran apply before this connection existed, so the first wiring has to
    // be done directly.
    wire();
    return outlet;
}

} // namespace zelvane
