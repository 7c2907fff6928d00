/*
 * Implements the file layer over POSIX calls. Errno values become Italian messages, reads open
 * only regular files, and writes go through PosixOutputFile objects handed out by the PosixFileIO
 * singleton. Each file the layer creates is flock-locked exclusively, where the file system allows
 * it, for as long as its descriptor is open. isBeingWritten, removeLeftovers and WriterClaim read
 * that lock back to tell a live writer from a run that ended. Temporary and backup files share one
 * hidden naming scheme that removeLeftovers matches when cleaning up, and opens that only look at
 * a name are non-blocking so a FIFO cannot stall the program.
 */
#include "platform/FileIO.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace zelvane {

// Maps an errno to a translated phrase for the end of a message. Several codes share one phrase,
// such as EACCES and EPERM. 0 gets the unknown-error text, and any code not listed shows its
// number: 42 gives the system-error text with 42 in place of %1.
QString causeText(int e)
{
    switch (e) {
    case ENOSPC: return QCoreApplication::translate("zelvane::FileIO", "disco pieno");
    case EDQUOT: return QCoreApplication::translate("zelvane::FileIO", "spazio disco dell'utente esaurito (quota)");
    case EACCES:
    case EPERM: return QCoreApplication::translate("zelvane::FileIO", "permesso negato");
    case EROFS: return QCoreApplication::translate("zelvane::FileIO", "file system di sola lettura");
    case EFBIG: return QCoreApplication::translate("zelvane::FileIO", "file troppo grande (limite di dimensione dei file)");
    case ENODEV:
    case ENXIO: return QCoreApplication::translate("zelvane::FileIO", "dispositivo rimosso o non disponibile");
    case EIO: return QCoreApplication::translate("zelvane::FileIO", "errore del dispositivo (forse è stato rimosso)");
    case ENOENT: return QCoreApplication::translate("zelvane::FileIO", "file o cartella inesistente");
    case ENOTDIR: return QCoreApplication::translate("zelvane::FileIO", "una parte del percorso non è una cartella");
    case EISDIR: return QCoreApplication::translate("zelvane::FileIO", "è una cartella");
    case EEXIST: return QCoreApplication::translate("zelvane::FileIO", "il file esiste già");
    case ENAMETOOLONG: return QCoreApplication::translate("zelvane::FileIO", "nome del file troppo lungo");
    case EMFILE:
    case ENFILE: return QCoreApplication::translate("zelvane::FileIO", "troppi file aperti");
    case ETXTBSY:
    case EBUSY: return QCoreApplication::translate("zelvane::FileIO", "file in uso");
    case ESTALE: return QCoreApplication::translate("zelvane::FileIO", "file di rete non più disponibile");
    case EINVAL: return QCoreApplication::translate("zelvane::FileIO", "nome o operazione non validi per questo file system");
    case EXDEV: return QCoreApplication::translate("zelvane::FileIO", "il file si trova su un altro disco o file system");
    case ELOOP: return QCoreApplication::translate("zelvane::FileIO", "troppi collegamenti simbolici nel percorso");
    case EOPNOTSUPP: return QCoreApplication::translate("zelvane::FileIO", "operazione non ammessa da questo file system");
    case ENOLCK: return QCoreApplication::translate("zelvane::FileIO", "nessun blocco disponibile per il file");
    case ETIMEDOUT: return QCoreApplication::translate("zelvane::FileIO", "tempo di attesa scaduto");
    case EAGAIN: return QCoreApplication::translate("zelvane::FileIO", "risorsa temporaneamente non disponibile");
    case ENOMEM: return QCoreApplication::translate("zelvane::FileIO", "memoria insufficiente");
    case 0: return QCoreApplication::translate("zelvane::FileIO", "errore sconosciuto");
    default: return QCoreApplication::translate("zelvane::FileIO", "errore di sistema n. %1").arg(e);
    }
}

// The verb is translated at run time under the same context, so it only finds a translation when
// it is one of the strings marked below; the path is shown with native separators.
QString fileFailureText(const char *verb, const QString &path, int errnoValue)
{
    // The verbs callers pass, for the translations.
    [[maybe_unused]] static const char *const verbs[] = {QT_TRANSLATE_NOOP("zelvane::FileIO", "creare"),
                                                         QT_TRANSLATE_NOOP("zelvane::FileIO", "scrivere")};
    return QCoreApplication::translate("zelvane::FileIO", "Impossibile %1 il file %2: %3")
        .arg(QCoreApplication::translate("zelvane::FileIO", verb), QDir::toNativeSeparators(path), causeText(errnoValue));
}

