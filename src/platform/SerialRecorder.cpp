#include "platform/SerialRecorder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QElapsedTimer>
#include <QMutex>
#include <QSerialPort>
#include <QWaitCondition>

#include <atomic>
#include <cerrno>
#include <deque>

#include <poll.h>

namespace zelvane {

namespace {
// How often the silence is looked at while no session reads.
constexpr int kWatchdogMs = 250;

} // namespace

// What the port's thread hands to the recorder's.
struct SerialRecorder::Shared
{
    QMutex mutex;
    QWaitCondition changed;
    struct Queued
    {
        TimedReading reading;
        std::int64_t arrivedMs; // on the recorder's clock
    };
    std::deque<Queued> queue;       // guarded by mutex
    std::vector<EnvironmentReading> environment; // guarded; ageMs holds the arrival time until taken
    std::int64_t dropped = 0;       // guarded; owed to the next reading
    bool spoke = false;             // guarded; a valid line came since the start
    bool lost = false;              // guarded; the device went away
    QString deviceId;               // guarded; what the device answered to "I?"
    // Bumped by every start and stop, so a reopen asked for before them is
    // not carried out after them.
    std::atomic<int> generation{0};
    std::atomic<std::int64_t> lastValidAt{0};
    std::atomic<long long> linesRead{0};
    std::atomic<long long> linesSkipped{0};
    std::atomic<bool> sensorOnly{false};
};

// Owns the port on its own thread: reads it as data comes, parses lines and
// queues the readings. Never waits for the recorder's thread.
class SerialRecorder::PortReader : public QObject
{
public:
    PortReader(std::shared_ptr<Shared> shared, const Clock &clock, SerialRecorder *owner)
        : m_shared(std::move(shared))
        , m_clock(clock)
        , m_owner(owner)
    {
    }

    // Empty when the port is open at `baud`, 8N1; the reason otherwise.
    // `fresh`: a new start, whose waiting input was sent before anyone
    // listened; on a reopen it is what the device sent since it came back.
    QString open(const QString &name, qint32 baud, bool fresh)
    {
        close(false);
        m_name = name;
        m_port = new QSerialPort(this);
        m_port->setPortName(name);
        // A bare name ("ttyUSB0") is one of /dev, as the port takes it.
        m_systemPath = name.contains(u'/') ? name : QStringLiteral("/dev/") + name;
        if (!m_port->open(QIODevice::ReadWrite)) {
            const QString why = QCoreApplication::translate("zelvane::SerialRecorder", "Impossibile aprire la porta %1 del registratore: %2.")
                                    .arg(name, m_port->errorString());
            close(false);
            return why;
        }
        const bool set = m_port->setBaudRate(baud) && m_port->setDataBits(QSerialPort::Data8)
                         && m_port->setParity(QSerialPort::NoParity) && m_port->setStopBits(QSerialPort::OneStop)
                         && m_port->setFlowControl(QSerialPort::NoFlowControl);
        if (!set) {
            const QString why =
                QCoreApplication::translate("zelvane::SerialRecorder", "La porta %1 non accetta %2 baud, 8N1: %3.").arg(name).arg(baud).arg(m_port->errorString());
            close(false);
            return why;
        }
        if (fresh)
            m_port->clear(QSerialPort::Input);
        connect(m_port, &QSerialPort::readyRead, this, &PortReader::readLines);
        connect(m_port, &QSerialPort::errorOccurred, this, &PortReader::portError);
        m_port->write("I?\n");
        m_askedAfterFirstLine = false;
        return {};
    }

