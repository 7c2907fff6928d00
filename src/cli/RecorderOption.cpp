/*
 * Turns --recorder and --name options into a checked list of named recorders, and helps commands
 * start a chosen recorder and report its troubles. readRecorderList builds the list, pairs the
 * names with the recorders, and refuses lists whose names or devices clash. recorderLabel prefixes
 * messages with the recorder's name. For serial recorders, startRecorder waits for a first
 * reading; warnWhenNotResponding counts outages into an int the caller owns, and reportLosses
 * later reports that count.
 */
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
    // With no --recorder given, the simulated recorder is chosen.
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

QCommandLineOption recorderNameOption()
{
    return QCommandLineOption(QStringLiteral("name"), {}, QStringLiteral("NAME"));
}

bool readRecorderList(const QCommandLineParser &parser, const QCommandLineOption &recorder,
                      const QCommandLineOption &name, const QString &command, QList<NamedRecorder> &list,
                      QString *error)
{
    list.clear();
    const QStringList texts = parser.values(recorder);
    const QStringList names = parser.values(name);
    // No --recorder at all gives one unnamed simulated recorder, and any --name then has nothing
    // to name.
    if (texts.isEmpty()) {
        if (!names.isEmpty()) {
            *error = QStringLiteral("%1: --name names a --recorder; give one").arg(command);
            return false;
        }
        list.append({QString(), RecorderChoice::simulated()});
        return true;
    }
    for (const QString &text : texts) {
        NamedRecorder entry;
        QString choiceText = text;
        // "Pianta A=serial:/dev/ttyACM0"; a port name holding "=" still
        // parses when the text names a recorder as it stands.
        QString why;
        const qsizetype equals = text.indexOf(u'=');
        // The whole text is tried as a recorder first. Only when it does not parse is the part
        // before the first "=" taken as a name: "Pianta A=serial:/dev/ttyACM0" gives the name
        // "Pianta A" and parses "serial:/dev/ttyACM0". equals > 0 keeps a leading "=" from making
        // an empty name.
        if (equals > 0 && !RecorderChoice::parse(text, &why)) {
            entry.name = text.left(equals).simplified();
            choiceText = text.mid(equals + 1);
        }
        // This parse writes why again, so an error describes the text actually used as the
        // recorder.
        const std::optional<RecorderChoice> parsed = RecorderChoice::parse(choiceText, &why);
        if (!parsed) {
            *error = QStringLiteral("%1: --recorder: %2").arg(command, why);
            return false;
        }
        entry.choice = *parsed;
        list.append(entry);
    }
    // Each --name names, in order, the next recorder without a name of its
    // own, so "--recorder serial:X --name A" reads as it is written.
    QList<qsizetype> unnamed;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].name.isEmpty())
            unnamed << i;
    }
    // A --name list, when given, must cover every unnamed recorder: three recorders, one written
    // A=..., need exactly two --name values. Giving none passes here and is caught below when more
    // than one recorder is listed.
    if (!names.isEmpty() && names.size() != unnamed.size()) {
        *error = QStringLiteral("%1: %2 --name for %3 --recorder without a name of its own; give one name for each")
                     .arg(command)
                     .arg(names.size())
                     .arg(unnamed.size());
        return false;
    }
    // Names go to the unnamed positions in order: with unnamed {0, 2}, the first --name names
    // recorder 1 and the second names recorder 3.
    for (qsizetype k = 0; k < names.size(); ++k)
        list[unnamed[k]].name = names[k].simplified();
    // Describes an entry for messages. An unnamed entry shows its 1-based position and the text as
    // typed; a named one shows its name and its choice as given by toString.
    const auto describe = [&](int i) {
        return list[i].name.isEmpty() ? QStringLiteral("recorder %1 (%2)").arg(i + 1).arg(texts[i])
                                      : QStringLiteral("'%1' (%2)").arg(list[i].name, list[i].choice.toString());
    };
    // With more than one recorder, every one needs a name, because each records under its own
    // name.
    if (list.size() > 1) {
        for (int i = 0; i < list.size(); ++i) {
            if (list[i].name.isEmpty()) {
                *error = QStringLiteral("%1: %2 needs a name: --name NAME for each --recorder, or NAME=RECORDER")
                             .arg(command, describe(i));
                return false;
            }
        }
    }
    // One recorder may go without a name; any name given must make a file name.
    const RecorderListProblem problem = list.size() == 1 && list[0].name.isEmpty()
                                            ? RecorderListProblem{}
                                            : checkRecorderList(list);
    switch (problem.kind) {
    case RecorderListProblem::Kind::None:
        return true;
    case RecorderListProblem::Kind::BadName:
        *error = QStringLiteral("%1: the name of %2 cannot go into a file name (it is empty or holds one of / \\ : * ? \" < > |)")
                     .arg(command, describe(problem.first));
        return false;
    case RecorderListProblem::Kind::SameName:
        *error = QStringLiteral("%1: %2 and %3 have the same name; their recordings would be one file")
                     .arg(command, describe(problem.first), describe(problem.second));
        return false;
    case RecorderListProblem::Kind::SameDevice:
        *error = QStringLiteral("%1: %2 and %3 are the same device %4")
                     .arg(command, describe(problem.first), describe(problem.second), deviceKey(list[problem.second].choice));
        return false;
    }
    return true;
}

QString recorderLabel(const QString &command, const NamedRecorder &recorder)
{
    // An unnamed recorder is labelled with the bare command, such as "record"; a named one gives
    // "record: A".
    return recorder.name.isEmpty() ? command : QStringLiteral("%1: %2").arg(command, recorder.name);
}

bool startRecorder(ChosenRecorder &recorder, QString *error)
{
    // A recorder that is not serial counts as started once StartDevice returns.
    recorder.StartDevice();
    SerialRecorder *serial = recorder.serial();
    if (!serial)
        return true;
    if (!serial->waitForFirstReading(static_cast<int>(SerialRecorder::kFirstLineMs))) {
        // The wait ends early on a failure; otherwise the device said nothing.
        *error = serial->failure().isEmpty()
                     ? SerialRecorder::silenceMessage(serial->portName(), SerialRecorder::kFirstLineMs)
                     : serial->failure();
        // A serial recorder that gives no first reading is stopped again before the failure is
        // returned.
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
                         // A recorder that is not serial has no port, so the message then carries
                         // an empty port name.
                         const QString port = recorder.serial() ? recorder.serial()->portName() : QString();
                         if (responding) {
                             printError(QStringLiteral("%1: warning: the recorder on %2 responds again").arg(command, port));
                             return;
                         }
                         // Only going silent is counted; coming back is only announced.
                         ++losses;
                         printError(QStringLiteral("%1: warning: %2 Trying it again every second; the recording goes on.")
                                        .arg(command, why));
                     });
}

bool reportLosses(const ChosenRecorder &recorder, const QString &command, int losses)
{
    // Returns whether anything was lost, so the caller can mark the run as failed.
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
