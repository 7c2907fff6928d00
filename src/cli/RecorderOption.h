#pragma once

#include "platform/RecorderChoice.h"
#include "platform/RecorderList.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace zelvane {
class ChosenRecorder;
} // namespace zelvane

namespace zelvane::cli {

// "--recorder simulated|serial:PORT[@BAUD]" for the commands that take
// readings. Without it they use the simulated recorder, whatever the window
// saved: a script must not change behaviour because someone clicked a menu.
QCommandLineOption recorderOption();
// The choice given to `parser`; false with "<command>: reason" in `error`.
bool readRecorderOption(const QCommandLineParser &parser, const QCommandLineOption &option, const QString &command,
                        RecorderChoice &choice, QString *error);

// "--name NAME": each names, in order, the next --recorder without a name of
// its own (NAME=RECORDER).
QCommandLineOption recorderNameOption();
// Every --recorder given, with its name from --name or from the form
// NAME=RECORDER; one unnamed simulated recorder when none is given. Several
// recorders must each have a name, no two the same, and no device may be
// given twice: refused with "<command>: reason" in `error`, naming it.
bool readRecorderList(const QCommandLineParser &parser, const QCommandLineOption &recorder,
                      const QCommandLineOption &name, const QString &command, QList<NamedRecorder> &list,
                      QString *error);
// How stderr names a recorder: "command" alone for an unnamed one, else
// "command: NAME".
QString recorderLabel(const QString &command, const NamedRecorder &recorder);

// Starts the recorder for a session with nobody watching. A serial device
// must send its first valid line within the silence limit, so the session
// never begins on readings that were not taken. False with the reason.
bool startRecorder(ChosenRecorder &recorder, QString *error);

// For a serial device: a note on stderr when lines had to be skipped.
void reportSkippedLines(const ChosenRecorder &recorder, const QString &command);

// A warning line on stderr each time the serial device stops responding
// (it is tried again every second, the recording goes on) and each time it
// speaks again. Counts the losses into `losses`.
void warnWhenNotResponding(ChosenRecorder &recorder, const QString &command, int &losses);
// After the run: a line naming the device when it was lost; true then.
bool reportLosses(const ChosenRecorder &recorder, const QString &command, int losses);

} // namespace zelvane::cli
