#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace zelvane::test {

// A pseudo-terminal pair standing in for a recorder on a serial port: the
// test writes the device's lines into the master end, the recorder opens the
// slave end by its path. Closing the master is the device being unplugged.
// Link with util.
class PtyPair
{
public:
    PtyPair()
    {
        char name[256] = {};
        if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
            return;
        m_path = QString::fromLocal8Bit(name);
        // No echo and no line editing, as on a real serial line.
        termios t{};
        tcgetattr(m_slave, &t);
        cfmakeraw(&t);
        tcsetattr(m_slave, TCSANOW, &t);
        fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
        // A tool the test starts must not inherit the device's end, or
        // closing it here would unplug nothing.
        fcntl(m_master, F_SETFD, FD_CLOEXEC);
        fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    }
    ~PtyPair()
    {
        hangUp();
        if (m_slave >= 0)
            ::close(m_slave);
    }
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    const QString &path() const { return m_path; }

    // Writes all of `bytes`. A terminal holds a few kilobytes: a longer
    // write waits for the recorder's thread to read, for at most 2 s without
    // progress.
    bool write(const QByteArray &bytes)
    {
        qsizetype done = 0;
        QElapsedTimer stuck;
        stuck.start();
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_master, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EAGAIN && stuck.elapsed() < 2000) {
                QThread::usleep(200);
                continue;
            }
            if (n <= 0)
                return false;
            done += n;
            stuck.restart();
        }
        return true;
    }
    // What the recorder sent so far.
    QByteArray readSent()
    {
        QByteArray all;
        char chunk[512];
        for (ssize_t n; (n = ::read(m_master, chunk, sizeof chunk)) > 0;)
            all.append(chunk, n);
        return all;
    }
    // Runs the event loop until `done` holds, for at most `ms`. Polls without
    // sleeping, since a line written to the pair arrives at once.
    template <class Predicate>
    static bool pumpUntil(Predicate done, int ms = 2000)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done()) {
            if (waited.elapsed() > ms)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }
    // Waits for `done` without running the event loop, for at most `ms`: for
    // what the recorder's own thread does, such as reading a line.
    template <class Predicate>
    static bool spinUntil(Predicate done, int ms = 2000)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done()) {
            if (waited.elapsed() > ms)
                return false;
            QThread::yieldCurrentThread();
        }
        return true;
    }
    void hangUp()
    {
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
    }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_path;
};

} // namespace zelvane::test
