/*
 * Wraps one libmosquitto client whose network loop runs on libmosquitto's own thread, started in
 * the constructor. The callbacks run on that thread and write under the mutex, while the accessors
 * read under it from the test's thread. Each successful connect subscribes to the filter again.
 * subscribed() turns true at the first acknowledgement, so a test can wait on it before
 * publishing.
 */
#pragma once

// A subscriber of the test's own, on libmosquitto: a persistent session at
// QoS 1 (so a broker restarted meanwhile keeps what arrived for it) that
// reconnects by itself and keeps every message it got, in order.

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <mosquitto.h>

#include <mutex>

namespace zelvane::test {

struct Received
{
    QString topic;
    QByteArray payload;
    bool retained = false;
    // Gives an empty object when the payload does not parse as a JSON object.
    QJsonObject json() const { return QJsonDocument::fromJson(payload).object(); }
};

class TestSubscriber
{
public:
    TestSubscriber(const QString &id, int port, const QString &filter) : m_filter(filter.toUtf8())
    {
        mosquitto_lib_init();
        // clean_session is false, so the broker keeps the session under this id. The last argument
        // is the userdata that each callback casts back to the object.
        m_mosq = mosquitto_new(id.toUtf8().constData(), false, this);
        mosquitto_int_option(m_mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
        mosquitto_connect_callback_set(m_mosq, [](mosquitto *m, void *self, int rc) {
            // This also runs on every reconnect, so the subscription is restored whatever the
            // broker kept.
            if (rc == 0)
                mosquitto_subscribe(m, nullptr, static_cast<TestSubscriber *>(self)->m_filter.constData(), 1);
        });
        mosquitto_subscribe_callback_set(m_mosq, [](mosquitto *, void *self, int, int, const int *) {
            auto *s = static_cast<TestSubscriber *>(self);
            std::lock_guard lock(s->m_mutex);
            // Nothing resets this flag, so it stays true across disconnects.
            s->m_subscribed = true;
        });
        mosquitto_message_callback_set(m_mosq, [](mosquitto *, void *self, const mosquitto_message *msg) {
            auto *s = static_cast<TestSubscriber *>(self);
            std::lock_guard lock(s->m_mutex);
            s->m_messages.append({QString::fromUtf8(msg->topic),
                                  QByteArray(static_cast<const char *>(msg->payload), msg->payloadlen), msg->retain});
        });
        // Reconnects every second, with no backoff.
        mosquitto_reconnect_delay_set(m_mosq, 1, 1, false);
        // Returns before the connection exists. 60 is the keepalive in seconds.
        mosquitto_connect_async(m_mosq, "127.0.0.1", port, 60);
        mosquitto_loop_start(m_mosq);
    }
    ~TestSubscriber()
    {
        mosquitto_disconnect(m_mosq);
        // The disconnect comes first, so the loop thread can end by itself without being forced.
        mosquitto_loop_stop(m_mosq, false);
        mosquitto_destroy(m_mosq);
    }

    bool subscribed()
    {
        std::lock_guard lock(m_mutex);
        return m_subscribed;
    }
    // The copy is taken under the lock, so later messages do not change it. An empty topicEnd
    // returns every message.
    QList<Received> messages(const QString &topicEnd = {})
    {
        std::lock_guard lock(m_mutex);
        QList<Received> out;
        for (const Received &r : m_messages) {
            if (topicEnd.isEmpty() || r.topic.endsWith(topicEnd))
                out << r;
        }
        return out;
    }
    // The payload of the last message on a topic ending so, if any.
    QJsonObject last(const QString &topicEnd)
    {
        const QList<Received> all = messages(topicEnd);
        return all.isEmpty() ? QJsonObject() : all.last().json();
    }

private:
    mosquitto *m_mosq = nullptr;
    QByteArray m_filter;
    std::mutex m_mutex;
    bool m_subscribed = false;
    QList<Received> m_messages;
};

} // namespace zelvane::test
