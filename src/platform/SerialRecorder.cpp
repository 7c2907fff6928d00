#include "platform/SerialRecorder.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace zelvane {

namespace {
// A device that sends no line end at all must not make the buffer grow
// without bound; a line longer than this is junk.
constexpr qsizetype kLongestLine = 256;
// How often the silence is looked at while no session reads.
constexpr int kWatchdogMs = 250;
// The converter gives 10 bits.
constexpr int kLargestValue = 1023;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// Digits at `at`, as a converter value; advances past them.
std::optional<int> takeValue(QByteArrayView line, qsizetype &at)
{
    const qsizetype start = at;
    int value = 0;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9') {
        value = value * 10 + (line[at] - '0');
        if (value > kLargestValue)
            return std::nullopt;
        ++at;
    }
    if (at == start)
        return std::nullopt;
    return value;
}

// Blanks, at most one comma, blanks; at least one of them.
bool takeSeparator(QByteArrayView line, qsizetype &at)
{
    const qsizetype start = at;
    while (at < line.size() && isBlank(line[at]))
        ++at;
    if (at < line.size() && line[at] == ',')
        ++at;
    while (at < line.size() && isBlank(line[at]))
        ++at;
    return at > start;
}
} // namespace

SerialRecorder::SerialRecorder(QString portName, qint32 baud, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_portName(std::move(portName))
    , m_baud(baud)
    , m_clock(clock)
{
    m_watchdog.setInterval(kWatchdogMs);
    connect(&m_watchdog, &QTimer::timeout, this, &SerialRecorder::checkSilence);
    connect(&m_port, &QSerialPort::readyRead, this, &SerialRecorder::readLines);
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialRecorder::portError);
}

SerialRecorder::~SerialRecorder()
{
    // No failure is reported for a recorder that goes away on purpose.
    m_port.disconnect(this);
    m_port.close();
}

std::optional<std::pair<int, int>> SerialRecorder::parseLine(QByteArrayView line)
{
    qsizetype at = 0;
    while (at < line.size() && isBlank(line[at]))
        ++at;
    const std::optional<int> first = takeValue(line, at);
    if (!first || !takeSeparator(line, at))
        return std::nullopt;
    const std::optional<int> second = takeValue(line, at);
    if (!second)
        return std::nullopt;
    // Whatever follows a separator is a further value and ignored; anything
    // stuck to the second number makes it something else than a number.
    if (at < line.size() && !takeSeparator(line, at))
        return std::nullopt;
    return std::pair<int, int>{*first / 4, *second / 4};
}

void SerialRecorder::StartDevice()
{
    if (m_port.isOpen())
        return;
    m_failure.clear();
    m_pending.clear();
    m_latest.reset();
    m_port.setPortName(m_portName);
    if (!m_port.open(QIODevice::ReadWrite)) {
        fail(QCoreApplication::translate("zelvane::SerialRecorder", "Impossibile aprire la porta %1 del registratore: %2.")
                 .arg(m_portName, m_port.errorString()));
        return;
    }
    const bool set = m_port.setBaudRate(m_baud) && m_port.setDataBits(QSerialPort::Data8)
                     && m_port.setParity(QSerialPort::NoParity) && m_port.setStopBits(QSerialPort::OneStop)
                     && m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!set) {
        fail(QCoreApplication::translate("zelvane::SerialRecorder", "La porta %1 non accetta %2 baud, 8N1: %3.")
                 .arg(m_portName)
                 .arg(m_baud)
                 .arg(m_port.errorString()));
        return;
    }
    // Whatever waited in the port was sent before anyone listened.
    m_port.clear(QSerialPort::Input);
    m_lastValidAt = m_clock.nowMs();
    m_watchdog.start();
}

void SerialRecorder::StopDevice()
{
    m_watchdog.stop();
    // Commands still queued (the lamp switched off as the recording ended)
    // must reach the device before the port goes.
    if (m_port.isOpen() && m_port.bytesToWrite() > 0)
        m_port.waitForBytesWritten(200);
    m_port.close();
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
    if (m_port.isOpen())
        m_port.write(line + '\n');
}

void SerialRecorder::ReadData(SampleSlots &buffer)
{
    if (!m_failure.isEmpty()) {
        Q_EMIT failed(m_failure);
        return;
    }
    checkSilence();
    if (!m_failure.isEmpty() || !m_latest)
        return;
    buffer[2] = m_latest->first;
    buffer[3] = m_latest->second;
}

bool SerialRecorder::waitForFirstReading(int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (!m_latest && m_failure.isEmpty() && m_port.isOpen()) {
        const qint64 left = ms - waited.elapsed();
        if (left <= 0)
            break;
        // readyRead, and with it readLines, comes from inside the wait.
        m_port.waitForReadyRead(static_cast<int>(left));
    }
    // A wait as long as the silence limit has found a silent device.
    checkSilence();
    return m_latest.has_value() && m_failure.isEmpty();
}

void SerialRecorder::readLines()
{
    m_pending += m_port.readAll();
    qsizetype start = 0;
    for (qsizetype end; (end = m_pending.indexOf('\n', start)) >= 0; start = end + 1)
        takeLine(QByteArrayView(m_pending).sliced(start, end - start));
    m_pending.remove(0, start);
    if (m_pending.size() > kLongestLine) {
        m_pending.clear();
        ++m_linesSkipped;
    }
}

void SerialRecorder::takeLine(QByteArrayView line)
{
    const std::optional<std::pair<int, int>> readings = parseLine(line);
    if (!readings) {
        ++m_linesSkipped;
        return;
    }
    ++m_linesRead;
    m_latest = readings;
    m_lastValidAt = m_clock.nowMs();
}

void SerialRecorder::portError(QSerialPort::SerialPortError error)
{
    // Only a lost device ends the recorder; a failed open is reported where
    // it happens, and timeouts belong to the waits that asked for them.
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError)
        return;
    if (!m_port.isOpen() || !m_failure.isEmpty())
        return;
    // The system's own words here are whatever the last call left behind
    // ("Inappropriate ioctl for device"): they would only mislead. Nothing
    // queued can reach a device that is gone.
    fail(QCoreApplication::translate("zelvane::SerialRecorder", "Il registratore sulla porta %1 si è scollegato.").arg(m_portName), false);
}

void SerialRecorder::checkSilence()
{
    if (!m_port.isOpen() || !m_failure.isEmpty())
        return;
    if (m_clock.nowMs() - m_lastValidAt < silenceLimit())
        return;
    // The window may have been too busy to look: take what waits in the port
    // before calling the device silent.
    m_port.waitForReadyRead(0);
    if (!m_port.isOpen() || !m_failure.isEmpty())
        return;
    m_port.clearError();
    if (m_clock.nowMs() - m_lastValidAt < silenceLimit())
        return;
    fail(silenceMessage(m_portName, silenceLimit()));
}

std::int64_t SerialRecorder::silenceLimit() const
{
    return m_latest ? kSilenceMs : kFirstLineMs;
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
    // Commands still queued (the lamp switched off as the recording ended)
    // must reach a device that is still there before the port goes. A port
    // error while waiting finds the failure already set and returns.
    if (sendQueued && m_port.isOpen() && m_port.bytesToWrite() > 0)
        m_port.waitForBytesWritten(200);
    m_port.close();
    Q_EMIT failed(message);
}

} // namespace zelvane
