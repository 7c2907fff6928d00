#pragma once

#include "core/Database.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <memory>

namespace zelvane::cli {

// The options of the marks subcommands: their files and "--db PATH"
// (default: the program's zelvane.mdb).
struct MarksOptions
{
    QStringList files;
    QString databasePath;
};
// `files` files and --db; false with the reason printed.
bool parseMarksOptions(const QString &command, const QStringList &args, qsizetype files, MarksOptions &options);

// Opens an existing database; the tool never creates one, since an empty new
// file would only hide a wrong path. Null with the reason printed.
std::unique_ptr<Database> openExistingDatabase(const QString &path);

} // namespace zelvane::cli
