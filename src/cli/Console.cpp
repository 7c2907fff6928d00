/*
 * Writes report lines to stdout and reasons to stderr, one UTF-8 line each with a flush after
 * every line. It remembers the errno of the first stdout line that failed. finishOutput must come
 * last, since only there does a lost stdout line change the exit code.
 */
#include "cli/Console.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zelvane::cli {

namespace {
// The errno of the first line stdout did not take; 0 while all went out.
int g_stdoutError = 0;

// False, with errno set, when the stream did not take the whole line.
bool writeLine(std::FILE *stream, const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    // errno is cleared first, so a failure that sets none can be recognised and reported as EIO.
    errno = 0;
    const bool written = std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream)
                         == static_cast<std::size_t>(bytes.size());
    const bool flushed = std::fflush(stream) == 0;
    if (written && flushed)
        return true;
    if (errno == 0)
        errno = EIO;
    return false;
}
} // namespace

void printLine(const QString &line)
{
    // Only the first error is kept; later failures do not overwrite it.
    if (!writeLine(stdout, line) && g_stdoutError == 0)
        g_stdoutError = errno;
}

int finishOutput(int code)
{
    if (g_stdoutError == 0 && std::fflush(stdout) != 0)
        g_stdoutError = errno != 0 ? errno : EIO;
    if (g_stdoutError == 0)
        return code;
    printError(QStringLiteral("cannot write to standard output: %1").arg(QString::fromLocal8Bit(std::strerror(g_stdoutError))));
    // A nonzero code from the command is kept; only a success becomes kExitFailure.
    return code == 0 ? kExitFailure : code;
}

void printError(const QString &reason)
{
    QString text = reason;
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    writeLine(stderr, QStringLiteral("zelvane-cli: ") + text);
}

void muteStartupChatter(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Debug, info and warning messages are dropped; critical and fatal ones still reach stderr.
    if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg)
        return;
    const QByteArray line = qFormatLogMessage(type, context, message).toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
}

} // namespace zelvane::cli
