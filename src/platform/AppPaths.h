#pragma once

#include <QString>

namespace zelvane {

// The program's folder: where zelvane.mdb and Zelvane_conf.txt live. It is the
// executable's folder when that can be written to, otherwise the per-user data
// folder. Tests and the command-line tool may point it elsewhere.
QString programFolder();
void setProgramFolder(const QString &folder);
// Joins the program folder and a file name.
QString programFile(const QString &name);

} // namespace zelvane