    // Tries `paths`, then any port with the USB serial number `usbSerial`,
    // and tells the owner whether one opened. Never blocks the owner.
    void reopen(const QStringList &paths, const QString &usbSerial, qint32 baud, int generation)
    {
        bool opened = false;
        QString path;
        if (generation == m_shared->generation) {
            QStringList tries = paths;
            if (!usbSerial.isEmpty()) {
                for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
                    if (info.serialNumber() == usbSerial)
                        tries << info.systemLocation();
            }
            for (const QString &candidate : tries) {
                if (!QFileInfo::exists(candidate))
                    continue;
                {
                    QMutexLocker lock(&m_shared->mutex);
                    m_shared->spoke = false;
                    m_shared->lost = false;
                }
                if (open(candidate, baud, false).isEmpty()) {
                    opened = true;
                    path = candidate;
                    break;
                }
            }
        }
        SerialRecorder *owner = m_owner;
        QMetaObject::invokeMethod(
            owner, [owner, opened, path, generation] { owner->reopened(opened, path, generation); }, Qt::QueuedConnection);
    }

    void close(bool sendQueued)
    {
        if (!m_port)
            return;
        m_port->disconnect(this);
        // Commands still queued (the lamp switched off as the recording
        // ended) must reach a device that is still there before the port goes.
        if (sendQueued && m_port->isOpen() && m_port->bytesToWrite() > 0)
            m_port->waitForBytesWritten(200);
        m_port->close();
        delete m_port;
        m_port = nullptr;
        m_lines.clear();
        m_sequence.reset();
        m_largestSequence = 0;
    }

    void send(const QByteArray &line)
    {
        if (m_port && m_port->isOpen())
            m_port->write(line + '\n');
    }

    // Takes what waits in the port now, before anyone calls the device silent.
    void readWaiting()
    {
        if (!m_port || !m_port->isOpen())
            return;
        // readyRead, and with it readLines, comes from inside the wait.
        m_port->waitForReadyRead(0);
        if (m_port)
            m_port->clearError();
    }

    // See takeWaitingBeforeNoticeForTest().
    void takeWaitingBeforeNotice()
    {
        if (!m_port || !m_port->isOpen())
            return;
        pollfd ready{int(m_port->handle()), POLLIN, 0};
        if (::poll(&ready, 1, 2000) <= 0)
            return;
        // Queued now, it runs ahead of the port's own notice of the bytes in
        // the next turn of the event loop, and leaves errno as a
        // non-blocking read that found nothing would.
        QMetaObject::invokeMethod(
            this,
            [this] {
                readWaiting();
                errno = EAGAIN;
            },
            Qt::QueuedConnection);
    }

private:
    void readLines()
    {
        const QByteArray bytes = m_port->readAll();
        const std::int64_t now = m_clock.nowMs();
        std::vector<TimedReading> readings;
        m_environmentCame = false;
        m_shared->linesSkipped += m_lines.feed(bytes, [&](QByteArrayView line) { takeLine(line, readings); });
        if (m_environmentCame && m_shared->sensorOnly) {
            m_shared->lastValidAt = now;
            QMutexLocker lock(&m_shared->mutex);
            m_shared->spoke = true;
            m_shared->changed.wakeAll();
        }
        if (readings.empty())
            return;
        m_shared->lastValidAt = now;
        QMutexLocker lock(&m_shared->mutex);
        for (TimedReading &r : readings) {
            if (m_shared->queue.size() >= kQueueLimit) {
                ++m_shared->dropped;
                continue;
            }
            if (m_shared->dropped > 0) {
                r.missedBefore = r.missedBefore < 0 ? -1 : r.missedBefore + m_shared->dropped;
                m_shared->dropped = 0;
            }
            m_shared->queue.push_back({r, now});
        }
        m_shared->spoke = true;
        // A board that resets when its port opens missed the first question.
        if (!m_askedAfterFirstLine && m_shared->deviceId.isEmpty() && m_port) {
            m_askedAfterFirstLine = true;
            m_port->write("I?\n");
        }
        // Counted once takeable, so whoever sees the count can take the line.
        m_shared->linesRead += qint64(readings.size());
        m_shared->changed.wakeAll();
    }

