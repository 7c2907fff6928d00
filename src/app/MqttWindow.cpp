/*
 * Edits and tests the MQTT publishing settings, and keeps a publisher running from them.
 * MqttWindow fills a form from a FleetSettings, turns it back into settings only when the address
 * parses, writes them on OK and then emits saved. Its Prova button probes the broker on a detached
 * thread and reports back through probeFinished. MqttOutlet owns the FleetPublisher: it reads the
 * settings file at construction and rebuilds the publisher in apply whenever settings are saved,
 * or the chosen recorder changes while no session runs. It also forwards recording, mark and
 * port-loss events, and shows the link state in a label at the menu bar's right corner.
 */
#include "app/MqttWindow.h"
#include "app/SettingsDialog.h"

#include "engine/live/LiveSession.h"
#include "engine/live/ChartTrace.h"
#include "engine/review/MarkCommands.h"
#include "engine/live/RecordingControl.h"
#include "platform/ChosenRecorder.h"

#include "Version.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QSysInfo>
#include <QVBoxLayout>

#include <thread>

namespace zelvane {

// m_alive is a shared flag handed to each probe thread; the destructor sets it false.
MqttWindow::MqttWindow(const fleet::FleetSettings &current, const QString &path, QWidget *parent)
    : QDialog(parent)
    , m_path(path)
    , m_current(current)
    , m_alive(std::make_shared<bool>(true))
{
    setWindowTitle(tr("MQTT"));
    setObjectName(QStringLiteral("MqttWindow"));
    auto *form = new QFormLayout;
    chkAttivo = new QCheckBox(tr("Pubblica le sessioni sul broker MQTT"), this);
    chkAttivo->setObjectName(QStringLiteral("chkAttivo"));
    chkAttivo->setChecked(current.enabled);
    form->addRow(chkAttivo);
    txtIndirizzo = new QLineEdit(current.url, this);
    txtIndirizzo->setObjectName(QStringLiteral("txtIndirizzo"));
    txtIndirizzo->setPlaceholderText(QStringLiteral("mqtt://utente@broker.local:1883"));
    form->addRow(tr("Indirizzo"), txtIndirizzo);
    txtPassword = new QLineEdit(current.password, this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    form->addRow(tr("Password"), txtPassword);
    txtCertificati = new QLineEdit(current.caFile, this);
    txtCertificati->setObjectName(QStringLiteral("txtCertificati"));
    txtCertificati->setPlaceholderText(tr("quelli del sistema"));
    form->addRow(tr("File dei certificati (CA)"), txtCertificati);
    txtPrefisso = new QLineEdit(current.prefix, this);
    txtPrefisso->setObjectName(QStringLiteral("txtPrefisso"));
    txtPrefisso->setPlaceholderText(QStringLiteral("zelvane/<macchina>/<registratore>/"));
    form->addRow(tr("Prefisso dei topic"), txtPrefisso);
    cboProtocollo = new QComboBox(this);
    cboProtocollo->setObjectName(QStringLiteral("cboProtocollo"));
    cboProtocollo->addItems({QStringLiteral("MQTT 5"), QStringLiteral("MQTT 3.1.1")});
    // Protocol 4 selects index 1 (MQTT 3.1.1). Every other stored value, 5 included, shows MQTT 5.
    cboProtocollo->setCurrentIndex(current.protocol == 4 ? 1 : 0);
    form->addRow(tr("Protocollo"), cboProtocollo);
    spinKeepalive = new QSpinBox(this);
    spinKeepalive->setObjectName(QStringLiteral("spinKeepalive"));
    // QSpinBox clamps a stored keepalive outside 5–3600, so saving writes the clamped value back.
    spinKeepalive->setRange(5, 3600);
    spinKeepalive->setValue(current.keepaliveSeconds);
    spinKeepalive->setSuffix(QStringLiteral(" s"));
    form->addRow(tr("Keepalive"), spinKeepalive);
    spinCoda = new QSpinBox(this);
    spinCoda->setObjectName(QStringLiteral("spinCoda"));
    // The queue limit is clamped the same way, to 10–10000000.
    spinCoda->setRange(10, 10000000);
    spinCoda->setValue(current.queueLimit);
    form->addRow(tr("Messaggi in coda al massimo"), spinCoda);
    chkDiscovery = new QCheckBox(tr("Home Assistant discovery"), this);
    chkDiscovery->setObjectName(QStringLiteral("chkDiscovery"));
    chkDiscovery->setChecked(current.discovery);
    form->addRow(chkDiscovery);
    cmdProva = new QPushButton(tr("Prova"), this);
    cmdProva->setObjectName(QStringLiteral("cmdProva"));
    lblEsito = new QLabel(this);
    lblEsito->setWordWrap(true);
    lblEsito->setObjectName(QStringLiteral("lblEsito"));
    form->addRow(cmdProva, lblEsito);

    auto *buttons = okCancelButtons(this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    connect(cmdProva, &QPushButton::clicked, this, &MqttWindow::probe);
    // An empty failure string means the broker got the test message. Either way the Prova button
    // is enabled again.
    connect(this, &MqttWindow::probeFinished, this, [this](const QString &failure) {
        cmdProva->setEnabled(true);
        lblEsito->setText(failure.isEmpty() ? tr("Il broker ha ricevuto il messaggio di prova.") : failure);
    });
}

MqttWindow::~MqttWindow()
{
    *m_alive = false;
}

// Starts from m_current so fields without a form control keep their stored values. The address is
// checked only when publishing is on or an address is typed. For example, publishing off with an
// empty address passes unchecked, while publishing on with an empty address goes through parse. On
// a parse error the message goes to lblEsito and nullopt is returned.
std::optional<fleet::FleetSettings> MqttWindow::settings()
{
    fleet::FleetSettings s = m_current;
    s.enabled = chkAttivo->isChecked();
    s.url = txtIndirizzo->text().trimmed();
    s.password = txtPassword->text();
    s.caFile = txtCertificati->text().trimmed();
    s.prefix = txtPrefisso->text().trimmed();
    // Index 1 maps back to protocol 4, any other index to 5, mirroring the constructor.
    s.protocol = cboProtocollo->currentIndex() == 1 ? 4 : 5;
    s.keepaliveSeconds = spinKeepalive->value();
    s.queueLimit = spinCoda->value();
    s.discovery = chkDiscovery->isChecked();
    if (s.enabled || !s.url.isEmpty()) {
        QString error;
        if (!fleet::MqttAddress::parse(s.url, &error)) {
            lblEsito->setText(error);
            return std::nullopt;
        }
    }
    return s;
}

// The dialog stays open when the settings are rejected or writeOrSay fails. saved is emitted only
// after a successful write, before the dialog closes.
void MqttWindow::accept()
{
    const std::optional<fleet::FleetSettings> s = settings();
    if (!s || !writeOrSay(*s, m_path, lblEsito))
        return;
    Q_EMIT saved(*s);
    QDialog::accept();
}

void MqttWindow::probe()
{
    const std::optional<fleet::FleetSettings> s = settings();
    if (!s)
        return;
    QString error;
    const fleet::MqttAddress address = *fleet::MqttAddress::parse(s->url, &error);
    cmdProva->setEnabled(false);
    lblEsito->setText(tr("Connessione a %1…").arg(address.display()));
    // The test topic is built from the host name through topicLevel, independent of the configured
    // prefix.
    const QString topic = QStringLiteral("zelvane/%1/check").arg(fleet::topicLevel(QSysInfo::machineHostName()));
    const QByteArray payload = fleet::eventPayload(QStringLiteral("check"), QDateTime::currentDateTimeUtc());
    // The connection may take seconds: the window stays responsive meanwhile.
    std::thread([self = QPointer<MqttWindow>(this), alive = m_alive, settings = *s, address, topic, payload] {
        // Runs on the worker thread and blocks it, not the window, until the probe returns.
        const QString failure = fleet::MqttLink::probe(settings, address, topic, payload, 10000);
        // The result is posted to self with invokeMethod, so probeFinished is emitted on the
        // window's thread. self is tested again inside because the window can close while the call
        // waits in the queue.
        if (self)
            QMetaObject::invokeMethod(self, [self, failure] {
                if (self)
                    Q_EMIT self->probeFinished(failure);
            });
    }).detach();
}

// Parented to the main window, so it is destroyed with it. The menu entry is added only when a
// tools menu is given.
MqttOutlet::MqttOutlet(QMainWindow &window, QMenu *tools, LiveSession &session, Clock &clock, Recorder &recorder,
                       const ChartTrace &trace, RecordingControl &recording, MarkCommands &marks)
    : QObject(&window)
    , m_window(window)
    , m_session(session)
    , m_clock(clock)
    , m_recorder(recorder)
    , m_trace(trace)
    , m_recording(recording)
{
    if (tools) {
        QAction *entry = tools->addAction(tr("MQTT..."));
        entry->setObjectName(QStringLiteral("iMqtt"));
        connect(entry, &QAction::triggered, this, &MqttOutlet::openSettings);
    }
    // The publisher gets the current recording's path when the indicator turns on, and an empty
    // path when it turns off.
    connect(&recording, &RecordingControl::recIndicatorChanged, this, [this](bool on) {
        if (m_publisher)
            m_publisher->setRecordingFile(on ? m_recording.current().path() : QString());
    });
    // Chart changes are published as marks only while a session is running.
    connect(&marks, &MarkCommands::chartChanged, this, [this] {
        if (m_publisher && m_session.isRunning())
            m_publisher->mark(m_trace.displayedRecord());
    });
    // Only a ChosenRecorder gets these connections. A recorder change during a running session is
    // not applied until the next apply.
    if (auto *chosen = dynamic_cast<ChosenRecorder *>(&m_recorder)) {
        // The recorder's name is part of the topics.
        connect(chosen, &ChosenRecorder::choiceChanged, this, [this] {
            if (!m_session.isRunning())
                apply(m_settings);
        });
        connect(chosen, &ChosenRecorder::failed, this, [this](const QString &message) {
            if (m_publisher)
                m_publisher->portLost(message);
        });
    }
    // If the default settings file cannot be read, publishing stays off: the stored settings are
    // marked disabled and the error is shown, with no publisher built.
    fleet::FleetSettings settings;
    QString error;
    if (!fleet::FleetSettings::read(fleet::FleetSettings::defaultPath(), settings, &error)) {
        settings.enabled = false;
        m_settings = settings;
        showState(fleet::LinkState::Off, error);
        return;
    }
    apply(settings);
}

// Stops the publisher with the same argument apply uses before dropping it.
MqttOutlet::~MqttOutlet()
{
    if (m_publisher)
        m_publisher->stop(1000);
}

// open() shows the window without blocking this call. It deletes itself on close, and a successful
// save feeds apply.
void MqttOutlet::openSettings()
{
    auto *window = new MqttWindow(m_settings, fleet::FleetSettings::defaultPath(), &m_window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    connect(window, &MqttWindow::saved, this, &MqttOutlet::apply);
    window->open();
}

// Any old publisher is stopped and dropped first, so at most one exists. Disabled settings or an
// empty address hide the label if it exists; a bad address shows Off with the parse error. The new
// publisher is kept in m_publisher only after start succeeds.
void MqttOutlet::apply(const fleet::FleetSettings &settings)
{
    m_settings = settings;
    if (m_publisher) {
        m_publisher->stop(1000);
        m_publisher.reset();
    }
    if (!settings.enabled || settings.url.isEmpty()) {
        if (m_label) {
            m_label->hide();
            relayoutCorner();
        }
        return;
    }
    QString error;
    const std::optional<fleet::MqttAddress> address = fleet::MqttAddress::parse(settings.url, &error);
    if (!address) {
        showState(fleet::LinkState::Off, error);
        return;
    }
    fleet::FleetPublisher::Setup setup;
    setup.settings = settings;
    setup.address = *address;
    setup.machine = QSysInfo::machineHostName();
    const auto *chosen = dynamic_cast<ChosenRecorder *>(&m_recorder);
    // The recorder's topic name uses the serial port only when the chosen recorder's choice is
    // serial; otherwise an empty string is passed to recorderTopicName.
    setup.recorder = fleet::recorderTopicName(chosen && chosen->choice().isSerial() ? chosen->choice().port : QString());
    setup.version = QLatin1String(kVersionText);
    auto publisher = std::make_unique<fleet::FleetPublisher>(setup, m_clock);
    connect(publisher.get(), &fleet::FleetPublisher::brokerStateChanged, this, &MqttOutlet::showState);
    if (!publisher->start(&error)) {
        showState(fleet::LinkState::Off, error);
        return;
    }
    publisher->attach(m_session);
    // A session already running when settings change would otherwise go unseen. The new publisher
    // is told the current recording file (empty when not recording) and that it is running.
    if (m_session.isRunning()) {
        publisher->setRecordingFile(m_recording.isRecording() ? m_recording.current().path() : QString());
        publisher->setRunning(true);
    }
    m_publisher = std::move(publisher);
    showState(fleet::LinkState::Connecting, address->display());
}

void MqttOutlet::showState(fleet::LinkState state, const QString &message)
{
    QMenuBar *bar = m_window.menuBar();
    // The label is created on the first state shown. Any widget already in the corner, the
    // recorder, is moved into one row with it, so both share the corner.
    if (!m_label) {
        // Beside the recorder at the right of the menus: the window keeps its
        // size and layout, MQTT on or off.
        QWidget *recorder = bar->cornerWidget(Qt::TopRightCorner);
        auto *box = new QWidget(bar);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(16);
        m_label = new QLabel(box);
        m_label->setObjectName(QStringLiteral("lblMqtt"));
        row->addWidget(m_label);
        if (recorder)
            row->addWidget(recorder);
        bar->setCornerWidget(box, Qt::TopRightCorner);
        box->show();
    }
    QString text;
    switch (state) {
    case fleet::LinkState::Connected:
        text = tr("MQTT: collegato a %1").arg(message);
        break;
    case fleet::LinkState::Connecting:
        text = tr("MQTT: connessione a %1…").arg(message);
        break;
    case fleet::LinkState::Waiting:
        text = tr("MQTT: %1 (nuovo tentativo tra poco)").arg(message);
        break;
    case fleet::LinkState::Off:
    // Off and Stopped share one text, and an empty message gives "MQTT: fermo".
    case fleet::LinkState::Stopped:
        text = message.isEmpty() ? tr("MQTT: fermo") : tr("MQTT: %1").arg(message);
        break;
    }
    // The full reason in the tip; the bar holds its start.
    m_label->setText(m_label->fontMetrics().elidedText(text, Qt::ElideRight, 420));
    m_label->setToolTip(text);
    m_label->show();
    relayoutCorner();
}

void MqttOutlet::relayoutCorner()
{
    // The menu bar places its corner widget only when laid out.
    QMenuBar *bar = m_window.menuBar();
    if (QWidget *corner = bar->cornerWidget(Qt::TopRightCorner))
        corner->adjustSize();
    // Sending the LayoutRequest synchronously makes the menu bar place the resized corner widget
    // now, rather than waiting for its next layout.
    QEvent relayout(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(bar, &relayout);
}

} // namespace zelvane
