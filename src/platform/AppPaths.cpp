#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace zelvane {

namespace {
// Set once at start-up (or by a test) and read from then on.
QString chosenFolder;

bool canWriteTo(const QString &dir)
{
    // The permission bits do not tell the whole story (read-only mounts,
    // ACLs): try to create a file.
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".zelvane-probe-XXXXXX")));
    return probe.open();
}
} // namespace

QString programFolder()
{
    if (!chosenFolder.isEmpty())
        return chosenFolder;
    const QString exeDir = QCoreApplication::applicationDirPath();
    if (!exeDir.isEmpty() && canWriteTo(exeDir)) {
        chosenFolder = exeDir;
        return exeDir;
    }
    QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.zelvane");
    QDir().mkpath(data);
    chosenFolder = data;
    return data;
}

void setProgramFolder(const QString &folder)
{
    chosenFolder = folder;
}

QString programFile(const QString &name)
{
    return QDir(programFolder()).filePath(name);
}

} // namespace zelvane