    void takeLine(QByteArrayView text, std::vector<TimedReading> &readings)
    {
        if (const std::optional<QString> id = parseIdentityLine(text)) {
            QMutexLocker lock(&m_shared->mutex);
            m_shared->deviceId = *id;
            return;
        }
        if (const auto values = parseEnvironmentLine(text)) {
            queueEnvironment(*values);
            return;
        }
        const std::optional<Line> line = parseProtocolLine(text);
        if (!line) {
            ++m_shared->linesSkipped;
            return;
        }
        if (!line->environment.isEmpty())
            queueEnvironment(line->environment);
        TimedReading r{line->increspature, line->marea, 0, 0};
        if (line->sequence && m_sequence)
            r.missedBefore = missedBetween(*m_sequence, *line->sequence, m_largestSequence);
        m_sequence = line->sequence;
        // A counter that went back (a device that restarted) starts its
        // width over.
        if (line->sequence)
            m_largestSequence = r.missedBefore < 0 ? *line->sequence : std::max(m_largestSequence, *line->sequence);
        readings.push_back(r);
    }

    void queueEnvironment(const QList<std::pair<QString, double>> &values)
    {
        m_environmentCame = true;
        QMutexLocker lock(&m_shared->mutex);
        // A device that sends nothing else: a bound, as for the readings.
        if (m_shared->environment.size() < kQueueLimit)
            m_shared->environment.push_back({values, m_clock.nowMs()});
    }

    void portError(QSerialPort::SerialPortError error)
    {
        // Only a lost device ends the recorder; a failed open is reported where
        // it happens, and timeouts belong to the waits that asked for them.
        if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError)
            return;
        if (!m_port || !m_port->isOpen())
            return;
        // The port reports an error for any read that found nothing, as when
        // its notice of bytes comes after another read took them (the
        // silence check's, on a busy machine), and names whatever errno was
        // left behind. Only the device itself says whether it went.
        if (!deviceGone(int(m_port->handle()), m_systemPath)) {
            m_port->clearError();
            // A read that found nothing stops the port's notices of new bytes
            // until the next read of the port: read now, what waits and
            // what comes.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_port && m_port->isOpen())
                        readLines();
                },
                Qt::QueuedConnection);
            return;
        }
        {
            QMutexLocker lock(&m_shared->mutex);
            if (m_shared->lost)
                return;
            m_shared->lost = true;
            m_shared->changed.wakeAll();
        }
        // The system's own words here are whatever the last call left behind
        // ("Inappropriate ioctl for device"): they would only mislead.
        const QString message =
            QCoreApplication::translate("zelvane::SerialRecorder", "Il registratore sulla porta %1 si è scollegato.").arg(m_name);
        SerialRecorder *owner = m_owner;
        QMetaObject::invokeMethod(owner, [owner, message] { owner->deviceLost(message); }, Qt::QueuedConnection);
    }

    std::shared_ptr<Shared> m_shared;
    const Clock &m_clock;
    SerialRecorder *m_owner;
    QSerialPort *m_port = nullptr;
    QString m_name; // as the user gave it; the port shortens it
    QString m_systemPath; // the device file the port opened
    LineSplitter m_lines;
    bool m_askedAfterFirstLine = false;
    bool m_environmentCame = false; // in the bytes being read
    std::optional<std::uint64_t> m_sequence;
    std::uint64_t m_largestSequence = 0;
};

SerialRecorder::SerialRecorder(QString portName, qint32 baud, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_portName(std::move(portName))
    , m_baud(baud)
    , m_clock(clock)
    , m_shared(std::make_shared<Shared>())
{
    m_reader = new PortReader(m_shared, m_clock, this);
    m_reader->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_reader, &QObject::deleteLater);
    m_thread.setObjectName(QStringLiteral("porta %1").arg(m_portName));
    m_thread.start();
    m_watchdog.setInterval(kWatchdogMs);
    connect(&m_watchdog, &QTimer::timeout, this, &SerialRecorder::checkSilence);
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, &SerialRecorder::retry);
}

