#pragma once

#include <QStringList>

namespace zelvane::cli {

// Each subcommand takes the arguments after its name and returns the exit
// code; reasons for failing go to stderr as one line.

// "info FILE": header, record counts, marks and times of a recording file.
int runInfo(const QStringList &args);

// "record --seconds S --out FILE [--wav] [--comment TEXT]": a live session
// on the simulated recorder. Makes its own offscreen QGuiApplication from
// argc and argv once the arguments are known to be good; argc must outlive it.
int runRecord(const QStringList &args, int &argc, char **argv);

// "check-update [--url BASE]": the update check without windows. Prints each
// message as "message: TEXT" and, when a newer version exists, the download
// page as "download: URL". Exit 0 up to date, 3 newer version, 1 no cookie
// came, 4 the cookie names no version. Needs a QCoreApplication.
int runCheckUpdate(const QStringList &args);

} // namespace zelvane::cli
