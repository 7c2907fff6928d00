#pragma once

#include "platform/Clock.h"
#include "platform/Recorder.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

namespace zelvane {

// A recorder made of a small board with a 10-bit converter that streams text
// lines over a serial port at its own pace: "512,730" (comma, blanks or a tab
// between the numbers), channel 1 first, then channel 2, further values
// ignored, optionally led by a sequence number: "17:512,730". A reading is
// the value divided by 4, rounded down.
//
// The port is read on a thread of its own, so a busy window never holds the
// device up: every valid line becomes one reading, stamped with its arrival
// and handed over once by takeReadings(), in order. A jump in the sequence
// numbers is handed over with the reading after it. ReadData gives the
// newest line (the session's starting point) and drops what came before it.
// When no valid line has come for two seconds (five for the first line after
// the port opens), or the port reports that the device went away, the
// recorder closes the port and emits failed() with a message naming the port
// and the cause; ReadData and takeReadings then emit it again, so a session
// started on a dead recorder ends at once instead of drawing readings that
// nobody took.
//
// Driven from the thread that created it; failed() comes on that thread.
class SerialRecorder : public QObject, public Recorder
{
    Q_OBJECT

public:
    static constexpr qint32 kDefaultBaud = 115200;
    static constexpr std::int64_t kSilenceMs = 2000;
    // A board that resets when its port opens (an Arduino Uno or Nano) boots
    // before it sends: its first line may take this long.
    static constexpr std::int64_t kFirstLineMs = 5000;

    // `clock` times the silence and the arrivals; it is the clock the session
    // runs on, and the port's thread reads it too.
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
    bool paced() const override { return true; }
    bool usable() const override { return m_open && m_failure.isEmpty(); }
    void takeReadings(std::vector<TimedReading> &out) override;

    // Blocks for up to `ms` until a first valid line has come. For a tool that
    // must not start a session before the device speaks.
    bool waitForFirstReading(int ms);

    const QString &portName() const { return m_portName; }
    qint32 baud() const { return m_baud; }
    bool isOpen() const { return m_open; }
    // A first valid line has come since the port opened.
    bool hasReading() const;
    // Why the recorder gives no readings; empty while it works.
    const QString &failure() const { return m_failure; }
    // Counted as the port's thread reads them.
    long long linesRead() const;
    long long linesSkipped() const;

    struct Line
    {
        int increspature = 0;
        int marea = 0;
        std::optional<std::uint64_t> sequence;
    };
    // One line of the protocol, without its line end: its readings and
    // sequence number, or nothing when the line does not follow the protocol.
    static std::optional<Line> parseProtocolLine(QByteArrayView line);
    // The two readings of a line, or nothing.
    static std::optional<std::pair<int, int>> parseLine(QByteArrayView line);
    // Readings missing between sequence numbers `previous` and `next`: 0 in
    // order (also where an 8, 16 or 32-bit counter wraps to 0), -1 when the
    // number went back.
    static std::int64_t missedBetween(std::uint64_t previous, std::uint64_t next);
    // What failure() says of a device that sent no valid line for `ms`.
    static QString silenceMessage(const QString &portName, std::int64_t ms);

Q_SIGNALS:
    void failed(const QString &message);

private:
    struct Shared;
    class PortReader;

    void checkSilence();
    std::int64_t silenceLimit() const;
    void deviceLost(const QString &message);
    void fail(const QString &message, bool sendQueued = true);
    void closePort(bool sendQueued);
    void sendLine(const QByteArray &line);
    // Moves what arrived into `out` (may be null) and keeps the newest;
    // false, with failed() emitted, when the device gives no readings.
    bool drain(std::vector<TimedReading> *out);

    QString m_portName;
    qint32 m_baud;
    const Clock &m_clock;
    std::shared_ptr<Shared> m_shared;
    QThread m_thread;
    PortReader *m_reader = nullptr; // lives on m_thread
    QTimer m_watchdog;
    bool m_open = false;
    std::optional<std::pair<int, int>> m_latest;
    QString m_failure;
};

} // namespace zelvane