SerialRecorder::~SerialRecorder()
{
    // No failure is reported for a recorder that goes away on purpose.
    closePort(false);
    m_thread.quit();
    m_thread.wait();
}

bool SerialRecorder::deviceGone(int descriptor, const QString &path)
{
    if (descriptor < 0)
        return true;
    pollfd state{descriptor, POLLIN, 0};
    int ready;
    do
        ready = ::poll(&state, 1, 0);
    while (ready < 0 && errno == EINTR);
    // A terminal whose device went (unplugged, or the far end of a pseudo-
    // terminal closed) is hung up: reads end in EIO or nothing, for good.
    if (ready < 0 || (state.revents & (POLLHUP | POLLERR | POLLNVAL)))
        return true;
    return !path.isEmpty() && !QFileInfo::exists(path);
}

void SerialRecorder::takeWaitingBeforeNoticeForTest()
{
    PortReader *reader = m_reader;
    QMetaObject::invokeMethod(reader, [reader] { reader->takeWaitingBeforeNotice(); }, Qt::QueuedConnection);
}

void SerialRecorder::setSensorOnly(bool sensorOnly)
{
    m_shared->sensorOnly = sensorOnly;
}

bool SerialRecorder::sensorOnly() const
{
    return m_shared->sensorOnly;
}

bool SerialRecorder::hasReading() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->spoke;
}

long long SerialRecorder::linesRead() const
{
    return m_shared->linesRead;
}

long long SerialRecorder::linesSkipped() const
{
    return m_shared->linesSkipped;
}

void SerialRecorder::StartDevice()
{
    // A device lost since it last spoke is being tried again already: a
    // session that starts now waits for it as for any lost device.
    if (m_open || m_retrying)
        return;
    m_failure.clear();
    m_latest.reset();
    m_retry.stop();
    m_retrying = false;
    m_everSpoke = false;
    m_reconnects = 0;
    ++m_shared->generation;
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->queue.clear();
        m_shared->dropped = 0;
        m_shared->spoke = false;
        m_shared->lost = false;
        m_shared->deviceId.clear();
    }
    QString why;
    QMetaObject::invokeMethod(
        m_reader, [&] { why = m_reader->open(m_portName, m_baud, true); }, Qt::BlockingQueuedConnection);
    if (!why.isEmpty()) {
        if (m_waitsForDevice) {
            learnStableName();
            lose(why);
            return;
        }
        fail(why);
        return;
    }
    m_open = true;
    m_shared->lastValidAt = m_clock.nowMs();
    m_watchdog.start();
    learnStableName();
}

void SerialRecorder::StopDevice()
{
    m_watchdog.stop();
    m_retry.stop();
    m_retrying = false;
    ++m_shared->generation;
    closePort(true);
}

void SerialRecorder::learnStableName()
{
    m_stableName = m_portName;
    m_byIdName.clear();
    m_usbIdentity.clear();
    m_usbSerial.clear();
    const QString device = QFileInfo(m_portName).canonicalFilePath();
    const QDir byId(QStringLiteral("/dev/serial/by-id"));
    for (const QFileInfo &link : byId.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (!device.isEmpty() && link.canonicalFilePath() == device) {
            m_byIdName = link.fileName();
            m_stableName = link.absoluteFilePath();
            break;
        }
    }
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        if (device.isEmpty() || QFileInfo(info.systemLocation()).canonicalFilePath() != device)
            continue;
        if (info.hasVendorIdentifier() && info.hasProductIdentifier() && !info.serialNumber().isEmpty()) {
            m_usbSerial = info.serialNumber();
            m_usbIdentity = QStringLiteral("usb:%1:%2:%3")
                                .arg(info.vendorIdentifier(), 4, 16, QLatin1Char('0'))
                                .arg(info.productIdentifier(), 4, 16, QLatin1Char('0'))
                                .arg(m_usbSerial);
        }
        break;
    }
}

