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
//
// A device that cannot be opened, or sends no valid line in the five
// seconds after its port opens, fails: the recorder emits failed() with a
// message naming the port and the cause, and ReadData and takeReadings emit
// it again, so a session started on a dead recorder ends at once. One set
// to wait for its device (setWaitsForDevice()) is tried again instead.
//
// Once it has spoken, a device is not given up: when no valid line has come
// for two seconds, or the port reports that the device went away, the
// recorder closes the port, emits respondingChanged(false, why) and tries
// the device again every second, by its stable name (stableName(): the
// /dev/serial/by-id/ link, or the name the user gave, which may itself be a
// link), or by its USB serial number on whatever port it now has. The first
// valid line after that emits respondingChanged(true). Meanwhile the
// recorder stays usable and gives no readings: a session goes on, and its
// record stamps show the gap as they show a pause.
//
// The device is asked who it is ("I?") when its port opens and after its
// first line; one that answers "I <id>" is known by that id (identity()).
// Driven from the thread that created it; failed() comes on that thread.
class SerialRecorder : public QObject, public Recorder
{
    Q_OBJECT

public:
    static constexpr qint32 kDefaultBaud = 115200;
    static constexpr std::int64_t kSilenceMs = 2000;
    // Readings waiting for a window that does not take them: over a minute at
    // 1000 a second. Beyond it the newest are dropped and owed, as missed, to
    // the next reading that fits.
    static constexpr std::size_t kQueueLimit = 1 << 16;
    // A board that resets when its port opens (an Arduino Uno or Nano) boots
    // before it sends: its first line may take this long.
    static constexpr std::int64_t kFirstLineMs = 5000;

    // `clock` times the silence and the arrivals; it is the clock the session
    // runs on, and the port's thread reads it too.
    SerialRecorder(QString portName, qint32 baud, const Clock &clock, QObject *parent = nullptr);
    ~SerialRecorder() override;

    // A device of the surroundings only: its environment lines are its signs
    // of life, it may stay quiet for up to kSensorSilenceMs, and it is never
    // given up: silent or lost, from the start or later, it is tried again
    // every second. Set before StartDevice().
    void setSensorOnly(bool sensorOnly);
    bool sensorOnly() const;
    static constexpr std::int64_t kSensorSilenceMs = 65000;

    // A device that may not be there yet when it is started, or may go or
    // stay silent before its first line (one of a list the window starts
    // together): instead of failing, it is not responding and tried again
    // every second, as a lost device is. Set before StartDevice().
    void setWaitsForDevice(bool waits) { m_waitsForDevice = waits; }
    bool waitsForDevice() const { return m_waitsForDevice; }

    // Opens the port at the baud rate, 8 data bits, no parity, one stop bit.
    void StartDevice() override;
    void StopDevice() override;
    // "G <channel> <code>", "L 1" and "L 0" lines; a device may ignore them.
    void SetGain(int channel, int gainCode) override;
    void ReadData(SampleSlots &buffer) override;
    void LEDon() override;
    void LEDoff() override;
    // "I=<id>": a device that keeps an id answers with it (identity()).
    void setDeviceId(const QString &id);
    bool paced() const override { return true; }
    bool usable() const override { return (m_open || m_retrying) && m_failure.isEmpty(); }
    void takeReadings(std::vector<TimedReading> &out) override;
    void takeEnvironment(std::vector<EnvironmentReading> &out) override;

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
    // False from a lost or silent device until it speaks again.
    bool responding() const { return !m_retrying; }
    // What the recorder is known by, the same after a replug: "id:<id>"
    // when the device told its id, else its /dev/serial/by-id/ name, else
    // "usb:<vendor>:<product>:<serial number>", else the port's name.
    QString identity() const override;
    // The name the port is opened by again after a loss.
    const QString &stableName() const { return m_stableName; }
    // Times the device came back after a loss, since StartDevice().
    int reconnects() const { return m_reconnects; }
    static constexpr int kRetryMs = 1000;
    // Counted as the port's thread reads them.
    long long linesRead() const;
    long long linesSkipped() const override;

    // The longest line the protocol allows, line end aside. A longer one is
    // one bad line, whatever it holds, skipped to its end.
    static constexpr qsizetype kLongestLine = 4096;

