#pragma once

#include <QString>

namespace zelvane {

// The program's folder: where zelvane.mdb, Zelvane_conf.txt and the settings
// live. Tests and the command-line tool may point it elsewhere.
QString programFolder();
void setProgramFolder(const QString &folder);
// Joins the program folder and a file name.
QString programFile(const QString &name);

// The rule programFolder() follows, given the executable's folder and the
// per-user data folder:
// - an installed program (its folder lies in an installed tree, where the
//   AppStream file sits at installedMarker relative to it) uses the per-user
//   folder, so one person's notes never land in /usr/bin and every user has
//   their own; when that folder holds none of the program's files yet, the
//   ones an older copy kept beside the executable are copied into it (never
//   moved: the old folder may be read-only or still in use);
// - a program run where it was built or unpacked uses its own folder when it
//   can write there, otherwise the per-user folder.
QString chooseProgramFolder(const QString &executableFolder, const QString &userFolder,
                            const QString &installedMarker);

} // namespace zelvane