QString SerialRecorder::identity() const
{
    {
        QMutexLocker lock(&m_shared->mutex);
        if (!m_shared->deviceId.isEmpty())
            return QStringLiteral("id:") + m_shared->deviceId;
    }
    if (!m_byIdName.isEmpty())
        return m_byIdName;
    if (!m_usbIdentity.isEmpty())
        return m_usbIdentity;
    return m_portName;
}

void SerialRecorder::lose(const QString &why)
{
    m_latest.reset();
    closePort(false);
    if (m_retrying)
        return; // a port opened again that stayed silent: still not responding
    m_retrying = true;
    m_retry.start();
    Q_EMIT respondingChanged(false, why);
}

void SerialRecorder::retry()
{
    if (!m_retrying || m_open)
        return;
    QStringList paths{m_stableName};
    if (m_portName != m_stableName)
        paths << m_portName;
    PortReader *reader = m_reader;
    const QString usbSerial = m_usbSerial;
    const qint32 baud = m_baud;
    const int generation = m_shared->generation;
    QMetaObject::invokeMethod(
        reader, [reader, paths, usbSerial, baud, generation] { reader->reopen(paths, usbSerial, baud, generation); },
        Qt::QueuedConnection);
}

void SerialRecorder::reopened(bool ok, const QString &path, int generation)
{
    Q_UNUSED(path);
    if (generation != m_shared->generation || !m_retrying) {
        if (ok)
            closePort(false);
        return;
    }
    if (!ok)
        return;
    m_open = true;
    m_shared->lastValidAt = m_clock.nowMs();
    m_watchdog.start();
    // A device first seen now, having been waited for: the names it will be
    // known by once it goes again.
    if (!m_everSpoke)
        learnStableName();
}

void SerialRecorder::noticeSpeaking()
{
    if (!m_open)
        return;
    bool spoke = false;
    {
        QMutexLocker lock(&m_shared->mutex);
        spoke = m_shared->spoke;
    }
    if (!spoke)
        return;
    m_everSpoke = true;
    if (m_retrying) {
        m_retrying = false;
        m_retry.stop();
        ++m_reconnects;
        Q_EMIT respondingChanged(true, {});
    }
}

void SerialRecorder::closePort(bool sendQueued)
{
    m_open = false;
    PortReader *reader = m_reader;
    if (m_thread.isRunning())
        QMetaObject::invokeMethod(
            reader, [reader, sendQueued] { reader->close(sendQueued); }, Qt::BlockingQueuedConnection);
}

void SerialRecorder::SetGain(int channel, int gainCode)
{
    sendLine(QStringLiteral("G %1 %2").arg(channel).arg(gainCode).toLatin1());
}

void SerialRecorder::LEDon()
{
    sendLine(QByteArrayLiteral("L 1"));
}

void SerialRecorder::LEDoff()
{
    sendLine(QByteArrayLiteral("L 0"));
}

void SerialRecorder::setDeviceId(const QString &id)
{
    sendLine("I=" + id.toLatin1());
}

void SerialRecorder::sendLine(const QByteArray &line)
{
    if (!m_open)
        return;
    PortReader *reader = m_reader;
    QMetaObject::invokeMethod(reader, [reader, line] { reader->send(line); }, Qt::QueuedConnection);
}

bool SerialRecorder::drain(std::vector<TimedReading> *out)
{
    // A dead recorder says so on every read, so a session started on it
    // ends at once.
    if (!m_failure.isEmpty()) {
        Q_EMIT failed(m_failure);
        return false;
    }
    checkSilence();
    if (!m_failure.isEmpty())
        return false;
    const std::int64_t now = m_clock.nowMs();
    QMutexLocker lock(&m_shared->mutex);
    std::deque<Shared::Queued> &queue = m_shared->queue;
    if (!queue.empty()) {
        m_latest = std::pair<int, int>{queue.back().reading.increspature, queue.back().reading.marea};
        if (out) {
            for (const Shared::Queued &q : queue) {
                out->push_back(q.reading);
                out->back().ageMs = std::max<std::int64_t>(0, now - q.arrivedMs);
            }
        }
        queue.clear();
    }
    return true;
}

