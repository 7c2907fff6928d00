#pragma once

#include "core/Database.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <memory>

namespace zelvane::cli {

// The arguments of the marks subcommands: positional files and "--db PATH"
// (default: the program's zelvane.mdb). False with the reason printed.
bool parseMarksArguments(const QString &command, const QStringList &args, qsizetype files,
                         QStringList &positional, QString &databasePath);

// Opens an existing database; the tool never creates one, since an empty new
// file would only hide a wrong path. Null with the reason printed.
std::unique_ptr<Database> openExistingDatabase(const QString &path);

} // namespace zelvane::cli
