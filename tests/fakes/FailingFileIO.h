#pragma once

#include "platform/FileIO.h"

#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <functional>
#include <memory>

#include <sys/wait.h>
#include <unistd.h>

namespace zelvane::test {

// The real file layer with a log of every call and one chosen call made to
// fail, as a full disk or a removed stick would: call number `failAt`
// (counted from 1 among the calls whose log line starts with `failOn`)
// fails with `failErrno`, and so do the `failCount` - 1 counted calls after
// it. A failing write may first write half its bytes, as a write cut short
// does. Calls after them succeed again, so the code under test can clean up.
class FailingFileIO : public FileIO
{
public:
    static constexpr int kKilledExit = 77;
    QStringList log;     // "write name offset size", "sync name", "truncate name length", ...
    QString failOn;      // prefix of the log lines that count; empty counts every call
    int failAt = 0;      // 0: never fail
    int failCount = 1;   // calls failAt .. failAt + failCount - 1 fail: a double fault
    int failErrno = ENOSPC;
    bool partialWrite = false;
    bool linksUnsupported = false; // as on FAT: every link fails with EPERM, uncounted
    // Syncs are logged but skipped, which spares the disk in tests that
    // look at what was written, not at what would survive a power cut.
    bool skipSyncs = true;
    // The process ends at the failing call, as a kill would end it there:
    // nothing is cleaned up. For a child process that a test forks.
    bool dieOnFailure = false;
    int counted = 0;

    // Log lines from now on only.
    void startCounting()
    {
        log.clear();
        counted = 0;
    }

    std::unique_ptr<OutputFile> create(const QString &path, Create mode, int *err) override
    {
        if (failsNow(QStringLiteral("create %1").arg(name(path)))) {
            *err = failErrno;
            return nullptr;
        }
        auto real = FileIO::system().create(path, mode, err);
        if (!real)
            return nullptr;
        return std::make_unique<File>(*this, std::move(real));
    }
    bool rename(const QString &from, const QString &to, int *err) override
    {
        if (failsNow(QStringLiteral("rename %1 %2").arg(name(from), name(to)))) {
            *err = failErrno;
            return false;
        }
        return FileIO::system().rename(from, to, err);
    }
    bool link(const QString &existing, const QString &newPath, int *err) override
    {
        if (linksUnsupported) {
            log << QStringLiteral("link %1 %2").arg(name(existing), name(newPath));
            *err = EPERM;
            return false;
        }
        if (failsNow(QStringLiteral("link %1 %2").arg(name(existing), name(newPath)))) {
            *err = failErrno;
            return false;
        }
        return FileIO::system().link(existing, newPath, err);
    }
    bool remove(const QString &path) override
    {
        log << QStringLiteral("remove %1").arg(name(path));
        return FileIO::system().remove(path);
    }
    bool syncFolder(const QString &folder, int *err) override
    {
        if (failsNow(QStringLiteral("syncfolder"))) {
            *err = failErrno;
            return false;
        }
        return skipSyncs || FileIO::system().syncFolder(folder, err);
    }

    // Temporary names (".name.123456") are logged as the name they will
    // take, an older file kept aside (".name.old.123456") as "name.old".
    static QString name(const QString &path)
    {
        const QString n = QFileInfo(path).fileName();
        return n.startsWith(u'.') ? n.mid(1, n.lastIndexOf(u'.') - 1) : n;
    }

private:
    bool failsNow(const QString &line)
    {
        log << line;
        if (!line.startsWith(failOn))
            return false;
        ++counted;
        const bool fails = failAt > 0 && counted >= failAt && counted < failAt + failCount;
        if (fails && dieOnFailure)
            ::_exit(kKilledExit);
        return fails;
    }

    class File : public OutputFile
    {
    public:
        File(FailingFileIO &io, std::unique_ptr<OutputFile> real) : m_io(io), m_real(std::move(real)) {}
        bool writeAt(qint64 offset, const char *data, qint64 size) override
        {
            if (m_io.failsNow(QStringLiteral("write %1 %2 %3").arg(name(path())).arg(offset).arg(size))) {
                if (m_io.partialWrite && size > 1)
                    m_real->writeAt(offset, data, size / 2);
                return fail();
            }
            return m_real->writeAt(offset, data, size) || copyError();
        }
        bool sync() override
        {
            if (m_io.failsNow(QStringLiteral("sync %1").arg(name(path()))))
                return fail();
            return m_io.skipSyncs || m_real->sync() || copyError();
        }
        bool truncate(qint64 length) override
        {
            if (m_io.failsNow(QStringLiteral("truncate %1 %2").arg(name(path())).arg(length)))
                return fail();
            return m_real->truncate(length) || copyError();
        }
        qint64 size() override { return m_real->size(); }
        int error() const override { return m_error; }
        QString path() const override { return m_real->path(); }

    private:
        bool fail()
        {
            m_error = m_io.failErrno;
            return false;
        }
        bool copyError()
        {
            m_error = m_real->error();
            return false;
        }
        FailingFileIO &m_io;
        std::unique_ptr<OutputFile> m_real;
        int m_error = 0;
    };
};

// Runs `work` in a child process, on a layer that ends the child at call
// `killAt` among those whose log line starts with `on`, as a kill at that
// moment would: the disk then holds what such a run leaves. True when the
// child ended there.
inline bool runKilledAt(const QString &on, int killAt, bool links, const std::function<void(FileIO &)> &work)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        FailingFileIO io;
        io.linksUnsupported = !links;
        io.failOn = on;
        io.failAt = killAt;
        io.dieOnFailure = true;
        work(io);
        ::_exit(0);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)
           && WEXITSTATUS(status) == FailingFileIO::kKilledExit;
}

} // namespace zelvane::test