    // Cuts the bytes of the port, in whatever pieces they come, into lines.
    // A line longer than kLongestLine is counted once as overlong and
    // dropped up to its line end, so nothing of it is read as a line of its
    // own; its bytes are never kept, so a device that sends no line end at
    // all costs no memory.
    class LineSplitter
    {
    public:
        // Calls `line(QByteArrayView)` for each complete line, without its
        // LF, in order; returns how many overlong lines ended or began here.
        template <class OnLine>
        long long feed(QByteArrayView bytes, OnLine line);
        // Forgets a part line, as when the port closes.
        void clear()
        {
            m_pending.clear();
            m_overlong = false;
        }

    private:
        QByteArray m_pending;
        bool m_overlong = false; // inside a line already counted as overlong
    };

    struct Line
    {
        int increspature = 0;
        int marea = 0;
        std::optional<std::uint64_t> sequence;
        // NAME=VALUE among the further values: the surroundings.
        QList<std::pair<QString, double>> environment;
    };
    // A line of environment values alone: "E T=21.5 H=55 L=830", names of a
    // letter and up to 15 letters, digits or underscores, values decimal
    // numbers with "." (blanks or commas between). Nothing when the line is
    // not one, or any of its values is malformed.
    static std::optional<QList<std::pair<QString, double>>> parseEnvironmentLine(QByteArrayView line);
    // One line of the protocol, without its line end: its readings and
    // sequence number, or nothing when the line does not follow the protocol.
    static std::optional<Line> parseProtocolLine(QByteArrayView line);
    // The two readings of a line, or nothing.
    static std::optional<std::pair<int, int>> parseLine(QByteArrayView line);
    // Readings missing between sequence numbers `previous` and `next`: 0 in
    // order, -1 when the number went back (a repeated number too). The
    // counter is taken to be as wide as the narrowest of 8, 16, 32 or 64 bits
    // that holds `largestSeen` (the largest number it has sent, at least
    // `previous`): past its top it starts again from 0, so 232 then 77 on
    // an 8-bit counter lost the 100 numbers between. A fall that would mean
    // losing half the counter's range or more is a restart, not a wrap, so
    // a counter that wraps at 32767 is not taken for a 16-bit one.
    static std::int64_t missedBetween(std::uint64_t previous, std::uint64_t next, std::uint64_t largestSeen = 0);
    // The device's answer to "I?": "I <id>", the id up to 32 printable
    // ASCII characters; nothing for any other line.
    static std::optional<QString> parseIdentityLine(QByteArrayView line);
    // Whether the device behind an open port `descriptor`, opened from the
    // device file `path`, went away: hung up, or its file gone. A failed read
    // alone does not say so.
    static bool deviceGone(int descriptor, const QString &path);
    // For tests: once bytes wait in the port, the port's thread takes them
    // as the silence check does, in the same turn of its event loop as its
    // own notice of them, which then finds nothing to read.
    void takeWaitingBeforeNoticeForTest();
    // What failure() says of a device that sent no valid line for `ms`.
    static QString silenceMessage(const QString &portName, std::int64_t ms);

Q_SIGNALS:
    void failed(const QString &message);
    // The device went silent or away (`why` says which), or spoke again.
    void respondingChanged(bool responding, const QString &why);

private:
    struct Shared;
    class PortReader;

    void checkSilence();
    void lose(const QString &why);
    void retry();
    void reopened(bool ok, const QString &path, int generation);
    void noticeSpeaking();
    void learnStableName();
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
    bool m_retrying = false; // the device was lost; m_retry tries it again
    bool m_everSpoke = false;
    bool m_waitsForDevice = false;
    int m_reconnects = 0;
    QTimer m_retry;
    QString m_stableName;
    QString m_byIdName;
    QString m_usbIdentity;
    QString m_usbSerial;
    std::optional<std::pair<int, int>> m_latest;
    QString m_failure;
};

template <class OnLine>
long long SerialRecorder::LineSplitter::feed(QByteArrayView bytes, OnLine line)
{
    long long overlong = 0;
    while (!bytes.isEmpty()) {
        const qsizetype end = bytes.indexOf('\n');
        const QByteArrayView part = end < 0 ? bytes : bytes.first(end);
        if (!m_overlong) {
            if (m_pending.size() + part.size() > kLongestLine) {
                m_overlong = true;
                m_pending.clear();
                ++overlong;
            } else if (end >= 0 && m_pending.isEmpty()) {
                line(part); // the usual case: a whole line in one piece
            } else {
                m_pending.append(part);
                if (end >= 0) {
                    line(QByteArrayView(m_pending));
                    m_pending.clear();
                }
            }
        }
        if (end < 0)
            break;
        m_overlong = false;
        bytes = bytes.sliced(end + 1);
    }
    return overlong;
}

} // namespace zelvane
