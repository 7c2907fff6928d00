#pragma once

#include <QFile>
#include <QString>

#include <memory>

namespace zelvane {

// The file layer under recordings and their WAV pairs: positioned writes,
// syncs to the disk and cuts, each reporting the errno of a failure so the
// user is told the real cause. Tests put a layer in its place that fails at
// a chosen call.

// The cause of a failed file call in plain Italian ("disco pieno", ...).
QString causeText(int errnoValue);

// "Impossibile <verb> il file <path>: <cause>", the one form of every
// message about a recording or WAV file that could not be made or written.
QString fileFailureText(const char *verb, const QString &path, int errnoValue);

// Why `path` cannot be read as a file, as one line ("non esiste", "è una
// cartella", "è una pipe (FIFO)", ...); empty when it is a regular file.
// Readers ask this before opening, so a FIFO never leaves them waiting.
QString notARegularFile(const QString &path);

// The check before a file of the program is opened by name through a
// library that takes no handle (the settings through QSettings, the database
// through SQLite): empty when `path` is a regular file or no file at all (it
// is made then), else the reason as notARegularFile() gives it. A FIFO of
// that name would leave the open waiting for ever, at start-up before any
// window shows.
QString notAFileToOpen(const QString &path);

// Opens `path` for reading into `file`, but only when it is a regular file:
// the name is opened without waiting (a FIFO with no writer would block for
// ever) and the handle itself is checked, so a name swapped for a FIFO after
// a look at it is refused all the same. On failure `file` stays closed and
// *reason holds one line as notARegularFile() gives it, or the cause of the
// failed open. Opened from its handle, `file` keeps no name: callers name
// the file from `path`.
bool openRegularFile(const QString &path, QFile &file, QString *reason = nullptr,
                     QIODevice::OpenMode extra = QIODevice::NotOpen);

// A file open for writing. Every call is whole or fails; error() then holds
// the errno of the failing call.
class OutputFile
{
public:
    virtual ~OutputFile() = default;
    virtual bool writeAt(qint64 offset, const char *data, qint64 size) = 0;
    virtual bool sync() = 0; // data and size reach the disk
    virtual bool truncate(qint64 length) = 0;
    virtual qint64 size() = 0; // -1 on failure
    virtual int error() const = 0;
    virtual QString path() const = 0;
};

class FileIO
{
public:
    enum class Create {
        New,     // fails with EEXIST when the name is taken
        Replace, // cuts an existing file to nothing
    };

    virtual ~FileIO() = default;
    // nullptr on failure, with *err set. Anything that is not a regular file
    // is refused (EISDIR for a folder, ENXIO for a FIFO or device).
    virtual std::unique_ptr<OutputFile> create(const QString &path, Create mode, int *err) = 0;
    // Atomic on one file system; replaces `to`.
    virtual bool rename(const QString &from, const QString &to, int *err) = 0;
    // A second name for the file `existing`; fails with EEXIST when taken
    // (and on file systems without links, such as FAT).
    virtual bool link(const QString &existing, const QString &newPath, int *err);
    virtual bool remove(const QString &path) = 0;
    // Makes the names of files just created or renamed in `folder` durable.
    virtual bool syncFolder(const QString &folder, int *err) = 0;

    // The real one: POSIX calls, with fdatasync for sync().
    static FileIO &system();
};

// A free name beside `finalPath` for building a file that is renamed into
// place once whole: ".name.XXXXXX" in the same folder. The file is locked
// as every file the layer creates, so a later run can tell a file still
// being built from one left by a run that was killed.
std::unique_ptr<OutputFile> createBeside(FileIO &io, const QString &finalPath, int *err);

// A name ".name.old.XXXXXX" beside `finalPath`, for keeping an older file
// while its replacement goes in; not created.
QString backupNameBeside(const QString &finalPath);

// Removes the hidden files beside `finalPath` that a run killed midway left
// behind (files still being written by a live run are locked and kept). An
// older file kept aside under a ".old" name goes back to `finalPath` when
// nothing else has taken that name.
void removeLeftovers(FileIO &io, const QString &finalPath);

// Every file the layer creates stays locked while it is open: a recording
// being made, its WAV pair, a conversion or export being built. True when
// some writer of this program holds `path` now.
bool isBeingWritten(const QString &path);

// A writer's claim on the file now at `path`, for replacing it: taken only
// when no other writer holds that file, and held until released, so two
// runs can never replace the same file at once. A missing file is claimed
// trivially.
class WriterClaim
{
public:
    WriterClaim() = default;
    ~WriterClaim() { release(); }
    WriterClaim(const WriterClaim &) = delete;
    WriterClaim &operator=(const WriterClaim &) = delete;

    // False with *err EBUSY while another writer holds the file.
    bool take(const QString &path, int *err);
    void release();

private:
    int m_fd = -1;
};

// The reason given when a writer holds a file: "è in corso una
// registrazione o una scrittura di questo file".
QString beingWrittenText();

// SIGXFSZ would kill the program at a file-size limit; ignored, the write
// fails with EFBIG and the failure is handled like a full disk.
void ignoreFileSizeSignal();

} // namespace zelvane
