#include "platform/StagedFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <cerrno>
#include <optional>

#include <dirent.h>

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

// A set's journal: ".<first file>.set.NNNNNN" beside the first file; one
// line per file with its final, hidden and older names, percent-encoded.
const QByteArray kJournalFirstLine = "zelvane staged set 1";
constexpr qint64 kJournalLimit = 1 << 16;

struct JournalEntry
{
    QString finalPath;
    QString tempPath;
    QString backup;
};

bool isJournalName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.set\\.[0-9]{6}$"));
    return pattern.match(name).hasMatch();
}

QByteArray journalBytes(const std::vector<JournalEntry> &entries)
{
    QByteArray out = kJournalFirstLine + '\n';
    for (const JournalEntry &e : entries)
        out += QUrl::toPercentEncoding(e.finalPath) + '\t' + QUrl::toPercentEncoding(e.tempPath) + '\t'
               + QUrl::toPercentEncoding(e.backup) + '\n';
    return out;
}

std::optional<std::vector<JournalEntry>> readJournal(const QString &path)
{
    QFile file;
    if (!openRegularFile(path, file))
        return std::nullopt;
    const QList<QByteArray> lines = file.read(kJournalLimit).split('\n');
    if (lines.isEmpty() || lines.first() != kJournalFirstLine)
        return std::nullopt;
    std::vector<JournalEntry> entries;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        const QList<QByteArray> fields = lines[i].split('\t');
        if (fields.size() != 3)
            return std::nullopt;
        entries.push_back({QString::fromUtf8(QByteArray::fromPercentEncoding(fields[0])),
                           QString::fromUtf8(QByteArray::fromPercentEncoding(fields[1])),
                           QString::fromUtf8(QByteArray::fromPercentEncoding(fields[2]))});
    }
    return entries;
}

// The journals in the folder of `path` that a killed run left (no writer
// holds them) and that name `path` among their files.
std::vector<std::pair<QString, std::vector<JournalEntry>>> leftJournals(const QString &path)
{
    const QFileInfo info(path);
    const QString target = info.absoluteFilePath();
    const QString folder = info.absolutePath();
    std::vector<std::pair<QString, std::vector<JournalEntry>>> found;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return found;
    QStringList names;
    while (const dirent *entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (isJournalName(name))
            names << folder + u'/' + name;
    }
    ::closedir(dir);
    for (const QString &journal : names) {
        if (isBeingWritten(journal))
            continue;
        std::optional<std::vector<JournalEntry>> entries = readJournal(journal);
        if (!entries)
            continue;
        for (const JournalEntry &e : *entries) {
            if (QFileInfo(e.finalPath).absoluteFilePath() == target) {
                found.emplace_back(journal, std::move(*entries));
                break;
            }
        }
    }
    return found;
}

bool present(const QString &path)
{
    return !path.isEmpty() && nameInUse(path);
}

} // namespace

bool repairInterruptedSets(FileIO &io, const QString &path)
{
    bool ok = true;
    for (const auto &[journal, entries] : leftJournals(path)) {
        // Every new file is either in place or still whole under its hidden
        // name: the set goes forward. Otherwise the older files go back.
        bool forward = true;
        for (const JournalEntry &e : entries)
            forward = forward && (present(e.tempPath) || present(e.finalPath));
        bool moved = true;
        int err = 0;
        QStringList folders;
        for (const JournalEntry &e : entries) {
            folders << QFileInfo(e.finalPath).absolutePath();
            if (forward) {
                if (present(e.tempPath))
                    moved = io.rename(e.tempPath, e.finalPath, &err) && moved;
            } else {
                if (present(e.tempPath))
                    io.remove(e.tempPath);
                if (present(e.backup))
                    moved = io.rename(e.backup, e.finalPath, &err) && moved;
                else if (e.backup.isEmpty() && present(e.finalPath))
                    io.remove(e.finalPath); // new, with no older file before it
            }
        }
        if (!moved) {
            ok = false;
            continue; // the journal stays for another try
        }
        folders.removeDuplicates();
        for (const QString &folder : folders)
            io.syncFolder(folder, &err);
        for (const JournalEntry &e : entries) {
            if (present(e.backup))
                io.remove(e.backup);
        }
        io.remove(journal);
        io.syncFolder(QFileInfo(journal).absolutePath(), &err);
    }
    return ok;
}

