#pragma once

#include "fleet/FleetMessages.h"
#include "fleet/FleetSettings.h"
#include "fleet/MqttAddress.h"
#include "fleet/MqttLink.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>

#include <limits>
#include <memory>

namespace zelvane {
class LiveSession;
}

namespace zelvane::fleet {

// One recorder's outlet to the broker. It lives on the session's thread and
// is fed by the session's signals (attach()), or directly by a test: it folds
// readings into one summary a second, notes state changes, marks and losses,
// and hands each message to its MqttLink, which sends it from a thread of its
// own. Nothing here waits for the network or the disk.
//
// Topics, under the prefix (zelvane/<machine>/<recorder>/ unless set):
//   status  retained: state, file, readings, losses, last reading's time;
//           the broker's last will sets it to offline
//   summary once a second: min, mean, max in volts per channel
//   event   start, stop, pause, resume, mark, rate
//   loss    jump (readings the device's numbering skipped), stall, port_lost
class FleetPublisher : public QObject
{
    Q_OBJECT

public:
    struct Setup
    {
        FleetSettings settings;
        MqttAddress address;
        QString machine;   // this computer's host name
        QString recorder;  // "simulato" or the port's name
        QString version;
    };

    FleetPublisher(Setup setup, Clock &clock, QObject *parent = nullptr);
    ~FleetPublisher() override;

    // Starts the network thread (opening the disk queue). False with the reason.
    bool start(QString *error);
    // Says goodbye (status offline) and gives the queue up to `drainMs` to
    // empty; what is left waits on the disk for the next run.
    void stop(int drainMs = 2000);

    // Follows `session`: its readings, state and ends.
    void attach(LiveSession &session);

    QString prefix() const { return m_prefix; }
    LinkState linkState() const { return m_linkState; }
    QString linkMessage() const { return m_linkMessage; }
    const MqttLink *link() const { return m_link.get(); }

    // The second's summary as a message, for the queue.
    OutMessage summaryMessage(const SecondSummary &s) const;

public Q_SLOTS:
    void reading(int increspature, int marea, const QDateTime &taken, qint64 missedBefore);
    void setRunning(bool running);
    void setPaused(bool paused);
    // The recording being written, empty when none.
    void setRecordingFile(const QString &path);
    void mark(qint32 record);
    void event(const QString &kind, const QJsonObject &fields = {});
    void loss(const QString &kind, const QJsonObject &fields = {});
    void portLost(const QString &reason);
    void lineRate(double measured, double set);
    // The session ended: the second being filled is told and the state goes to stopped.
    void sessionEnded();
    void publishSummary(const zelvane::fleet::SecondSummary &summary);

Q_SIGNALS:
    // The broker's state as the link last found it, with the address or the reason.
    void brokerStateChanged(zelvane::fleet::LinkState state, const QString &message);

private:
    void publishStatus();
    QString stateName() const;

    Setup m_setup;
    Clock &m_clock;
    QString m_prefix;
    std::unique_ptr<MqttLink> m_link;
    SummaryBuilder m_summary;
    QMap<QString, double> m_environment; // the session's latest values of the surroundings
    bool m_running = false;
    bool m_paused = false;
    QString m_file;
    std::int64_t m_readings = 0;
    std::int64_t m_losses = 0;
    static constexpr qint64 kNoTime = std::numeric_limits<qint64>::min();
    QDateTime m_lastReading;
    qint64 m_sinceMs = kNoTime;  // the last reading a stall is measured from; none after a pause
    qint64 m_statusMs = kNoTime; // the reading the status was last sent at
    LinkState m_linkState = LinkState::Off;
    QString m_linkMessage;
};

// The name a recorder gets in topics: "simulato" for the simulated one (no
// port), else the port's file name (ttyACM0).
QString recorderTopicName(const QString &serialPort);

} // namespace zelvane::fleet

Q_DECLARE_METATYPE(zelvane::fleet::LinkState)
Q_DECLARE_METATYPE(zelvane::fleet::SecondSummary)
