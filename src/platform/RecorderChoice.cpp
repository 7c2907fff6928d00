/*
 * Turns recorder choices to and from their text form, keeps one choice in an INI settings file,
 * and builds the recorder that a choice names. parse is the only reader of the text form;
 * readRecorderSetting goes through it, and toString writes text that parse reads back. Reading
 * falls back to the simulated recorder on every problem, with a warning when the file exists but
 * cannot be read or holds bad text. Writing reports failure through `error`.
 */
#include "platform/RecorderChoice.h"

#include "platform/FileIO.h"
#include "platform/SerialRecorder.h"
#include "platform/SimulatedRecorder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QSettings>

namespace zelvane {

namespace {
const QString kSimulatedText = QStringLiteral("simulated");
const QString kSerialPrefix = QStringLiteral("serial:");
const QString kSettingKey = QStringLiteral("registratore/scelta");
// What the serial drivers take on this system, from the slowest old modems
// to the fastest USB converters.
constexpr qint32 kSlowestBaud = 50;
constexpr qint32 kFastestBaud = 4000000;
} // namespace

// `error` is written on every failed parse, so it must point somewhere. The text is matched as
// given, without trimming and with case counting, so "Simulated" fails.
std::optional<RecorderChoice> RecorderChoice::parse(const QString &text, QString *error)
{
    if (text == kSimulatedText)
        return simulated();
    if (!text.startsWith(kSerialPrefix)) {
        *error = QStringLiteral("'%1' names no recorder; use simulated or serial:PORT[@BAUD]").arg(text);
        return std::nullopt;
    }
    QString port = text.mid(kSerialPrefix.size());
    qint32 baud = SerialRecorder::kDefaultBaud;
    // The last '@' splits off the baud, so a port name that itself holds '@' stays whole when a
    // baud follows it. For example, "serial:/dev/ttyUSB0@9600" gives port "/dev/ttyUSB0" and baud
    // 9600.
    const qsizetype at = port.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) {
        const QString digits = port.mid(at + 1);
        bool ok = false;
        const qint64 value = digits.toLongLong(&ok);
        // toLongLong alone would also take a sign, so the all-digits test is what refuses "+9600";
        // an empty baud after '@' fails as well.
        const bool allDigits = !digits.isEmpty()
                               && std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); });
        if (!ok || !allDigits || value < kSlowestBaud || value > kFastestBaud) {
            *error = QStringLiteral("'%1' is no baud rate; give %2 to %3").arg(digits).arg(kSlowestBaud).arg(kFastestBaud);
            return std::nullopt;
        }
        baud = static_cast<qint32>(value);
        port.truncate(at);
    }
    // Only a blank port is refused. Otherwise the port is kept untrimmed, so "serial: COM3" keeps
    // its space.
    if (port.trimmed().isEmpty()) {
        *error = QStringLiteral("'%1' names no serial port").arg(text);
        return std::nullopt;
    }
    return serial(port, baud);
}

QString RecorderChoice::toString() const
{
    if (!isSerial())
        return kSimulatedText;
    // The baud is written even when it is the default, so parsing this text gives back an equal
    // choice for any choice that parse produced.
    return kSerialPrefix + port + QStringLiteral("@%1").arg(baud);
}

QString RecorderChoice::displayName() const
{
    if (!isSerial())
        return QCoreApplication::translate("zelvane::RecorderChoice", "Simulato");
    return QCoreApplication::translate("zelvane::RecorderChoice", "%1 a %2 baud").arg(port).arg(baud);
}

RecorderChoice readRecorderSetting(const QString &path, QString *warning)
{
    if (!QFileInfo::exists(path))
        return RecorderChoice::simulated();
    if (const QString reason = notAFileToOpen(path); !reason.isEmpty()) {
        *warning = QCoreApplication::translate("zelvane::RecorderChoice", "Il file %1 non si legge (%2): si usa il registratore simulato.")
                       .arg(path, reason);
        return RecorderChoice::simulated();
    }
    QSettings settings(path, QSettings::IniFormat);
    const QString text = settings.value(kSettingKey).toString();
    // A file that QSettings could not read or parse shows up here as a status error, not as a
    // missing value.
    if (settings.status() != QSettings::NoError) {
        *warning = QCoreApplication::translate("zelvane::RecorderChoice", "Il file %1 non si legge: si usa il registratore simulato.").arg(path);
        return RecorderChoice::simulated();
    }
    // An empty or absent key means nothing was saved, and it gives no warning.
    if (text.isEmpty())
        return RecorderChoice::simulated();
    QString why;
    const std::optional<RecorderChoice> choice = RecorderChoice::parse(text, &why);
    // The warning quotes the stored text, not parse's reason.
    if (!choice) {
        *warning = QCoreApplication::translate("zelvane::RecorderChoice", "Il file %1 indica un registratore che non esiste (%2): si usa il registratore "
                                  "simulato.")
                       .arg(path, text);
        return RecorderChoice::simulated();
    }
    return *choice;
}

bool writeRecorderSetting(const QString &path, const RecorderChoice &choice, QString *error)
{
    // QSettings writes through a temporary file renamed into place, so a
    // failed write leaves the old settings whole.
    if (const QString reason = notAFileToOpen(path); !reason.isEmpty()) {
        *error = QCoreApplication::translate("zelvane::RecorderChoice", "Impossibile salvare la scelta del registratore in %1: %2.")
                     .arg(path, reason);
        return false;
    }
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue(kSettingKey, choice.toString());
    // sync writes the file now, so the status check below tells whether this write succeeded.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        *error = QCoreApplication::translate("zelvane::RecorderChoice", "Impossibile salvare la scelta del registratore in %1.").arg(path);
        return false;
    }
    return true;
}

// The device paths are sorted, so the same ports always give the same list.
QStringList serialPortNames()
{
    QStringList names;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        names << info.systemLocation();
    names.sort();
    return names;
}

std::unique_ptr<Recorder> makeRecorder(const RecorderChoice &choice, const Clock &clock)
{
    if (choice.isSerial())
        return std::make_unique<SerialRecorder>(choice.port, choice.baud, clock);
    return std::make_unique<SimulatedRecorder>();
}

} // namespace zelvane
