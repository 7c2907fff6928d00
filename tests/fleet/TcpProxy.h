#pragma once

// A loopback relay between a client and the broker that the test can cut and
// restore: the network between a greenhouse machine and its broker going
// down and coming back, while the broker and its other clients carry on.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace zelvane::test {

class TcpProxy : public QObject
{
public:
    explicit TcpProxy(int target) : m_target(target)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *in = m_server.nextPendingConnection()) {
                auto *out = new QTcpSocket(this);
                out->connectToHost(QStringLiteral("127.0.0.1"), quint16(m_target));
                const auto relay = [](QTcpSocket *from, QTcpSocket *to) {
                    connect(from, &QTcpSocket::readyRead, to, [from, to] { to->write(from->readAll()); });
                    connect(from, &QTcpSocket::disconnected, to, [to] { to->disconnectFromHost(); });
                };
                relay(in, out);
                relay(out, in);
                m_sockets << in << out;
            }
        });
    }

    bool open()
    {
        if (!m_server.listen(QHostAddress::LocalHost, quint16(port)))
            return false;
        port = m_server.serverPort();
        return true;
    }
    // Every connection dropped at once, and none taken until restore().
    void cut()
    {
        m_server.close();
        for (const QPointer<QTcpSocket> &s : std::as_const(m_sockets)) {
            if (s)
                s->abort();
        }
        m_sockets.clear();
    }
    bool restore() { return open(); }

    int port = 0;

private:
    int m_target;
    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_sockets;
};

} // namespace zelvane::test
