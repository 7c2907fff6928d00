#pragma once

#include "platform/Clock.h"
#include "platform/Recorder.h"

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTimer>

#include <optional>
#include <utility>

namespace zelvane {

// A recorder made of a small board with a 10-bit converter that streams text
// lines over a serial port at its own pace: "512,730" (comma, blanks or a tab
// between the numbers), channel 1 first, then channel 2, further values
// ignored. A reading is the value divided by 4, rounded down.
//
// ReadData never waits: it gives the newest complete line's readings, so a
// device faster than the session has lines skipped and a slower one has its
// last line read again. Before the first line it leaves the buffer alone.
// When no valid line has come for two seconds (five for the first line after
// the port opens), or the port reports that the
// device went away, the recorder closes the port and emits failed() with a
// message naming the port and the cause; ReadData then emits it again, so a
// session started on a dead recorder ends at once instead of drawing
// readings that nobody took.
//
// Runs on the thread that created it; incoming lines are read through its
// event loop.
class SerialRecorder : public QObject, public Recorder
{
    Q_OBJECT

public:
    static constexpr qint32 kDefaultBaud = 115200;
    static constexpr std::int64_t kSilenceMs = 2000;
    // A board that resets when its port opens (an Arduino Uno or Nano) boots
    // before it sends: its first line may take this long.
    static constexpr std::int64_t kFirstLineMs = 5000;

    // `clock` times the silence; it is the clock the session runs on.
    SerialRecorder(QString portName, qint32 baud, const Clock &clock, QObject *parent = nullptr);
    ~SerialRecorder() override;

    // Opens the port at the baud rate, 8 data bits, no parity, one stop bit.
    void StartDevice() override;
    void StopDevice() override;
    // "G <channel> <code>", "L 1" and "L 0" lines; a device may ignore them.
    void SetGain(int channel, int gainCode) override;
    void ReadData(SampleSlots &buffer) override;
    void LEDon() override;
    void LEDoff() override;

    // Blocks for up to `ms` until a first valid line has come. For a tool that
    // must not start a session before the device speaks.
    bool waitForFirstReading(int ms);

    const QString &portName() const { return m_portName; }
    qint32 baud() const { return m_baud; }
    bool isOpen() const { return m_port.isOpen(); }
    bool hasReading() const { return m_latest.has_value(); }
    // Why the recorder gives no readings; empty while it works.
    const QString &failure() const { return m_failure; }
    long long linesRead() const { return m_linesRead; }
    long long linesSkipped() const { return m_linesSkipped; }

    // One line of the protocol, without its line end: the two readings, or
    // nothing when the line does not follow the protocol.
    static std::optional<std::pair<int, int>> parseLine(QByteArrayView line);
    // What failure() says of a device that sent no valid line for `ms`.
    static QString silenceMessage(const QString &portName, std::int64_t ms);

Q_SIGNALS:
    void failed(const QString &message);

private:
    void readLines();
    void takeLine(QByteArrayView line);
    void portError(QSerialPort::SerialPortError error);
    void checkSilence();
    std::int64_t silenceLimit() const;
    void fail(const QString &message, bool sendQueued = true);
    void sendLine(const QByteArray &line);

    QString m_portName;
    qint32 m_baud;
    const Clock &m_clock;
    QSerialPort m_port;
    QTimer m_watchdog;
    QByteArray m_pending;
    std::optional<std::pair<int, int>> m_latest;
    std::int64_t m_lastValidAt = 0;
    QString m_failure;
    long long m_linesRead = 0;
    long long m_linesSkipped = 0;
};

} // namespace zelvane