bool inInterruptedSet(const QString &path)
{
    for (const auto &[journal, entries] : leftJournals(path)) {
        bool placed = false;
        bool waiting = false;
        for (const JournalEntry &e : entries) {
            if (present(e.tempPath))
                waiting = true;
            else
                placed = true;
        }
        if (placed && waiting)
            return true;
    }
    return false;
}

OutputFile *StagedFiles::add(const QString &finalPath, QString *error)
{
    // A set that a killed run left half renamed is completed before its
    // hidden files are taken for leftovers.
    repairInterruptedSets(m_io, finalPath);
    removeLeftovers(m_io, finalPath);
    // Only a file is ever replaced: a folder, a FIFO or a device of that
    // name is left alone, and so is a file that a recording is being written to.
    if (nameInUse(finalPath)) {
        QString reason = notARegularFile(finalPath);
        if (reason.isEmpty() && isBeingWritten(finalPath))
            reason = beingWrittenText();
        if (!reason.isEmpty()) {
            fail(error, QCoreApplication::translate("zelvane::StagedFiles", "Impossibile creare il file %1: %2").arg(native(finalPath), reason));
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

bool StagedFiles::writeJournal(int *err)
{
    std::vector<JournalEntry> entries;
    for (const Entry &e : m_entries)
        entries.push_back({QFileInfo(e.finalPath).absoluteFilePath(), QFileInfo(e.tempPath).absoluteFilePath(),
                           e.backup.isEmpty() ? QString() : QFileInfo(e.backup).absoluteFilePath()});
    const QByteArray bytes = journalBytes(entries);
    const QFileInfo first(m_entries.front().finalPath);
    for (int attempt = 0; attempt < 100 && !m_journal; ++attempt) {
        m_journalPath = QStringLiteral("%1/.%2.set.%3")
                            .arg(first.absolutePath(), first.fileName())
                            .arg(QRandomGenerator::global()->generate() % 1000000, 6, 10, QLatin1Char('0'));
        m_journal = m_io.create(m_journalPath, FileIO::Create::New, err);
        if (!m_journal && *err != EEXIST)
            break;
    }
    if (!m_journal) {
        m_journalPath.clear();
        return false;
    }
    // The journal stays open, and so locked, until the set is in place: a
    // later run takes only a journal that no writer holds.
    if (!m_journal->writeAt(0, bytes.constData(), bytes.size()) || !m_journal->sync()) {
        *err = m_journal->error();
        dropJournal();
        return false;
    }
    return m_io.syncFolder(first.absolutePath(), err);
}

void StagedFiles::dropJournal()
{
    m_journal.reset();
    if (!m_journalPath.isEmpty())
        m_io.remove(m_journalPath);
    m_journalPath.clear();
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
                                ? QCoreApplication::translate("zelvane::StagedFiles", "%1 contiene il file nuovo").arg(native(e.finalPath))
                                : QCoreApplication::translate("zelvane::StagedFiles", "%1 contiene il file nuovo, quello precedente è in %2")
                                      .arg(native(e.finalPath), native(e.backup)));
            e.placed = false;
        } else if (!e.backup.isEmpty()) {
            if (e.moved && !m_io.rename(e.backup, e.finalPath, &e2))
                trouble << QCoreApplication::translate("zelvane::StagedFiles", "il file precedente %1 è in %2").arg(native(e.finalPath), native(e.backup));
            else if (!e.moved)
                m_io.remove(e.backup);
        }
        e.backup.clear();
        e.moved = false;
    }
    abandon();
    // Whatever could not be put back is told; the journal would only
    // undo what the message says.
    dropJournal();
    if (trouble.isEmpty())
        return text;
    return text + QCoreApplication::translate("zelvane::StagedFiles", "; anche il ripristino dei file precedenti non è riuscito: ") + trouble.join(QStringLiteral("; "));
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
    // One rename at a time: a run killed between them leaves the journal
    // that lets the next one finish the set.
    if (m_entries.size() > 1 && !writeJournal(&err))
        return fail(error, rollBack(m_entries.front(), err, "scrivere"));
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
    dropJournal();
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
