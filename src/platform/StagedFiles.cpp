#include "platform/StagedFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>

namespace zelvane {

namespace {

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

bool nameInUse(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

OutputFile *StagedFiles::add(const QString &finalPath, QString *error)
{
    removeLeftovers(m_io, finalPath);
    // Only a file is ever replaced: a folder, a FIFO or a device of that
    // name is left alone, and so is a file that a recording is being written to.
    if (nameInUse(finalPath)) {
        QString reason = notARegularFile(finalPath);
        if (reason.isEmpty() && isBeingWritten(finalPath))
            reason = beingWrittenText();
        if (!reason.isEmpty()) {
            fail(error, QStringLiteral("Impossibile creare il file %1: %2").arg(native(finalPath), reason));
            return nullptr;
        }
    }
    int err = 0;
    std::unique_ptr<OutputFile> file = createBeside(m_io, finalPath, &err);
    if (!file) {
        fail(error, fileFailureText("creare", finalPath, err));
        return nullptr;
    }
    Entry entry;
    entry.finalPath = finalPath;
    entry.tempPath = file->path();
    entry.file = std::move(file);
    m_entries.push_back(std::move(entry));
    return m_entries.back().file.get();
}

bool StagedFiles::keepOlder(Entry &e, int *err)
{
    if (!nameInUse(e.finalPath))
        return true;
    // A second name keeps the older file whole under its own name until the
    // new one takes it; where links are not possible it is moved aside.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString backup = backupNameBeside(e.finalPath);
        if (m_io.link(e.finalPath, backup, err)) {
            e.backup = backup;
            return true;
        }
        if (*err == EEXIST)
            continue;
        if (!m_io.rename(e.finalPath, backup, err))
            return false;
        e.backup = backup;
        e.moved = true;
        return true;
    }
    return false;
}

QString StagedFiles::rollBack(const Entry &failed, int err, const char *verb)
{
    const QString text = fileFailureText(verb, failed.finalPath, err);
    QStringList trouble;
    for (Entry &e : m_entries) {
        int e2 = 0;
        if (e.placed) {
            const bool back = e.backup.isEmpty() ? m_io.remove(e.finalPath)
                                                 : m_io.rename(e.backup, e.finalPath, &e2);
            if (!back)
                trouble << (e.backup.isEmpty()
                                ? QStringLiteral("%1 contiene il file nuovo").arg(native(e.finalPath))
                                : QStringLiteral("%1 contiene il file nuovo, quello precedente è in %2")
                                      .arg(native(e.finalPath), native(e.backup)));
            e.placed = false;
        } else if (!e.backup.isEmpty()) {
            if (e.moved && !m_io.rename(e.backup, e.finalPath, &e2))
                trouble << QStringLiteral("il file precedente %1 è in %2").arg(native(e.finalPath), native(e.backup));
            else if (!e.moved)
                m_io.remove(e.backup);
        }
        e.backup.clear();
        e.moved = false;
    }
    abandon();
    if (trouble.isEmpty())
        return text;
    return text + QStringLiteral("; anche il ripristino dei file precedenti non è riuscito: ") + trouble.join(QStringLiteral("; "));
}

bool StagedFiles::commit(QString *error)
{
    for (Entry &e : m_entries) {
        if (!e.file || !e.file->sync()) {
            const int err = e.file ? e.file->error() : EBADF;
            const QString text = fileFailureText("scrivere", e.finalPath, err);
            abandon();
            return fail(error, text);
        }
    }
    int err = 0;
    for (Entry &e : m_entries) {
        if (!keepOlder(e, &err))
            return fail(error, rollBack(e, err, "sostituire"));
    }
    for (Entry &e : m_entries) {
        if (!m_io.rename(e.tempPath, e.finalPath, &err))
            return fail(error, rollBack(e, err, "creare"));
        e.placed = true;
        e.tempPath.clear();
    }
    QStringList folders;
    for (const Entry &e : m_entries)
        folders << QFileInfo(e.finalPath).absolutePath();
    folders.removeDuplicates();
    for (const QString &folder : folders) {
        // Until the folder is on the disk, a power cut could undo the renames.
        if (!m_io.syncFolder(folder, &err))
            return fail(error, rollBack(m_entries.front(), err, "scrivere"));
    }
    for (Entry &e : m_entries) {
        if (!e.backup.isEmpty())
            m_io.remove(e.backup);
        e.backup.clear();
    }
    return true;
}

std::unique_ptr<OutputFile> StagedFiles::take(int index)
{
    return std::move(m_entries.at(std::size_t(index)).file);
}

void StagedFiles::abandon()
{
    for (Entry &e : m_entries) {
        e.file.reset();
        if (!e.placed && !e.tempPath.isEmpty())
            m_io.remove(e.tempPath);
    }
    m_entries.clear();
}

bool writeWholeFile(const QString &path, const QByteArray &bytes, QString *error, FileIO &io)
{
    StagedFiles staged(io);
    OutputFile *file = staged.add(path, error);
    if (!file)
        return false;
    if (!file->writeAt(0, bytes.constData(), bytes.size()))
        return fail(error, fileFailureText("scrivere", path, file->error()));
    return staged.commit(error);
}

} // namespace zelvane