namespace {

// Names the kind of a non-regular file from its mode. Callers pass modes from stat or fstat, which
// follow symlinks, so a link is judged by what it points to.
QString fileTypeReason(mode_t mode)
{
    if (S_ISDIR(mode))
        return QCoreApplication::translate("zelvane::FileIO", "è una cartella, non un file");
    if (S_ISFIFO(mode))
        return QCoreApplication::translate("zelvane::FileIO", "è una pipe (FIFO), non un file");
    if (S_ISSOCK(mode))
        return QCoreApplication::translate("zelvane::FileIO", "è un socket, non un file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QCoreApplication::translate("zelvane::FileIO", "è un dispositivo, non un file");
    return QCoreApplication::translate("zelvane::FileIO", "non è un file regolare");
}

} // namespace

QString notARegularFile(const QString &path)
{
    struct stat st{};
    // A missing file gets its own wording, and any other failure gets its errno cause.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT ? QCoreApplication::translate("zelvane::FileIO", "il file non esiste") : causeText(errno);
    if (S_ISREG(st.st_mode))
        return {};
    return fileTypeReason(st.st_mode);
}

// Unlike notARegularFile, any failing stat, a missing file above all, returns empty: the library
// opening the name then creates the file or reports its own error.
QString notAFileToOpen(const QString &path)
{
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return {};
    return fileTypeReason(st.st_mode);
}

bool openRegularFile(const QString &path, QFile &file, QString *reason, QIODevice::OpenMode extra)
{
    // Closed first so that every refusal below leaves `file` closed rather than still holding an
    // earlier file.
    file.close();
    const auto refuse = [&](const QString &text) {
        if (reason)
            *reason = text;
        return false;
    };
    // A device is not even opened: opening some has effects of its own.
    const QString before = notARegularFile(path);
    if (!before.isEmpty())
        return refuse(before);
    // O_NONBLOCK keeps the open from waiting on a FIFO swapped in after the check; O_NOCTTY keeps
    // a terminal from becoming the controlling one.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return refuse(errno == ENOENT ? QCoreApplication::translate("zelvane::FileIO", "il file non esiste") : causeText(errno));
    struct stat st{};
    // The handle is checked again because the name may lead to another file than the one stat
    // looked at above.
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        return refuse(causeText(e));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(fileTypeReason(st.st_mode));
    }
    // Reads of a regular file never wait anyway; the flag only mattered for the open.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // With AutoCloseHandle the QFile closes fd once it is open; when the open fails, the
    // descriptor is closed here instead.
    if (!file.open(fd, QIODevice::ReadOnly | extra, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refuse(file.errorString());
    }
    return true;
}

namespace {

// Owns one descriptor from PosixFileIO::create and closes it on destruction, which also drops the
// writer's lock. Each failing call stores errno in m_error, which holds the last failure's code
// and stays 0 until a call fails.
class PosixOutputFile : public OutputFile
{
public:
    PosixOutputFile(int fd, QString path) : m_fd(fd), m_path(std::move(path)) {}
    ~PosixOutputFile() override { ::close(m_fd); }

    bool writeAt(qint64 offset, const char *data, qint64 size) override
    {
        // pwrite may write less than asked, so the loop advances by what was written: 10000 bytes
        // with a first return of 4096 go on at offset + 4096 with 5904 left. EINTR retries the
        // same piece, and a return of 0 is reported as ENOSPC because errno is not set then.
        while (size > 0) {
            const ssize_t n = ::pwrite(m_fd, data, static_cast<size_t>(size), offset);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return fail();
            }
            if (n == 0) {
                m_error = ENOSPC;
                return false;
            }
            data += n;
            size -= n;
            offset += n;
        }
        return true;
    }
    // fail() records errno and always returns false, so `|| fail()` yields false with the cause
    // kept for error().
    bool sync() override { return ::fdatasync(m_fd) == 0 || fail(); }
    bool truncate(qint64 length) override { return ::ftruncate(m_fd, length) == 0 || fail(); }
    // Read from the descriptor rather than the name, so it is the size of the file being written
    // even after a rename.
    qint64 size() override
    {
        struct stat st{};
        if (::fstat(m_fd, &st) != 0) {
            fail();
            return -1;
        }
        return st.st_size;
    }
    int error() const override { return m_error; }
    QString path() const override { return m_path; }

private:
    bool fail()
    {
        m_error = errno;
        return false;
    }

