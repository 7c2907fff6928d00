#pragma once

#include "fleet/DiskQueue.h"
#include "fleet/FleetMessages.h"
#include "fleet/FleetSettings.h"
#include "fleet/MqttAddress.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

struct mosquitto;

namespace zelvane::fleet {

// The broker's side as the program sees it.
enum class LinkState { Off, Connecting, Connected, Waiting, Stopped };

// One connection to the broker through libmosquitto, run on a thread of its
// own: it moves posted messages into the disk queue (synced), sends the queue
// in order at QoS 1 and drops each message once the broker acknowledged it.
// When the broker cannot be reached or refuses us, it says why and tries
// again after a back-off that doubles from retryMinMs up to retryMaxMs.
//
// post() and setStatus() may be called from any thread and only take a short
// lock: the thread that records never waits for the network or the disk.
// The state callback runs on the link's thread.
//
// A retained status is kept apart from the queue: only the newest matters,
// it is sent again after every reconnect, and the broker's last will turns
// it to offline when the program dies without saying goodbye.
//
// Every message is sent at least once: one in flight when the connection
// dropped is sent again, so a subscriber may see it twice.
class MqttLink
{
public:
    struct Options
    {
        FleetSettings settings;
        MqttAddress address;
        QString clientId;
        QString statusTopic;
        QString queueFolder;
        QList<OutMessage> onConnect; // sent first after every connect (discovery)
    };
    using StateCallback = std::function<void(LinkState, const QString &message)>;

    explicit MqttLink(Options options);
    ~MqttLink();

    void setStateCallback(StateCallback callback) { m_onState = std::move(callback); }
    // Opens the queue and starts the thread. False with the reason.
    bool start(QString *error);
    void post(OutMessage message);
    void setStatus(QByteArray payload);
    // Sends `finalStatus` (retained) when connected, waits at most `drainMs` for
    // the queue to empty, and disconnects cleanly. What is left stays on disk.
    void stop(const QByteArray &finalStatus, int drainMs);

    std::int64_t delivered() const { return m_delivered.load(); }
    std::int64_t pending() const { return m_pending.load(); }
    std::int64_t dropped() const { return m_dropped.load(); }
    std::int64_t bytesSent() const { return m_bytes.load(); }
    std::int64_t recovered() const { return m_recovered.load(); }

    // Connects once, publishes `payload` to `topic` at QoS 1 and waits for the
    // broker's acknowledgement, within `timeoutMs`. Empty when all went well,
    // else what failed, in words.
    static QString probe(const FleetSettings &settings, const MqttAddress &address, const QString &topic,
                         const QByteArray &payload, int timeoutMs);

private:
    void run();
    void setState(LinkState state, const QString &message);
    bool connectNow();
    void dropConnection(const QString &why);
    void sendWhatIsDue();
    std::int64_t nowMs() const;

    static void onConnect(mosquitto *, void *self, int rc);
    static void onDisconnect(mosquitto *, void *self, int rc);
    static void onPublish(mosquitto *, void *self, int mid);

    Options m_options;
    StateCallback m_onState;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<OutMessage> m_incoming;
    std::optional<QByteArray> m_status;
    bool m_stopRequested = false;
    QByteArray m_finalStatus;
    int m_drainMs = 0;

    std::thread m_thread;
    // Owned by the link's thread once it runs.
    DiskQueue m_queue;
    mosquitto *m_mosq = nullptr;
    bool m_acknowledged = false; // CONNACK came
    std::int64_t m_connectStarted = 0;
    std::int64_t m_nextTry = 0;
    int m_backoffMs = 0;
    QString m_refusal;            // why the broker refused or closed us, from a callback
    bool m_lost = false;
    std::map<int, std::int64_t> m_inFlight; // message id → queue seq
    std::optional<QByteArray> m_statusToSend;
    QByteArray m_lastStatus;
    int m_statusMid = -1;
    LinkState m_state = LinkState::Off;

    std::atomic<std::int64_t> m_delivered{0};
    std::atomic<std::int64_t> m_pending{0};
    std::atomic<std::int64_t> m_dropped{0};
    std::atomic<std::int64_t> m_bytes{0};
    std::atomic<std::int64_t> m_recovered{0};
};

// What a libmosquitto result or a refused connection means, in words.
QString connectFailureText(int mosquittoError, int savedErrno, const MqttAddress &address);
QString connackText(int rc, const MqttAddress &address);
// Why a connection ended: before the broker accepted it, or after.
QString droppedText(int mosquittoError, int savedErrno, bool acknowledged, const MqttAddress &address);

} // namespace zelvane::fleet
