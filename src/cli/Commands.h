#pragma once

#include <QStringList>

namespace zelvane::cli {

// Each subcommand takes the arguments after its name and returns the exit
// code; reasons for failing go to stderr as one line.

// "info FILE": header, record counts, marks and times of a recording file.
int runInfo(const QStringList &args);

// "record --seconds S --out FILE [--wav] [--replace] [--comment TEXT]": a live session
// on the simulated recorder. Makes its own offscreen QGuiApplication from
// argc and argv once the arguments are known to be good; argc must outlive it.
int runRecord(const QStringList &args, int &argc, char **argv);

} // namespace zelvane::cli
