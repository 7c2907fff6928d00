#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace zelvane {

class Clock;
class Recorder;

// Which recorder gives the readings: the simulated one, or a device on a
// serial port. Written as "simulated" or "serial:PORT[@BAUD]", which is what
// the command line takes and the settings file keeps.
struct RecorderChoice
{
    enum class Kind { Simulated, Serial };
    Kind kind = Kind::Simulated;
    QString port;
    qint32 baud = 115200;

    static RecorderChoice simulated() { return {}; }
    static RecorderChoice serial(const QString &port, qint32 baud = 115200) { return {Kind::Serial, port, baud}; }
    // Nothing, with a one-line reason in `error`, for text that names no recorder.
    static std::optional<RecorderChoice> parse(const QString &text, QString *error);

    bool isSerial() const { return kind == Kind::Serial; }
    QString toString() const;
    // As the window shows it: "Simulato" or "/dev/ttyACM0 a 115200 baud".
    QString displayName() const;
    bool operator==(const RecorderChoice &) const = default;
};

// The settings file beside Zelvane_conf.txt, which keeps its own format.
inline const QString kSettingsFileName = QStringLiteral("Zelvane_impostazioni.ini");

// The saved choice; the simulated recorder when none was saved. A file that
// cannot be read or holds no valid choice gives the simulated recorder and a
// reason in `warning`.
RecorderChoice readRecorderSetting(const QString &path, QString *warning);
bool writeRecorderSetting(const QString &path, const RecorderChoice &choice, QString *error);

// The serial ports the system knows of (their device paths). Pseudo-terminals
// are not among them.
QStringList serialPortNames();

// A new, not yet started recorder for `choice`; the serial one times its
// silence on `clock`.
std::unique_ptr<Recorder> makeRecorder(const RecorderChoice &choice, const Clock &clock);

} // namespace zelvane
