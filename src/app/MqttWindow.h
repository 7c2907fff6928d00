#pragma once

#include "fleet/FleetPublisher.h"
#include "fleet/FleetSettings.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMainWindow;
class QMenu;
class QPushButton;
class QSpinBox;

namespace zelvane {

class ChosenRecorder;
class Clock;
class LiveSession;
class MarkCommands;
class RecordingControl;
class Recorder;
class ChartTrace;

// "MQTT": whether and where the sessions are published, with the broker's
// address, certificate file, topic prefix, protocol, keepalive, disk queue
// bound, Home Assistant discovery and password. "Prova" connects and
// publishes a test message on a thread of its own and shows what failed.
// OK writes the settings file (readable by its owner alone) and hands the
// settings out through saved(); an address that does not parse keeps the
// window open with the reason.
class MqttWindow : public QDialog
{
    Q_OBJECT

public:
    MqttWindow(const fleet::FleetSettings &current, const QString &path, QWidget *parent = nullptr);
    ~MqttWindow() override;

    // The settings as the window shows them now, or nothing with the reason shown.
    std::optional<fleet::FleetSettings> settings();
    void accept() override;

Q_SIGNALS:
    void saved(const zelvane::fleet::FleetSettings &settings);
    void probeFinished(const QString &failure);

private:
    void probe();

    QString m_path;
    fleet::FleetSettings m_current;
    QCheckBox *chkAttivo = nullptr;
    QLineEdit *txtIndirizzo = nullptr;
    QLineEdit *txtPassword = nullptr;
    QLineEdit *txtCertificati = nullptr;
    QLineEdit *txtPrefisso = nullptr;
    QComboBox *cboProtocollo = nullptr;
    QSpinBox *spinKeepalive = nullptr;
    QSpinBox *spinCoda = nullptr;
    QCheckBox *chkDiscovery = nullptr;
    QPushButton *cmdProva = nullptr;
    QLabel *lblEsito = nullptr;
    std::shared_ptr<bool> m_alive;
};

// The main window's outlet to the broker: the menu entry "MQTT…" under the
// tools menu, the broker's state beside the recorder's at the right of the
// menus while MQTT is on, and the
// publisher following the live session with the settings of the file.
class MqttOutlet : public QObject
{
    Q_OBJECT

public:
    MqttOutlet(QMainWindow &window, QMenu *tools, LiveSession &session, Clock &clock, Recorder &recorder,
               const ChartTrace &trace, RecordingControl &recording, MarkCommands &marks);
    ~MqttOutlet() override;

    QLabel *stateLabel() const { return m_label; }
    fleet::FleetPublisher *publisher() const { return m_publisher.get(); }

public Q_SLOTS:
    void openSettings();
    // Starts, restarts or stops the publisher as `settings` say.
    void apply(const zelvane::fleet::FleetSettings &settings);

private:
    void showState(fleet::LinkState state, const QString &message);
    void relayoutCorner();

    QMainWindow &m_window;
    LiveSession &m_session;
    Clock &m_clock;
    Recorder &m_recorder;
    const ChartTrace &m_trace;
    RecordingControl &m_recording;
    fleet::FleetSettings m_settings;
    std::unique_ptr<fleet::FleetPublisher> m_publisher;
    QPointer<QLabel> m_label;
};

} // namespace zelvane
