#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace zelvane {

namespace {
// Set once at start-up (or by a test) and read from then on.
QString chosenFolder;

// What an older copy of the program may have kept beside itself.
const char *const kOwnFiles[] = {"zelvane.mdb", "Zelvane_conf.txt", "Zelvane_impostazioni.ini"};

bool canWriteTo(const QString &dir)
{
    // The permission bits do not tell the whole story (read-only mounts,
    // ACLs): try to create a file.
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".zelvane-probe-XXXXXX")));
    return probe.open();
}

void adoptOlderFiles(const QDir &from, const QDir &to)
{
    for (const char *name : kOwnFiles) {
        if (QFileInfo::exists(to.filePath(QLatin1String(name))))
            return;
    }
    for (const char *name : kOwnFiles) {
        const QString old = from.filePath(QLatin1String(name));
        if (QFileInfo(old).isFile())
            QFile::copy(old, to.filePath(QLatin1String(name)));
    }
}
} // namespace

QString chooseProgramFolder(const QString &executableFolder, const QString &userFolder,
                            const QString &installedMarker)
{
    const QDir exe(executableFolder);
    const bool installed = !executableFolder.isEmpty() && QFileInfo(exe.filePath(installedMarker)).isFile();
    if (!installed && !executableFolder.isEmpty() && canWriteTo(executableFolder))
        return executableFolder;
    QDir().mkpath(userFolder);
    if (installed)
        adoptOlderFiles(exe, QDir(userFolder));
    return userFolder;
}

QString programFolder()
{
    if (!chosenFolder.isEmpty())
        return chosenFolder;
    QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.zelvane");
    chosenFolder = chooseProgramFolder(QCoreApplication::applicationDirPath(), data,
                                       QStringLiteral(ZELVANE_INSTALLED_MARKER));
    return chosenFolder;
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
