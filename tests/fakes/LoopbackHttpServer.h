#pragma once

// Needs Qt Network: only the suites that link it include this header.
#include <QByteArrayList>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace zelvane::test {

// A tiny HTTP server on the loopback address, serving every request with the
// Set-Cookie lines the test gives. In hold mode requests are kept unanswered
// until release() (a server that accepts and stays silent).
class LoopbackHttpServer
{
public:
    QByteArrayList setCookies; // one Set-Cookie header each
    bool hold = false;
    QByteArrayList paths;      // the path of every request, in order

    LoopbackHttpServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { readFrom(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QUrl base() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
    }

    // Answers the requests held so far.
    void release()
    {
        hold = false;
        const QList<QTcpSocket *> waiting = m_held;
        m_held.clear();
        for (QTcpSocket *socket : waiting)
            answer(socket);
    }

private:
    void readFrom(QTcpSocket *socket)
    {
        QByteArray request = socket->property("request").toByteArray() + socket->readAll();
        socket->setProperty("request", request);
        if (!request.contains("\r\n\r\n") || socket->property("seen").toBool())
            return;
        socket->setProperty("seen", true);
        const QByteArrayList words = request.left(request.indexOf("\r\n")).split(' ');
        paths << (words.size() > 1 ? words.at(1) : QByteArray());
        if (hold)
            m_held << socket;
        else
            answer(socket);
    }

    void answer(QTcpSocket *socket)
    {
        const QByteArray body = "<html><body>Zelvane</body></html>";
        QByteArray reply = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n";
        for (const QByteArray &cookie : setCookies)
            reply += "Set-Cookie: " + cookie + "\r\n";
        reply += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        socket->write(reply);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QList<QTcpSocket *> m_held;
};

} // namespace zelvane::test
