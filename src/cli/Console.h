#pragma once

#include <QString>

namespace zelvane::cli {

inline constexpr int kExitFailure = 1; // the operation itself failed
inline constexpr int kExitUsage = 2;   // the command line was wrong

// A line on stdout in UTF-8, whatever the locale says: scripts read it.
void printLine(const QString &line);
// A reason on stderr, one line prefixed with the tool's name. Line breaks
// inside it become spaces, so a script that reads one line gets all of it.
void printError(const QString &reason);

} // namespace zelvane::cli
