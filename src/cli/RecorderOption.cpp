#include "cli/RecorderOption.h"

#include "cli/Console.h"

#include "platform/ChosenRecorder.h"
#include "platform/SerialRecorder.h"

namespace zelvane::cli {

QCommandLineOption recorderOption()
{
    return QCommandLineOption(QStringLiteral("recorder"), {}, QStringLiteral("RECORDER"));
}

bool readRecorderOption(const QCommandLineParser &parser, const QCommandLineOption &option, const QString &command,
                        RecorderChoice &choice, QString *error)
{
    if (!parser.isSet(option)) {
        choice = RecorderChoice::simulated();
        return true;
    }
    QString why;
    const std::optional<RecorderChoice> parsed = RecorderChoice::parse(parser.value(option), &why);
    if (!parsed) {
        *error = QStringLiteral("%1: --recorder: %2").arg(command, why);
        return false;
    }
    choice = *parsed;
    return true;
}

bool startRecorder(ChosenRecorder &recorder, QString *error)
{
    recorder.StartDevice();
    SerialRecorder *serial = recorder.serial();
    if (!serial)
        return true;
    if (!serial->waitForFirstReading(static_cast<int>(SerialRecorder::kFirstLineMs))) {
        // The wait ends early on a failure; otherwise the device said nothing.
        *error = serial->failure().isEmpty()
                     ? SerialRecorder::silenceMessage(serial->portName(), SerialRecorder::kFirstLineMs)
                     : serial->failure();
        recorder.StopDevice();
        return false;
    }
    return true;
}

void reportSkippedLines(const ChosenRecorder &recorder, const QString &command)
{
    const SerialRecorder *serial = recorder.serial();
    if (serial && serial->linesSkipped() > 0)
        printError(QStringLiteral("%1: %2 lines from %3 did not follow the protocol and were skipped")
                       .arg(command)
                       .arg(serial->linesSkipped())
                       .arg(serial->portName()));
}

void warnWhenNotResponding(ChosenRecorder &recorder, const QString &command, int &losses)
{
    QObject::connect(&recorder, &ChosenRecorder::respondingChanged, &recorder,
                     [&recorder, command, &losses](bool responding, const QString &why) {
                         const QString port = recorder.serial() ? recorder.serial()->portName() : QString();
                         if (responding) {
                             printError(QStringLiteral("%1: warning: the recorder on %2 responds again").arg(command, port));
                             return;
                         }
                         ++losses;
                         printError(QStringLiteral("%1: warning: %2 Trying it again every second; the recording goes on.")
                                        .arg(command, why));
                     });
}

bool reportLosses(const ChosenRecorder &recorder, const QString &command, int losses)
{
    if (losses == 0)
        return false;
    const QString port = recorder.serial() ? recorder.serial()->portName() : QString();
    printError(QStringLiteral("%1: the recorder on %2 stopped responding %3 times; the readings it did not send "
                              "are missing from the recording")
                   .arg(command, port)
                   .arg(losses));
    return true;
}

} // namespace zelvane::cli