    int m_fd;
    QString m_path;
    int m_error = 0;
};

// The lock that marks a file as being written. A new file can be held only
// for a moment by someone looking at it, so it is waited for; a file opened
// again (an export's sink on its own temporary) is already ours. Where the
// file system has no locks, files go unmarked rather than unwritten.
void lockForWriting(int fd, FileIO::Create mode)
{
    // Returns at once when the lock is had, when the failure is anything but contention (no locks
    // here, so the file goes unmarked), or for Replace. Only a New file that someone holds waits,
    // in a blocking flock retried after each signal.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK || mode != FileIO::Create::New)
        return;
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

class PosixFileIO : public FileIO
{
public:
    std::unique_ptr<OutputFile> create(const QString &path, Create mode, int *err) override
    {
        // Non-blocking only for the open itself: a FIFO must not hold us up
        // until someone reads it.
        int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK;
        // O_EXCL makes New fail with EEXIST when the name exists, which createBeside relies on to
        // draw another name; 0666 is further narrowed by the umask.
        if (mode == Create::New)
            flags |= O_EXCL;
        const int fd = ::open(QFile::encodeName(path).constData(), flags, 0666);
        if (fd < 0) {
            *err = errno;
            return nullptr;
        }
        struct stat st{};
        int e = 0;
        // Checks run in order and the first failure wins. A folder becomes EISDIR and any other
        // non-regular file ENXIO, and Replace truncates only once the file is known to be regular,
        // so a device is never cut.
        if (::fstat(fd, &st) != 0)
            e = errno;
        else if (!S_ISREG(st.st_mode))
            e = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
        else if (mode == Create::Replace && ::ftruncate(fd, 0) != 0)
            e = errno;
        else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
            e = errno;
        // On any failure the descriptor is closed and nullptr returned, so a caller never holds a
        // half-set-up file.
        if (e != 0) {
            ::close(fd);
            *err = e;
            return nullptr;
        }
        // Locked only after every check has passed, so a refused FIFO or folder is never locked.
        lockForWriting(fd, mode);
        return std::make_unique<PosixOutputFile>(fd, path);
    }

    bool link(const QString &existing, const QString &newPath, int *err) override
    {
        if (::link(QFile::encodeName(existing).constData(), QFile::encodeName(newPath).constData()) == 0)
            return true;
        *err = errno;
        return false;
    }

    bool rename(const QString &from, const QString &to, int *err) override
    {
        if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
            return true;
        *err = errno;
        return false;
    }

    bool remove(const QString &path) override { return ::unlink(QFile::encodeName(path).constData()) == 0; }

    bool syncFolder(const QString &folder, int *err) override
    {
        // fsync on the folder's own descriptor is what makes the entries created or renamed in it
        // durable.
        const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            *err = errno;
            return false;
        }
        const bool ok = ::fsync(fd) == 0;
        if (!ok)
            *err = errno;
        ::close(fd);
        return ok;
    }
};

} // namespace

// A function-local static: built on first use and shared by every caller for the life of the
// program.
FileIO &FileIO::system()
{
    static PosixFileIO io;
    return io;
}

// The base class's link forwards to the real layer, so a replacement layer that does not override
// it still makes real hard links.
bool FileIO::link(const QString &existing, const QString &newPath, int *err)
{
    return system().link(existing, newPath, err);
}

namespace {

// Builds "<folder>/.<name>.<kind><six digits>". "/rec/a.wav" with kind "old." and a draw of 4217
// gives "/rec/.a.wav.old.004217", and with kind "" gives "/rec/.a.wav.004217". The number is the
// draw modulo 1000000, zero-padded to six digits, the shape removeLeftovers matches.
QString hiddenName(const QString &finalPath, const char *kind)
{
    const QFileInfo info(finalPath);
    return QStringLiteral("%1/.%2.%3%4")
        .arg(info.absolutePath(), info.fileName(), QLatin1String(kind))
        .arg(QRandomGenerator::global()->generate() % 1000000, 6, 10, QLatin1Char('0'));
}

// Held by a writer now: a lock on it cannot be had.
bool lockedByWriter(int fd)
{
    // A shared lock conflicts only with an exclusive one, so EWOULDBLOCK means a writer holds the
    // file; a shared lock that is granted is dropped at once. Any other failure, such as no locks
    // on this file system, counts as not held.
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
        ::flock(fd, LOCK_UN);
        return false;
    }
    return errno == EWOULDBLOCK;
}

int openForLook(const QString &path)
{
    // Non-blocking so a FIFO under the name cannot hold the open; the descriptor is only used for
    // flock and is then closed.
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
}

} // namespace

std::unique_ptr<OutputFile> createBeside(FileIO &io, const QString &finalPath, int *err)
{
    // A clash of the random number gives EEXIST and another draw; any other error returns at once
    // with *err set. After 100 clashes nullptr comes back with *err still EEXIST.
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto file = io.create(hiddenName(finalPath, ""), FileIO::Create::New, err);
        if (file || *err != EEXIST)
            return file;
    }
    return nullptr;
}

