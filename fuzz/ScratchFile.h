#pragma once

// A file of the fuzzer's input on disk, for the readers that take a path or
// a file handle. One per target process, in a private folder that goes away
// when the process ends normally.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace zelvane::fuzz {

inline QString scratchFolder()
{
    static const QString folder = [] {
        // Memory when there is some: a disk file rewritten thousands of times a
        // second is slowed down by the file system's own care for it.
        QByteArray base = qEnvironmentVariableIsEmpty("TMPDIR") ? QByteArray("/tmp") : qgetenv("TMPDIR");
        if (::access("/dev/shm", W_OK) == 0)
            base = "/dev/shm";
        QByteArray pattern = base + "/zelvane-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        static const QByteArray made = pattern;
        std::atexit([] { QDir(QFile::decodeName(made)).removeRecursively(); });
        return QFile::decodeName(pattern);
    }();
    return folder;
}

// Writes `size` bytes as the whole content of `name` in the scratch folder
// and returns its path.
inline QString writeScratch(const char *name, const std::uint8_t *data, std::size_t size)
{
    const QString path = scratchFolder() + u'/' + QLatin1String(name);
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        std::abort();
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::pwrite(fd, data + done, size - done, off_t(done));
        if (n <= 0)
            std::abort();
        done += std::size_t(n);
    }
    if (::ftruncate(fd, off_t(size)) != 0)
        std::abort();
    ::close(fd);
    return path;
}

// A failed check of what a reader promises: abort, so libFuzzer keeps the input.
inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace zelvane::fuzz
