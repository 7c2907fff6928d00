#pragma once

#include <QString>
#include <QtGlobal>

namespace zelvane::cli {

inline constexpr int kExitFailure = 1; // the operation itself failed
inline constexpr int kExitUsage = 2;   // the command line was wrong

// A line on stdout in UTF-8, whatever the locale says: scripts read it.
// A line that cannot be written (a full disk, a closed pipe) is remembered
// for finishOutput().
void printLine(const QString &line);
// The exit code of a command that ended with `code`, once its output is
// flushed: when any line of it could not be written to stdout, says so on
// stderr and gives kExitFailure, since a script would take the missing lines
// for an answer.
int finishOutput(int code);
// A reason on stderr, one line prefixed with the tool's name. Line breaks
// inside it become spaces, so a script that reads one line gets all of it.
void printError(const QString &reason);

// A message handler for the start of an offscreen QGuiApplication. Qt's
// start-up looks for things of a desktop session (a runtime folder, themes)
// and warns when a headless machine has none. That means nothing to a tool
// that shows no window, and a script would take it for our reason.
void muteStartupChatter(QtMsgType type, const QMessageLogContext &context, const QString &message);

} // namespace zelvane::cli
