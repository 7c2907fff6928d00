/*
 * Gathers one recorder's readings and status and passes them to the server. reading() appends to
 * the current ReadingBatch and updates the counters. A 100 ms timer calls flush(), which moves the
 * batch out and publishes it, and sends the status when it is marked changed or a second has
 * passed. The set* slots and recordingFailed update RecorderStatus and recompute its state through
 * statusChanged(). WebOutlet creates one recorder per source, indexed by position, and attaches
 * the ones that have a session.
 */
#include "web/WebOutlet.h"

#include "engine/live/LiveSession.h"
#include "web/WebServer.h"

namespace zelvane::web {

WebRecorder::WebRecorder(WebServer &server, int index, const QString &name, QObject *parent)
    : QObject(parent), m_server(server), m_index(index)
{
    m_status.name = name;
    m_batch.recorder = index;
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &WebRecorder::flush);
    m_timer.start();
}

void WebRecorder::attach(LiveSession &session)
{
    connect(&session, &LiveSession::readingTaken, this, [this](const TakenReading &r) {
        reading(r.reading[0], r.reading[1], r.taken, r.missedBefore);
    });
    connect(&session, &LiveSession::runningChanged, this, &WebRecorder::setRunning);
    connect(&session, &LiveSession::pauseChanged, this, &WebRecorder::setPaused);
    connect(&session, &LiveSession::environmentChanged, this,
            [this, &session] { setEnvironment(session.latestEnvironment()); });
    setRunning(session.isRunning());
}

void WebRecorder::reading(int increspature, int marea, const QDateTime &taken, qint64 missedBefore)
{
    const qint64 ms = taken.toMSecsSinceEpoch();
    // An empty batch means the previous one was flushed, so this reading starts a new batch and
    // fixes its first count, start time and missed count.
    if (m_batch.increspature.empty()) {
        m_batch.first = m_count;
        m_batch.startMs = ms;
        m_batch.missed = 0;
    }
    m_batch.increspature.push_back(std::uint8_t(increspature));
    m_batch.marea.push_back(std::uint8_t(marea));
    m_batch.offsetsMs.push_back(std::int32_t(ms - m_batch.startMs));
    if (missedBefore != 0) {
        // Any negative missedBefore counts as one lost reading; a value of 3 adds 3 to both the
        // batch and the session's losses.
        const qint64 lost = missedBefore > 0 ? missedBefore : 1;
        m_batch.missed += lost;
        m_status.losses += lost;
    }
    ++m_count;
    m_status.readings = m_count;
    m_status.lastReadingMs = ms;
}

void WebRecorder::flush()
{
    if (!m_batch.increspature.empty()) {
        ReadingBatch out;
        out.recorder = m_index;
        // Swapping with a fresh batch that already carries the index leaves m_batch empty but
        // still tagged with this recorder, so the next reading starts a new batch.
        std::swap(out, m_batch);
        m_server.publish(std::move(out));
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Counts move with every reading: once a second is enough for them.
    if (m_statusDirty || now - m_statusSentMs >= 1000) {
        m_server.setStatus(m_index, m_status);
        m_statusDirty = false;
        m_statusSentMs = now;
    }
}

void WebRecorder::statusChanged()
{
    if (!m_running)
        m_status.state = QStringLiteral("stopped");
    else if (m_paused)
        m_status.state = QStringLiteral("paused");
    else
        m_status.state = m_status.file.isEmpty() ? QStringLiteral("live") : QStringLiteral("recording");
    // Only marks the status for sending; the next flush delivers it.
    m_statusDirty = true;
}

void WebRecorder::setRunning(bool running)
{
    // Only a change from stopped to running resets the counts; a repeated true keeps them.
    if (running && !m_running) {
        // A new session counts its readings from zero, as the page's chart does.
        m_count = 0;
        m_status.readings = 0;
        m_status.losses = 0;
    }
    m_running = running;
    statusChanged();
}

void WebRecorder::setPaused(bool paused)
{
    m_paused = paused;
    statusChanged();
}

void WebRecorder::setRecordingFile(const QString &path)
{
    m_status.file = path;
    if (!path.isEmpty())
        m_status.stopReason.clear();
    statusChanged();
}

void WebRecorder::setResponding(bool responding, const QString &why)
{
    m_status.responding = responding;
    m_status.why = responding ? QString() : why;
    statusChanged();
}

void WebRecorder::recordingFailed(const QString &reason)
{
    m_status.stopReason = reason;
    m_status.file.clear();
    statusChanged();
}

void WebRecorder::setEnvironment(const QMap<QString, double> &values)
{
    m_status.environment = values;
    // Environment values do not affect the state word, so only the dirty flag is set.
    m_statusDirty = true;
}

WebOutlet::WebOutlet(WebServer &server, const QList<Source> &sources, QObject *parent) : QObject(parent)
{
    for (const Source &s : sources) {
        // The index is the position in sources, which is what recorder(index) looks up.
        auto *r = new WebRecorder(server, int(m_recorders.size()), s.name, this);
        if (s.session)
            r->attach(*s.session);
        m_recorders.append(r);
    }
}

} // namespace zelvane::web
