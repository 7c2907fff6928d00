#include "platform/SerialRecorder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMutex>
#include <QSerialPort>
#include <QWaitCondition>

#include <atomic>
#include <deque>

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
    std::int64_t dropped = 0;       // guarded; owed to the next reading
    bool spoke = false;             // guarded; a valid line came since the start
    bool lost = false;              // guarded; the device went away
    std::atomic<std::int64_t> lastValidAt{0};
    std::atomic<long long> linesRead{0};
    std::atomic<long long> linesSkipped{0};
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
    QString open(const QString &name, qint32 baud)
    {
        close(false);
        m_name = name;
        m_port = new QSerialPort(this);
        m_port->setPortName(name);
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
        // Whatever waited in the port was sent before anyone listened.
        m_port->clear(QSerialPort::Input);
        connect(m_port, &QSerialPort::readyRead, this, &PortReader::readLines);
        connect(m_port, &QSerialPort::errorOccurred, this, &PortReader::portError);
        return {};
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

private:
    void readLines()
    {
        const QByteArray bytes = m_port->readAll();
        const std::int64_t now = m_clock.nowMs();
        std::vector<TimedReading> readings;
        m_shared->linesSkipped += m_lines.feed(bytes, [&](QByteArrayView line) { takeLine(line, readings); });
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
        // Counted once takeable, so whoever sees the count can take the line.
        m_shared->linesRead += qint64(readings.size());
        m_shared->changed.wakeAll();
    }

    void takeLine(QByteArrayView text, std::vector<TimedReading> &readings)
    {
        const std::optional<Line> line = parseProtocolLine(text);
        if (!line) {
            ++m_shared->linesSkipped;
            return;
        }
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

    void portError(QSerialPort::SerialPortError error)
    {
        // Only a lost device ends the recorder; a failed open is reported where
        // it happens, and timeouts belong to the waits that asked for them.
        if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError)
            return;
        if (!m_port || !m_port->isOpen())
            return;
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
    LineSplitter m_lines;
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
}

SerialRecorder::~SerialRecorder()
{
    // No failure is reported for a recorder that goes away on purpose.
    closePort(false);
    m_thread.quit();
    m_thread.wait();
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
    if (m_open)
        return;
    m_failure.clear();
    m_latest.reset();
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->queue.clear();
        m_shared->dropped = 0;
        m_shared->spoke = false;
        m_shared->lost = false;
    }
    QString why;
    QMetaObject::invokeMethod(
        m_reader, [&] { why = m_reader->open(m_portName, m_baud); }, Qt::BlockingQueuedConnection);
    if (!why.isEmpty()) {
        fail(why);
        return;
    }
    m_open = true;
    m_shared->lastValidAt = m_clock.nowMs();
    m_watchdog.start();
}

void SerialRecorder::StopDevice()
{
    m_watchdog.stop();
    closePort(true);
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
    // Nothing queued can reach a device that is gone.
    fail(message, false);
}

void SerialRecorder::checkSilence()
{
    if (!m_open || !m_failure.isEmpty())
        return;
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
    fail(silenceMessage(m_portName, silenceLimit()));
}

std::int64_t SerialRecorder::silenceLimit() const
{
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