QString backupNameBeside(const QString &finalPath)
{
    // The same scheme with "old." before the digits, so removeLeftovers can tell a kept older file
    // from a temporary.
    return hiddenName(finalPath, "old.");
}

void removeLeftovers(FileIO &io, const QString &finalPath)
{
    const QFileInfo info(finalPath);
    const QString folder = info.absolutePath();
    const QString prefix = u'.' + info.fileName() + u'.';
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return;
    // Names are gathered first and acted on after closedir, so renames and removals do not change
    // the folder while readdir walks it.
    std::vector<std::pair<QString, bool>> found; // path, an older file kept aside
    while (const dirent *entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        // Only ".<name>." followed by an optional "old." and exactly six digits counts:
        // ".a.wav.004217" and ".a.wav.old.004217" match, while ".a.wav.tmp" and ".a.wav.42" do
        // not.
        if (!name.startsWith(prefix))
            continue;
        QStringView rest = QStringView(name).mid(prefix.size());
        const bool older = rest.startsWith(u"old.");
        if (older)
            rest = rest.mid(4);
        bool digits = rest.size() == 6;
        for (QChar c : rest)
            digits = digits && c.isDigit();
        if (digits)
            found.emplace_back(folder + u'/' + name, older);
    }
    ::closedir(dir);
    for (const auto &[path, older] : found) {
        struct stat st{};
        // lstat skips symlinks and anything that is not regular, so only the layer's own kind of
        // file is touched.
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        const int fd = openForLook(path);
        if (fd < 0)
            continue;
        // A locked file belongs to a live writer and is kept. Where the file system has no locks,
        // every match counts as left over.
        const bool stale = !lockedByWriter(fd);
        ::close(fd);
        if (!stale)
            continue;
        int err = 0;
        // An older file goes back only when `finalPath` is free. exists() follows links, so
        // isSymLink() also catches a dangling link there. If that rename fails, or the file is a
        // temporary, it is deleted.
        if (older && !QFileInfo::exists(finalPath) && !QFileInfo(finalPath).isSymLink()
            && io.rename(path, finalPath, &err))
            continue;
        io.remove(path);
    }
}

bool isBeingWritten(const QString &path)
{
    // A file that cannot be opened, a missing one included, counts as not being written.
    const int fd = openForLook(path);
    if (fd < 0)
        return false;
    const bool held = lockedByWriter(fd);
    ::close(fd);
    return held;
}

bool WriterClaim::take(const QString &path, int *err)
{
    // Any earlier claim is dropped first, even if this one then fails.
    release();
    const QByteArray name = QFile::encodeName(path);
    // The name may be given to another file between the open and the lock
    // (a writer putting its new file in place): then the lock is on the old
    // file, and the claim is tried again on the new one.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = openForLook(path);
        if (fd < 0) {
            // Nothing is at that name, so there is nothing to replace: the claim succeeds with no
            // descriptor held.
            if (errno == ENOENT)
                return true;
            *err = errno;
            return false;
        }
        // Contention is reported as EBUSY. On a file system without locks the claim succeeds but
        // holds nothing, with *err still set to the cause.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            *err = errno == EWOULDBLOCK ? EBUSY : errno;
            ::close(fd);
            // No locks on this file system: nothing can be claimed, nor held by anyone.
            return *err == ENOLCK || *err == EOPNOTSUPP;
        }
        struct stat held{};
        struct stat named{};
        // The lock counts only if the name still leads to the locked file (same device and inode).
        // Otherwise the name was replaced or removed meanwhile, and the next round opens it
        // afresh; a removed name then succeeds through ENOENT. 100 such rounds end as EBUSY.
        if (::fstat(fd, &held) == 0 && ::stat(name.constData(), &named) == 0 && held.st_dev == named.st_dev
            && held.st_ino == named.st_ino) {
            m_fd = fd;
            return true;
        }
        ::close(fd);
    }
    *err = EBUSY;
    return false;
}

void WriterClaim::release()
{
    // Closing the descriptor drops the lock. Setting m_fd to -1 makes a second release, or the
    // destructor after one, do nothing.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

QString beingWrittenText()
{
    return QCoreApplication::translate("zelvane::FileIO", "è in corso una registrazione o una scrittura di questo file");
}

void ignoreFileSizeSignal()
{
    // Process-wide: the signal stays ignored for every thread, and writes past the limit then fail
    // with EFBIG, which causeText names.
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace zelvane