void SerialRecorder::ReadData(SampleSlots &buffer)
{
    if (!drain(nullptr) || !m_latest)
        return;
    buffer[2] = m_latest->first;
    buffer[3] = m_latest->second;
}

void SerialRecorder::takeReadings(std::vector<TimedReading> &out)
{
    drain(&out);
}

void SerialRecorder::takeEnvironment(std::vector<EnvironmentReading> &out)
{
    const std::int64_t now = m_clock.nowMs();
    QMutexLocker lock(&m_shared->mutex);
    for (EnvironmentReading &e : m_shared->environment) {
        e.ageMs = std::max<std::int64_t>(0, now - e.ageMs);
        out.push_back(std::move(e));
    }
    m_shared->environment.clear();
}

bool SerialRecorder::waitForFirstReading(int ms)
{
    QElapsedTimer waited;
    waited.start();
    bool lost = false;
    {
        QMutexLocker lock(&m_shared->mutex);
        while (!m_shared->spoke && !m_shared->lost && m_open) {
            const qint64 left = ms - waited.elapsed();
            if (left <= 0)
                break;
            m_shared->changed.wait(&m_shared->mutex, QDeadlineTimer(left));
        }
        lost = m_shared->lost;
    }
    // The port's thread tells of a lost device through the event loop.
    if (lost)
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    // A wait as long as the silence limit has found a silent device.
    checkSilence();
    return m_failure.isEmpty() && drain(nullptr) && m_latest.has_value();
}

void SerialRecorder::deviceLost(const QString &message)
{
    if (!m_open || !m_failure.isEmpty())
        return;
    noticeSpeaking();
    // Nothing queued can reach a device that is gone.
    if (m_everSpoke || m_shared->sensorOnly || m_waitsForDevice)
        lose(message);
    else
        fail(message, false);
}

void SerialRecorder::checkSilence()
{
    if (!m_open || !m_failure.isEmpty())
        return;
    noticeSpeaking();
    if (m_clock.nowMs() - m_shared->lastValidAt < silenceLimit())
        return;
    // The window may have been too busy to look, or the whole program was
    // stopped: take what waits in the port before calling the device silent.
    PortReader *reader = m_reader;
    QMetaObject::invokeMethod(reader, [reader] { reader->readWaiting(); }, Qt::BlockingQueuedConnection);
    if (!m_open || !m_failure.isEmpty())
        return;
    if (m_clock.nowMs() - m_shared->lastValidAt < silenceLimit())
        return;
    noticeSpeaking();
    if (m_shared->sensorOnly)
        lose(silenceMessage(m_portName, kSensorSilenceMs));
    else if (m_everSpoke || m_waitsForDevice)
        lose(silenceMessage(m_portName, m_everSpoke && !m_retrying ? kSilenceMs : silenceLimit()));
    else
        fail(silenceMessage(m_portName, silenceLimit()));
}

std::int64_t SerialRecorder::silenceLimit() const
{
    if (m_shared->sensorOnly)
        return kSensorSilenceMs;
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->spoke ? kSilenceMs : kFirstLineMs;
}

QString SerialRecorder::silenceMessage(const QString &portName, std::int64_t ms)
{
    return QCoreApplication::translate("zelvane::SerialRecorder", "Il registratore sulla porta %1 non invia letture da %2 secondi.")
        .arg(portName)
        .arg(ms / 1000);
}

void SerialRecorder::fail(const QString &message, bool sendQueued)
{
    m_failure = message;
    m_latest.reset();
    m_watchdog.stop();
    closePort(sendQueued);
    Q_EMIT failed(message);
}

} // namespace zelvane
