/*
 * Turns a live session's signals into MQTT messages through an MqttLink. start() builds the link
 * with the topic prefix, client id, queue folder and discovery messages. reading(), setRunning(),
 * setPaused() and the other slots keep the counters and state that publishStatus() reports, and
 * they post summaries, events and losses. The link's state callback arrives on the link's thread
 * and is queued onto this object's thread. Every posting method does nothing while there is no
 * link, so messages before start() or after stop() are dropped.
 */
#include "fleet/FleetPublisher.h"

#include "engine/live/LiveSession.h"
#include "platform/AppPaths.h"

#include <QDir>
#include <QFileInfo>

namespace zelvane::fleet {

namespace {
// The status is sent again this often while readings flow, so its counts stay fresh.
constexpr qint64 kStatusEveryMs = 10000;
// A gap between readings longer than this is a stall.
constexpr qint64 kStallMs = 1000;
} // namespace

// With no port the name is "simulato"; otherwise it is the file name of the port's path, so
// "/dev/ttyACM0" gives "ttyACM0" before topicLevel() is applied.
QString recorderTopicName(const QString &serialPort)
{
    if (serialPort.isEmpty())
        return QStringLiteral("simulato");
    return topicLevel(QFileInfo(serialPort).fileName());
}

FleetPublisher::FleetPublisher(Setup setup, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_setup(std::move(setup))
    , m_clock(clock)
{
    // Registered so LinkState and SecondSummary can travel through queued connections.
    qRegisterMetaType<zelvane::fleet::LinkState>();
    qRegisterMetaType<zelvane::fleet::SecondSummary>();
    m_prefix = topicPrefix(m_setup.settings, m_setup.machine, m_setup.recorder);
}

FleetPublisher::~FleetPublisher()
{
    // Stops with no drain time, so whatever is still queued stays on the disk.
    stop(0);
}

bool FleetPublisher::start(QString *error)
{
    // If already started, nothing changes.
    if (m_link)
        return true;
    MqttLink::Options o;
    o.settings = m_setup.settings;
    o.address = m_setup.address;
    o.statusTopic = m_prefix + QStringLiteral("status");
    // Stable per machine and recorder: a broker drops an older connection of
    // the same id, so a restarted program never shares a will with its ghost.
    o.clientId = QStringLiteral("zelvane-%1-%2").arg(topicLevel(m_setup.machine), topicLevel(m_setup.recorder)).left(64);
    QString folder = m_setup.settings.queueFolder;
    if (folder.isEmpty())
        folder = programFile(QStringLiteral("mqtt-queue"));
    // Gives each topic prefix its own queue folder, named from the prefix without its trailing
    // '/'.
    o.queueFolder = QDir(folder).filePath(topicLevel(QString(m_prefix).chopped(1)));
    if (m_setup.settings.discovery) {
        o.onConnect = discoveryMessages({m_setup.settings.discoveryPrefix, m_prefix, topicLevel(m_setup.machine),
                                         topicLevel(m_setup.recorder), m_setup.version});
    }
    auto link = std::make_unique<MqttLink>(o);
    link->setStateCallback([this](LinkState state, const QString &message) {
        // From the link's thread to ours.
        QMetaObject::invokeMethod(
            this,
            [this, state, message] {
                m_linkState = state;
                m_linkMessage = message;
                Q_EMIT brokerStateChanged(state, message);
            },
            Qt::QueuedConnection);
    });
    // On failure the new link is destroyed here and m_link stays empty, so start() may be called
    // again.
    if (!link->start(error))
        return false;
    m_link = std::move(link);
    // The first status goes out as soon as the link exists.
    publishStatus();
    return true;
}

void FleetPublisher::stop(int drainMs)
{
    if (!m_link)
        return;
    // The open second is flushed first, while the link can still queue it.
    if (const std::optional<SecondSummary> s = m_summary.flush())
        publishSummary(*s);
    // Hands the offline status to the link together with the drain time.
    m_link->stop(offlinePayload(), drainMs);
    m_link.reset();
}

void FleetPublisher::attach(LiveSession &session)
{
    connect(&session, &LiveSession::readingTaken, this, [this](const TakenReading &r) {
        reading(r.reading[0], r.reading[1], r.taken, r.missedBefore);
    });
    connect(&session, &LiveSession::runningChanged, this, &FleetPublisher::setRunning);
    connect(&session, &LiveSession::pauseChanged, this, &FleetPublisher::setPaused);
    connect(&session, &LiveSession::sessionEnded, this, &FleetPublisher::sessionEnded);
    connect(&session, &LiveSession::lineRateDiffers, this, &FleetPublisher::lineRate);
    connect(&session, &LiveSession::environmentChanged, this,
            [this, &session] { m_environment = session.latestEnvironment(); });
}

QString FleetPublisher::stateName() const
{
    // Stopped takes precedence over paused, so a paused flag left from a run is not reported once
    // stopped.
    if (!m_running)
        return QStringLiteral("stopped");
    if (m_paused)
        return QStringLiteral("paused");
    return m_file.isEmpty() ? QStringLiteral("live") : QStringLiteral("recording");
}

void FleetPublisher::publishStatus()
{
    if (!m_link)
        return;
    StatusInfo info;
    info.state = stateName();
    info.file = m_file;
    info.readings = m_readings;
    info.losses = m_losses;
    info.lastReading = m_lastReading;
    // The time comes from the clock's local time; isoUtc converts it to UTC.
    info.time = m_clock.localNow();
    m_link->setStatus(statusPayload(info));
}

OutMessage FleetPublisher::summaryMessage(const SecondSummary &s) const
{
    return {MessageKind::Summary, m_prefix + QStringLiteral("summary"), summaryPayload(s), false};
}

void FleetPublisher::publishSummary(const SecondSummary &summary)
{
    if (!m_link)
        return;
    SecondSummary withSurroundings = summary;
    // The environment attached is the latest at the moment the summary is posted.
    withSurroundings.environment = m_environment;
    m_link->post(summaryMessage(withSurroundings));
}

void FleetPublisher::event(const QString &kind, const QJsonObject &fields)
{
    if (m_link)
        m_link->post({MessageKind::Event, m_prefix + QStringLiteral("event"),
                      eventPayload(kind, m_clock.localNow(), fields), false});
}

void FleetPublisher::loss(const QString &kind, const QJsonObject &fields)
{
    if (m_link)
        m_link->post({MessageKind::Loss, m_prefix + QStringLiteral("loss"),
                      eventPayload(kind, m_clock.localNow(), fields), false});
}

void FleetPublisher::reading(int increspature, int marea, const QDateTime &taken, qint64 missedBefore)
{
    // Called for every reading: times are compared as numbers, and dates made only when a message is.
    const qint64 ms = taken.toMSecsSinceEpoch();
    // Skipped for the first reading after a start or a pause (kNoTime). For example, a previous
    // reading at 10000 ms and this one at 11500 ms give 1500 > 1000, so a stall of 1.5 seconds is
    // reported.
    if (m_sinceMs != kNoTime && ms - m_sinceMs > kStallMs) {
        loss(QStringLiteral("stall"), {{QStringLiteral("from"), isoUtc(QDateTime::fromMSecsSinceEpoch(m_sinceMs, Qt::UTC))},
                                       {QStringLiteral("to"), isoUtc(taken)},
                                       {QStringLiteral("seconds"), double(ms - m_sinceMs) / 1000.0}});
    }
    if (missedBefore != 0) {
        QJsonObject f{{QStringLiteral("at"), isoUtc(taken)}};
        // Only a positive count adds to losses.
        if (missedBefore > 0) {
            f[QStringLiteral("missed")] = double(missedBefore);
            m_losses += missedBefore;
        } else {
            // The numbering went back: the device started again, how many were lost is not known.
            f[QStringLiteral("missed")] = QJsonValue();
        }
        loss(QStringLiteral("jump"), f);
    }
    ++m_readings;
    m_lastReading = taken;
    m_sinceMs = ms;
    // Any stall and jump losses are posted before the summary of the second this reading closes.
    if (const std::optional<SecondSummary> closed = m_summary.add(increspature, marea, ms))
        publishSummary(*closed);
    // Timed by reading time, not wall time. The first reading sends a status, then one every 10 s
    // of readings, for example at 0, 10000 and 20000 ms.
    if (m_statusMs == kNoTime || ms - m_statusMs >= kStatusEveryMs) {
        m_statusMs = ms;
        publishStatus();
    }
}

void FleetPublisher::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    if (running) {
        // A new run starts its counts from zero and forgets the last reading, so no stall is
        // measured across runs.
        m_readings = 0;
        m_losses = 0;
        m_lastReading = {};
        m_sinceMs = kNoTime;
        QJsonObject f;
        if (!m_file.isEmpty())
            f[QStringLiteral("file")] = m_file;
        event(QStringLiteral("start"), f);
    } else {
        // The last second is sent before the stop event.
        if (const std::optional<SecondSummary> s = m_summary.flush())
            publishSummary(*s);
        event(QStringLiteral("stop"), {{QStringLiteral("readings"), double(m_readings)}});
        // Cleared after the stop event, so the status sent below shows no file.
        m_file.clear();
    }
    publishStatus();
}

void FleetPublisher::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    // While not running, the flag is stored but nothing is sent.
    if (!m_running)
        return;
    // A pause is a gap on purpose, not a stall.
    m_sinceMs = kNoTime;
    event(paused ? QStringLiteral("pause") : QStringLiteral("resume"));
    publishStatus();
}

void FleetPublisher::setRecordingFile(const QString &path)
{
    if (path == m_file)
        return;
    m_file = path;
    // The event goes out only during a run; the status is refreshed either way.
    if (m_running)
        event(path.isEmpty() ? QStringLiteral("recording_end") : QStringLiteral("recording"),
              {{QStringLiteral("file"), path}});
    publishStatus();
}

void FleetPublisher::mark(qint32 record)
{
    event(QStringLiteral("mark"), {{QStringLiteral("record"), record}, {QStringLiteral("file"), m_file}});
}

void FleetPublisher::portLost(const QString &reason)
{
    loss(QStringLiteral("port_lost"), {{QStringLiteral("reason"), reason}});
}

void FleetPublisher::lineRate(double measured, double set)
{
    event(QStringLiteral("rate"), {{QStringLiteral("measured"), measured}, {QStringLiteral("set"), set}});
}

void FleetPublisher::sessionEnded()
{
    // Does nothing when already stopped, since setRunning ignores an unchanged state.
    setRunning(false);
}

} // namespace zelvane::fleet
