/*
 * Keeps an MQTT connection to one broker on a worker thread and publishes there the messages that
 * other threads hand in. post() and setStatus() only fill fields under m_mutex and wake the
 * thread. run() moves those fields into the DiskQueue or the pending status, connects through
 * connectNow(), sends through sendWhatIsDue() and learns outcomes from callbacks the library calls
 * inside mosquitto_loop on that thread. Each QoS 1 acknowledgement removes its message from the
 * queue; a lost connection marks the rest unsent and waits a doubling back-off. stop(), which the
 * destructor also calls, ends the thread after a bounded drain, while probe() is a separate
 * one-shot check.
 */
#include "fleet/MqttLink.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>

namespace zelvane::fleet {

namespace {
// Messages handed to the library ahead of their acknowledgements.
constexpr std::size_t kWindow = 100;
// How long the network loop waits for the socket before it looks at what was posted.
constexpr int kLoopMs = 100;
// A broker that does not answer our CONNECT within this is given up on.
constexpr std::int64_t kConnackWaitMs = 10000;

void initLibrary()
{
    static std::once_flag once;
    // The library is initialised once per process, however many links and probes create clients,
    // from whichever thread gets here first.
    std::call_once(once, [] { mosquitto_lib_init(); });
}

// Names under .invalid never resolve (RFC 6761): answered here, without asking
// a name server on the network.
bool neverResolves(const QString &host)
{
    // The name itself and any name under it match, ignoring case, so connectNow and probe report a
    // lookup failure at once.
    return host.compare(QLatin1String("invalid"), Qt::CaseInsensitive) == 0
           || host.endsWith(QLatin1String(".invalid"), Qt::CaseInsensitive);
}

std::int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A client set up as the settings say: protocol, TLS, user and password, and
// the last will on `willTopic` when given. Nothing on failure, with the reason.
mosquitto *makeClient(const FleetSettings &s, const MqttAddress &a, const QString &clientId, const QString &willTopic,
                      void *self, QString *error)
{
    initLibrary();
    // A clean session is requested. The MqttLink or Probe pointer passed as self is what every
    // callback later receives as its userdata.
    mosquitto *m = mosquitto_new(clientId.toUtf8().constData(), true, self);
    if (!m) {
        *error = QCoreApplication::translate("zelvane::fleet", "il client MQTT non si può creare: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return nullptr;
    }
    mosquitto_int_option(m, MOSQ_OPT_PROTOCOL_VERSION, s.protocol == 4 ? MQTT_PROTOCOL_V311 : MQTT_PROTOCOL_V5);
    if (a.tls) {
        int rc = MOSQ_ERR_SUCCESS;
        if (!s.caFile.isEmpty()) {
            // A CA file is tested for readability first so that a bad path gets its own message;
            // without one the operating system's certificate store is used.
            if (!QFileInfo(s.caFile).isReadable()) {
                *error = QCoreApplication::translate("zelvane::fleet", "il file dei certificati %1 non si può leggere").arg(s.caFile);
                mosquitto_destroy(m);
                return nullptr;
            }
            rc = mosquitto_tls_set(m, QFile::encodeName(s.caFile).constData(), nullptr, nullptr, nullptr, nullptr);
        } else {
            rc = mosquitto_int_option(m, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
        }
        if (rc == MOSQ_ERR_SUCCESS)
            rc = mosquitto_tls_opts_set(m, 1, nullptr, nullptr);
        if (rc != MOSQ_ERR_SUCCESS) {
            *error = QCoreApplication::translate("zelvane::fleet", "TLS non si può preparare: %1").arg(QString::fromUtf8(mosquitto_strerror(rc)));
            mosquitto_destroy(m);
            return nullptr;
        }
    }
    if (!a.user.isEmpty()) {
        const QByteArray user = a.user.toUtf8();
        const QByteArray password = s.password.toUtf8();
        mosquitto_username_pw_set(m, user.constData(), s.password.isEmpty() ? nullptr : password.constData());
    }
    if (!willTopic.isEmpty()) {
        const QByteArray will = offlinePayload();
        // The will is retained at QoS 1 on the status topic, so the broker leaves the offline
        // payload there if this client vanishes without a clean disconnect.
        mosquitto_will_set(m, willTopic.toUtf8().constData(), int(will.size()), will.constData(), 1, true);
    }
    return m;
}
} // namespace

QString connectFailureText(int rc, int savedErrno, const MqttAddress &a)
{
    // savedErrno must be taken right after the failing library call: MOSQ_ERR_ERRNO only says the
    // cause is in errno, and later calls may overwrite errno.
    switch (rc) {
    case MOSQ_ERR_EAI:
        return QCoreApplication::translate("zelvane::fleet", "%1: il nome %2 non corrisponde a nessun indirizzo").arg(a.display(), a.host);
    case MOSQ_ERR_TLS:
    case MOSQ_ERR_TLS_HANDSHAKE:
        return QCoreApplication::translate("zelvane::fleet", "%1: la connessione TLS non è riuscita: il certificato del broker non è valido per %2 o non è "
                  "firmato da un'autorità conosciuta")
            .arg(a.display(), a.host);
    case MOSQ_ERR_CONN_LOST:
        return QCoreApplication::translate("zelvane::fleet", "%1: il broker ha chiuso la connessione").arg(a.display());
    case MOSQ_ERR_ERRNO:
        if (savedErrno == ECONNREFUSED)
            return QCoreApplication::translate("zelvane::fleet", "%1: connessione rifiutata, nessun broker ascolta su quella porta").arg(a.display());
        if (savedErrno == ETIMEDOUT || savedErrno == EHOSTUNREACH || savedErrno == ENETUNREACH)
            return QCoreApplication::translate("zelvane::fleet", "%1: l'indirizzo non si raggiunge (%2)")
                .arg(a.display(), QString::fromLocal8Bit(std::strerror(savedErrno)));
        return QCoreApplication::translate("zelvane::fleet", "%1: %2").arg(a.display(), QString::fromLocal8Bit(std::strerror(savedErrno)));
    default:
        return QCoreApplication::translate("zelvane::fleet", "%1: %2").arg(a.display(), QString::fromUtf8(mosquitto_strerror(rc)));
    }
}

QString droppedText(int rc, int savedErrno, bool acknowledged, const MqttAddress &a)
{
    if (rc == MOSQ_ERR_TLS || rc == MOSQ_ERR_TLS_HANDSHAKE)
        return connectFailureText(rc, savedErrno, a);
    // Before the CONNACK, a clean close, a lost connection and no connection all mean the broker
    // turned the client away. After the CONNACK, a plain success from the loop means onDisconnect
    // flagged a loss, so it is worded as MOSQ_ERR_CONN_LOST.
    if (!acknowledged && (rc == MOSQ_ERR_SUCCESS || rc == MOSQ_ERR_CONN_LOST || rc == MOSQ_ERR_NO_CONN)) {
        // Over TLS a broker that hangs up before answering has most often refused the handshake.
        if (a.tls)
            return QCoreApplication::translate("zelvane::fleet",
                                               "%1: la connessione TLS non è riuscita: il certificato del broker non "
                                               "è valido per %2 o non è firmato da un'autorità conosciuta")
                .arg(a.display(), a.host);
        return QCoreApplication::translate("zelvane::fleet", "%1: il broker ha chiuso la connessione senza accettarla")
            .arg(a.display());
    }
    return connectFailureText(rc == MOSQ_ERR_SUCCESS ? MOSQ_ERR_CONN_LOST : rc, savedErrno, a);
}

QString connackText(int rc, const MqttAddress &a)
{
    // Both the 3.1.1 CONNACK codes and the MQTT 5 reason codes are mapped. A not-authorized answer
    // to a client with no user is worded as the broker asking for credentials.
    switch (rc) {
    case CONNACK_REFUSED_BAD_USERNAME_PASSWORD:
    case MQTT_RC_BAD_USERNAME_OR_PASSWORD:
        return QCoreApplication::translate("zelvane::fleet", "%1: il broker ha rifiutato nome utente o password").arg(a.display());
    case CONNACK_REFUSED_NOT_AUTHORIZED:
    case MQTT_RC_NOT_AUTHORIZED:
        return a.user.isEmpty() ? QCoreApplication::translate("zelvane::fleet", "%1: il broker vuole nome utente e password").arg(a.display())
                                : QCoreApplication::translate("zelvane::fleet", "%1: il broker ha rifiutato nome utente o password").arg(a.display());
    case CONNACK_REFUSED_PROTOCOL_VERSION:
    case MQTT_RC_UNSUPPORTED_PROTOCOL_VERSION:
        return QCoreApplication::translate("zelvane::fleet", "%1: il broker non parla questa versione di MQTT; provare 3.1.1 nelle impostazioni")
            .arg(a.display());
    default:
        // Values below 6 are 3.1.1 CONNACK codes and take the CONNACK text; higher values are MQTT
        // 5 reason codes.
        return QCoreApplication::translate("zelvane::fleet", "%1: il broker ha rifiutato la connessione (%2)")
            .arg(a.display(), QString::fromUtf8(rc < 6 ? mosquitto_connack_string(rc) : mosquitto_reason_string(rc)));
    }
}

MqttLink::MqttLink(Options options) : m_options(std::move(options)) {}

MqttLink::~MqttLink()
{
    stop(offlinePayload(), 1000);
}

std::int64_t MqttLink::nowMs() const
{
    return steadyMs();
}

bool MqttLink::start(QString *error)
{
    if (m_thread.joinable())
        return true;
    if (!m_queue.open(m_options.queueFolder, m_options.settings.queueLimit, error))
        return false;
    // The counters are set from the opened queue before the thread exists, so they are right from
    // the first moment.
    m_recovered = std::int64_t(m_queue.recovered());
    m_pending = std::int64_t(m_queue.size());
    m_thread = std::thread([this] { run(); });
    return true;
}

void MqttLink::post(OutMessage message)
{
    {
        std::lock_guard lock(m_mutex);
        m_incoming.push_back(std::move(message));
    }
    // The message only sits in memory until run() next wakes and appends it to the disk queue.
    m_wake.notify_one();
}

void MqttLink::setStatus(QByteArray payload)
{
    {
        std::lock_guard lock(m_mutex);
        // Only the newest status is kept: one that run() has not yet taken is replaced, not
        // queued.
        m_status = std::move(payload);
    }
    m_wake.notify_one();
}

void MqttLink::stop(const QByteArray &finalStatus, int drainMs)
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_stopRequested = true;
        m_finalStatus = finalStatus;
        // run() reads the flag, the goodbye status and the drain time under the same lock, so it
        // sees all three together.
        m_drainMs = drainMs;
    }
    m_wake.notify_one();
    // join() blocks until run() has drained and disconnected; a link that was never started
    // returns at once above.
    m_thread.join();
}

void MqttLink::setState(LinkState state, const QString &message)
{
    m_state = state;
    if (m_onState)
        m_onState(state, message);
}

void MqttLink::onConnect(mosquitto *, void *self, int rc)
{
    auto *link = static_cast<MqttLink *>(self);
    // rc 0 is an accepted CONNACK. Any other value is kept as a refusal text that run() acts on
    // after mosquitto_loop returns.
    if (rc == 0) {
        link->m_acknowledged = true;
        return;
    }
    link->m_refusal = connackText(rc, link->m_options.address);
}

void MqttLink::onDisconnect(mosquitto *, void *self, int rc)
{
    auto *link = static_cast<MqttLink *>(self);
    // rc 0 means this client asked to disconnect; any other value flags an unexpected loss.
    if (rc != 0)
        link->m_lost = true;
}

void MqttLink::onPublish(mosquitto *, void *self, int mid)
{
    auto *link = static_cast<MqttLink *>(self);
    // The status publish is tracked apart from the queue. Its acknowledgement sets m_statusMid
    // back to -1, which the drain check in run() waits for.
    if (mid == link->m_statusMid) {
        link->m_statusMid = -1;
        return;
    }
    const auto it = link->m_inFlight.find(mid);
    // Mids with no entry, such as those of the messages published on connecting without keeping
    // their mid, are ignored.
    if (it == link->m_inFlight.end())
        return;
    // A queue entry is released by sequence number only on the broker's acknowledgement, so an
    // unacknowledged message survives a lost connection.
    link->m_queue.done(it->second);
    link->m_inFlight.erase(it);
    ++link->m_delivered;
    link->m_pending = std::int64_t(link->m_queue.size());
}

bool MqttLink::connectNow()
{
    QString error;
    // A fresh client is made for every attempt, since dropConnection destroys the previous one.
    m_mosq = makeClient(m_options.settings, m_options.address, m_options.clientId, m_options.statusTopic, this,
                        &error);
    if (!m_mosq) {
        dropConnection(error);
        return false;
    }
    mosquitto_connect_callback_set(m_mosq, &MqttLink::onConnect);
    mosquitto_disconnect_callback_set(m_mosq, &MqttLink::onDisconnect);
    mosquitto_publish_callback_set(m_mosq, &MqttLink::onPublish);
    m_acknowledged = false;
    m_lost = false;
    m_refusal.clear();
    setState(LinkState::Connecting, m_options.address.display());
    // errno is cleared so that a failure text does not pick up an errno left by an earlier call.
    errno = 0;
    const QByteArray host = m_options.address.host.toUtf8();
    // mosquitto_connect only opens the session. The CONNACK arrives later through onConnect, and
    // run() allows it kConnackWaitMs counted from m_connectStarted.
    const int rc = neverResolves(m_options.address.host)
                       ? MOSQ_ERR_EAI
                       : mosquitto_connect(m_mosq, host.constData(), m_options.address.port,
                                           m_options.settings.keepaliveSeconds);
    if (rc != MOSQ_ERR_SUCCESS) {
        dropConnection(connectFailureText(rc, errno, m_options.address));
        return false;
    }
    m_connectStarted = nowMs();
    return true;
}

void MqttLink::dropConnection(const QString &why)
{
    if (m_mosq) {
        mosquitto_destroy(m_mosq);
        m_mosq = nullptr;
    }
    m_acknowledged = false;
    // Sent but unacknowledged messages return to unsent, so they are published again on the next
    // connection, as QoS 1 allows.
    m_inFlight.clear();
    m_statusMid = -1;
    m_queue.unsendAll();
    const int minMs = std::max(10, m_options.settings.retryMinMs);
    // The first failure waits retryMinMs, at least 10 ms, and each further failure doubles the
    // wait up to retryMaxMs: with 1000 and 60000 the waits are 1000, 2000, 4000, and so on, up to
    // 32000 and then 60000. run() resets m_backoffMs once connected.
    m_backoffMs = m_backoffMs == 0 ? minMs : std::min(m_backoffMs * 2, std::max(minMs, m_options.settings.retryMaxMs));
    m_nextTry = nowMs() + m_backoffMs;
    setState(LinkState::Waiting, why);
}

void MqttLink::sendWhatIsDue()
{
    // The status goes first and is retained; if the library refuses it, it stays pending for the
    // next pass.
    if (m_statusToSend) {
        int mid = 0;
        const QByteArray &p = *m_statusToSend;
        if (mosquitto_publish(m_mosq, &mid, m_options.statusTopic.toUtf8().constData(), int(p.size()), p.constData(),
                              1, true)
            == MOSQ_ERR_SUCCESS) {
            m_statusMid = mid;
            m_bytes += p.size() + m_options.statusTopic.size();
            m_statusToSend.reset();
        }
    }
    std::size_t inFlight = m_inFlight.size();
    // Entries go out in queue order, skipping those already sent, with at most kWindow awaiting
    // acknowledgement. The first refused publish ends the pass, so no later entry overtakes it.
    for (DiskQueue::Entry &e : m_queue.entries()) {
        if (inFlight >= kWindow)
            break;
        if (e.sent)
            continue;
        int mid = 0;
        const QByteArray topic = e.topic.toUtf8();
        const int rc = mosquitto_publish(m_mosq, &mid, topic.constData(), int(e.payload.size()),
                                         e.payload.constData(), 1, e.retain);
        if (rc != MOSQ_ERR_SUCCESS)
            break;
        e.sent = true;
        m_inFlight[mid] = e.seq;
        m_bytes += e.payload.size() + topic.size();
        ++inFlight;
    }
}

void MqttLink::run()
{
    bool stopping = false;
    std::int64_t drainUntil = 0;
    bool finalQueued = false;
    for (;;) {
        std::vector<OutMessage> incoming;
        {
            std::unique_lock lock(m_mutex);
            // The thread waits on the condition variable only when it has no client and nothing
            // posted. The wait lasts until the next retry is due and at most kLoopMs; with a
            // client, mosquitto_loop's own wait paces the loop.
            if (!m_mosq && !m_stopRequested && m_incoming.empty() && !m_status) {
                const std::int64_t wait = std::clamp<std::int64_t>(m_nextTry - nowMs(), 0, kLoopMs);
                m_wake.wait_for(lock, std::chrono::milliseconds(wait));
            }
            // Posted messages are swapped out under the lock and written to disk after the lock is
            // released, so post() never waits on the disk.
            incoming.swap(m_incoming);
            if (m_status) {
                // The newest status is also remembered so that it can be sent again after each
                // reconnect.
                m_lastStatus = *m_status;
                m_statusToSend = std::exchange(m_status, std::nullopt);
            }
            if (m_stopRequested && !stopping) {
                stopping = true;
                // The goodbye status is always given a moment, whatever the drain.
                drainUntil = nowMs() + std::max(m_drainMs, 1000);
            }
        }
        if (!incoming.empty()) {
            QString error;
            bool ok = true;
            // Every message is appended even after one fails, and the queue is synced once per
            // batch. A failure is reported without changing the state.
            for (const OutMessage &m : incoming)
                ok = m_queue.append(m, &error) && ok;
            if (ok)
                ok = m_queue.sync(&error);
            if (!ok)
                setState(m_state, QCoreApplication::translate("zelvane::fleet", "la coda MQTT non si può scrivere sul disco: %1").arg(error));
            m_dropped = m_queue.droppedSummaries();
            m_pending = std::int64_t(m_queue.size());
        }

        if (stopping) {
            // Without an accepted connection nothing can be drained, so stopping ends at once and
            // the messages stay in the queue.
            if (!m_acknowledged)
                break;
            if (!finalQueued) {
                m_statusToSend = m_finalStatus;
                finalQueued = true;
            }
            // The link counts as drained once the queue is empty and the goodbye status is sent
            // and acknowledged; otherwise the loop gives up at drainUntil.
            const bool drained = m_queue.size() == 0 && !m_statusToSend && m_statusMid < 0;
            if (drained || nowMs() >= drainUntil)
                break;
        }

        if (!m_mosq) {
            if (nowMs() >= m_nextTry && !stopping)
                connectNow();
            continue;
        }

        if (m_acknowledged)
            sendWhatIsDue();
        int rc = mosquitto_loop(m_mosq, kLoopMs, 1);
        if (rc == MOSQ_ERR_SUCCESS)
            rc = mosquitto_loop_misc(m_mosq);
        const int savedErrno = errno;
        // The refusal is checked first so that its reason, not the drop that follows it, is what
        // gets reported.
        if (!m_refusal.isEmpty()) {
            dropConnection(m_refusal);
            continue;
        }
        if (rc != MOSQ_ERR_SUCCESS || m_lost) {
            dropConnection(droppedText(rc, savedErrno, m_acknowledged, m_options.address));
            continue;
        }
        if (!m_acknowledged) {
            // A broker that accepted the connection but sends no CONNACK within kConnackWaitMs is
            // dropped and retried.
            if (nowMs() - m_connectStarted > kConnackWaitMs)
                dropConnection(QCoreApplication::translate("zelvane::fleet", "%1: il broker non risponde").arg(m_options.address.display()));
            continue;
        }
        // This block runs once per connection, on the first pass after the CONNACK. The onConnect
        // messages are published directly, untracked by the queue. The status goes out through
        // sendWhatIsDue on the next pass, so it follows them.
        if (m_state != LinkState::Connected) {
            m_backoffMs = 0;
            // Discovery first, then the newest status: the broker's will may have set it offline.
            for (const OutMessage &m : m_options.onConnect) {
                const QByteArray topic = m.topic.toUtf8();
                mosquitto_publish(m_mosq, nullptr, topic.constData(), int(m.payload.size()), m.payload.constData(), 1,
                                  m.retain);
                m_bytes += m.payload.size() + topic.size();
            }
            if (!m_statusToSend && !m_lastStatus.isEmpty())
                m_statusToSend = m_lastStatus;
            setState(LinkState::Connected, m_options.address.display());
        }
    }

    if (m_mosq) {
        if (m_acknowledged) {
            // A clean disconnect keeps the broker from publishing the will, and the few short loop
            // passes give the DISCONNECT packet a chance to leave.
            mosquitto_disconnect(m_mosq);
            for (int i = 0; i < 5 && mosquitto_loop(m_mosq, 10, 1) == MOSQ_ERR_SUCCESS; ++i) {
            }
        }
        mosquitto_destroy(m_mosq);
        m_mosq = nullptr;
    }
    m_pending = std::int64_t(m_queue.size());
    setState(LinkState::Stopped, {});
}

QString MqttLink::probe(const FleetSettings &settings, const MqttAddress &address, const QString &topic,
                        const QByteArray &payload, int timeoutMs)
{
    struct Probe
    {
        bool acknowledged = false;
        bool published = false;
        bool lost = false;
        int refused = 0;
    } p;
    QString error;
    const QString id = QStringLiteral("zelvane-check-%1").arg(QCoreApplication::applicationPid());
    // The client carries the process id in its name and has no will topic. p lives in this frame
    // as the callbacks' userdata and outlives them, because the client is destroyed before the
    // return.
    mosquitto *m = makeClient(settings, address, id, {}, &p, &error);
    if (!m)
        return error;
    mosquitto_connect_callback_set(m, [](mosquitto *, void *obj, int rc) {
        auto *pr = static_cast<Probe *>(obj);
        if (rc == 0)
            pr->acknowledged = true;
        else
            pr->refused = rc;
    });
    mosquitto_disconnect_callback_set(m, [](mosquitto *, void *obj, int rc) {
        if (rc != 0)
            static_cast<Probe *>(obj)->lost = true;
    });
    mosquitto_publish_callback_set(m, [](mosquitto *, void *obj, int) { static_cast<Probe *>(obj)->published = true; });
    const std::int64_t deadline = steadyMs() + timeoutMs;
    errno = 0;
    int rc = neverResolves(address.host)
                 ? MOSQ_ERR_EAI
                 : mosquitto_connect(m, address.host.toUtf8().constData(), address.port, settings.keepaliveSeconds);
    if (rc != MOSQ_ERR_SUCCESS) {
        error = connectFailureText(rc, errno, address);
        mosquitto_destroy(m);
        return error;
    }
    bool sent = false;
    // The loop ends on the test message's acknowledgement, a refusal, a drop, a failed publish or
    // the deadline. The timeout text depends on whether the CONNACK came.
    while (error.isEmpty() && !p.published) {
        if (steadyMs() > deadline) {
            error = p.acknowledged ? QCoreApplication::translate("zelvane::fleet", "%1: il broker non ha confermato il messaggio di prova").arg(address.display())
                                   : QCoreApplication::translate("zelvane::fleet", "%1: il broker non risponde").arg(address.display());
            break;
        }
        rc = mosquitto_loop(m, 50, 1);
        const int savedErrno = errno;
        if (p.refused != 0) {
            error = connackText(p.refused, address);
            break;
        }
        if (rc != MOSQ_ERR_SUCCESS || p.lost) {
            error = droppedText(rc, savedErrno, p.acknowledged, address);
            break;
        }
        // The test message is sent once, after the CONNACK, at QoS 1 and not retained, so any
        // acknowledgement is its own.
        if (p.acknowledged && !sent) {
            rc = mosquitto_publish(m, nullptr, topic.toUtf8().constData(), int(payload.size()), payload.constData(), 1,
                                   false);
            if (rc != MOSQ_ERR_SUCCESS) {
                error = connectFailureText(rc, errno, address);
                break;
            }
            sent = true;
        }
    }
    if (p.acknowledged && !p.lost) {
        mosquitto_disconnect(m);
        mosquitto_loop(m, 10, 1);
    }
    mosquitto_destroy(m);
    return error;
}

} // namespace zelvane::fleet
