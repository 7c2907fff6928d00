/*
 * Runs a broker as a child process whose configuration, password file, certificates, log and
 * persisted state all live in one temporary folder that the object owns. setUp() must come first:
 * it picks three distinct loopback ports, makes the certificates with openssl, writes the password
 * file with mosquitto_passwd, writes the configuration and then calls start(). After that, stop()
 * and start() may be repeated; each run reads the same configuration, so the port fields stay
 * valid, and appends to the same log. The destructor stops any running broker.
 */
#pragma once

// Debian's mosquitto on a free loopback port, for the suites that need a real
// broker: anonymous on one listener, user and password on a second one.
// Sessions and retained messages persist across stop() and start(), as a
// broker restarted by its service manager keeps them.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zelvane::test {

// A port nothing listens on now, on 127.0.0.1.
inline int freeLoopbackPort()
{
    // Binding to port 0 lets the kernel choose a free port, which getsockname reads back. The
    // socket is closed before returning, so the broker can bind that port itself. If bind or
    // getsockname fails, the result is 0.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

class BrokerProcess
{
public:
    static constexpr const char *kUser = "serra";
    static constexpr const char *kPassword = "pomodoro-42";

    BrokerProcess() = default;
    ~BrokerProcess() { stop(); }

    static QString brokerProgram()
    {
        // The two usual install paths are tried before PATH is searched. An empty result means
        // there is no broker, and setUp() then returns false.
        for (const char *p : {"/usr/sbin/mosquitto", "/usr/bin/mosquitto"}) {
            if (QFile::exists(QLatin1String(p)))
                return QLatin1String(p);
        }
        return QStandardPaths::findExecutable(QStringLiteral("mosquitto"));
    }

    // Writes the configuration and the password file, and starts the broker.
    bool setUp()
    {
        if (brokerProgram().isEmpty() || !m_dir.isValid())
            return false;
        // Each probe closes its socket at once, so a later call can hand back a port already
        // picked. The loops draw again until all three ports differ.
        port = freeLoopbackPort();
        passwordPort = freeLoopbackPort();
        while (passwordPort == port)
            passwordPort = freeLoopbackPort();
        tlsPort = freeLoopbackPort();
        while (tlsPort == port || tlsPort == passwordPort)
            tlsPort = freeLoopbackPort();
        if (!makeCertificates())
            return false;
        // -c creates the file afresh and -b takes the password from the arguments. The file is
        // then limited to its owner.
        const QString passwords = m_dir.filePath(QStringLiteral("passwords"));
        QProcess pw;
        pw.start(QStringLiteral("mosquitto_passwd"),
                 {QStringLiteral("-b"), QStringLiteral("-c"), passwords, QLatin1String(kUser), QLatin1String(kPassword)});
        if (!pw.waitForFinished(10000) || pw.exitCode() != 0)
            return false;
        QFile::setPermissions(passwords, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The user line names the current account, or root when getpwuid finds no entry.
        const passwd *me = ::getpwuid(::getuid());
        QFile conf(m_dir.filePath(QStringLiteral("mosquitto.conf")));
        if (!conf.open(QIODevice::WriteOnly))
            return false;
        // The two-argument arg() fills every %1 and %2. Each later arg() fills the lowest number
        // still left, so %3 to %6 take port, passwordPort, passwords and tlsPort in that order.
        // With per-listener settings, each listener keeps its own rules: the first is anonymous,
        // the second needs the password file, and the third is TLS with the certificates made
        // above.
        conf.write(QStringLiteral("per_listener_settings true\n"
                                  "user %1\n"
                                  "persistence true\n"
                                  "persistence_location %2/\n"
                                  "log_dest stderr\n"
                                  "listener %3 127.0.0.1\n"
                                  "allow_anonymous true\n"
                                  "listener %4 127.0.0.1\n"
                                  "allow_anonymous false\n"
                                  "password_file %5\n"
                                  "listener %6 127.0.0.1\n"
                                  "allow_anonymous true\n"
                                  "cafile %2/ca.pem\n"
                                  "certfile %2/server.pem\n"
                                  "keyfile %2/server.key\n")
                       .arg(QString::fromLocal8Bit(me ? me->pw_name : "root"), m_dir.path())
                       .arg(port)
                       .arg(passwordPort)
                       .arg(passwords)
                       .arg(tlsPort)
                       .toUtf8());
        conf.close();
        return start();
    }

    bool start()
    {
        // Output and errors merge into broker.log, opened for append, so log() returns the output
        // of every run since setUp().
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(m_dir.filePath(QStringLiteral("broker.log")), QIODevice::Append);
        m_process.start(brokerProgram(), {QStringLiteral("-c"), m_dir.filePath(QStringLiteral("mosquitto.conf"))});
        if (!m_process.waitForStarted(5000))
            return false;
        // Ready once both listeners take connections.
        QElapsedTimer t;
        t.start();
        // All three ports must accept a connection. The loop polls every 20 ms for up to 10 s, and
        // it returns false at once if the broker exits, for example on a bad configuration.
        while (t.elapsed() < 10000) {
            if (accepts(port) && accepts(passwordPort) && accepts(tlsPort))
                return true;
            if (m_process.state() == QProcess::NotRunning)
                return false;
            QTest::qWait(20);
        }
        return false;
    }

    // As a service manager stops it: SIGTERM, and the broker saves its sessions.
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        // terminate() sends SIGTERM. kill() follows only if the broker is still running after 10
        // s.
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    QString log() const
    {
        QFile f(m_dir.filePath(QStringLiteral("broker.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QString folder() const { return m_dir.path(); }
    // The authority that signed the TLS listener's certificate, made for the name "localhost" only.
    QString caFile() const { return m_dir.filePath(QStringLiteral("ca.pem")); }

    int port = 0;
    int passwordPort = 0;
    int tlsPort = 0;

private:
    bool makeCertificates()
    {
        // Each openssl step runs in the folder, so the relative file names land there. A step
        // fails on timeout, crash or a non-zero exit, and && stops the chain at the first failure.
        // The self-signed CA then signs the server certificate, with the subjectAltName read from
        // server.ext.
        const auto run = [this](const QStringList &args) {
            QProcess p;
            p.setWorkingDirectory(m_dir.path());
            p.start(QStringLiteral("openssl"), args);
            return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        };
        QFile ext(m_dir.filePath(QStringLiteral("server.ext")));
        if (!ext.open(QIODevice::WriteOnly) || ext.write("subjectAltName=DNS:localhost\n") < 0)
            return false;
        ext.close();
        return run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days",
                    "2", "-subj", "/CN=Zelvane test CA"})
               && run({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr", "-subj",
                       "/CN=localhost"})
               && run({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                       "-out", "server.pem", "-days", "2", "-extfile", "server.ext"});
    }

    // A connection made within 200 ms counts as listening. The socket closes when it goes out of
    // scope.
    static bool accepts(int p)
    {
        QTcpSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), quint16(p));
        return s.waitForConnected(200);
    }

    // The folder and every file in it are removed when the object is destroyed.
    QTemporaryDir m_dir;
    QProcess m_process;
};

} // namespace zelvane::test
