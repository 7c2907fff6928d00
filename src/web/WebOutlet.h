#pragma once

#include "web/LiveFeed.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <vector>

namespace zelvane {
class LiveSession;
}

namespace zelvane::web {

class WebServer;

// One recorder as the browser view follows it. It lives on its session's
// thread and is fed by the session's signals (attach()) or by a test; it
// gathers readings and hands them to the server ten times a second, and its
// state whenever that changes or at least once a second. Handing over is a
// post to the server's thread: nothing here waits for a viewer.
class WebRecorder : public QObject
{
    Q_OBJECT

public:
    WebRecorder(WebServer &server, int index, const QString &name, QObject *parent = nullptr);

    void attach(LiveSession &session);
    int index() const { return m_index; }
    // Hands over what was gathered now (the timer does so every 100 ms).
    void flush();

public Q_SLOTS:
    void reading(int increspature, int marea, const QDateTime &taken, qint64 missedBefore);
    void setRunning(bool running);
    void setPaused(bool paused);
    // The recording being written, empty when none. A new one clears a stop alarm.
    void setRecordingFile(const QString &path);
    void setResponding(bool responding, const QString &why);
    // The recording ended without being asked to (a failed write): an alarm
    // on the page until the next recording starts.
    void recordingFailed(const QString &reason);
    void setEnvironment(const QMap<QString, double> &values);

private:
    void statusChanged();

    WebServer &m_server;
    int m_index;
    RecorderStatus m_status;
    ReadingBatch m_batch;
    std::int64_t m_count = 0;
    bool m_running = false;
    bool m_paused = false;
    bool m_statusDirty = true;
    qint64 m_statusSentMs = 0;
    QTimer m_timer;
};

// The browser view's outlet: one WebRecorder per session it is given. One
// session today; the list is how several recorders plug in.
class WebOutlet : public QObject
{
    Q_OBJECT

public:
    struct Source
    {
        QString name;
        LiveSession *session = nullptr; // none: the recorder is fed by hand
    };

    WebOutlet(WebServer &server, const QList<Source> &sources, QObject *parent = nullptr);
    WebRecorder *recorder(int index) const { return m_recorders.value(index); }
    int count() const { return int(m_recorders.size()); }

private:
    QList<WebRecorder *> m_recorders;
};

} // namespace zelvane::web
