/*
 * Confirms after EDFlib has closed a staged EDF+ file that it opens again with the expected number
 * of data records and is fsynced, turning either failure into a message that names the final path.
 */
#include "engine/export/EdfParts.h"

#include "platform/FileIO.h"

#include <QFile>

#include <edflib.h>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace zelvane::edf {

bool confirmWritten(const QString &path, const QString &outPath, qint64 records, int cause, QString *error)
{
    edf_hdr_struct check{};
    const bool whole = edfopen_file_readonly(QFile::encodeName(path).constData(), &check,
                                             EDFLIB_DO_NOT_READ_ANNOTATIONS)
                       == 0;
    if (whole)
        edfclose_file(check.handle);
    // A file EDFlib cannot reopen counts as a failed write too, reported with the errno its own
    // calls left.
    if (!whole || check.datarecords_in_file != records) {
        *error = fileFailureText("scrivere", outPath, cause);
        return false;
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    // errno is read before close() can change it, so it names whichever of open or fsync failed.
    const int syncCause = errno;
    if (fd >= 0)
        ::close(fd);
    if (!synced) {
        *error = fileFailureText("scrivere", outPath, syncCause);
        return false;
    }
    return true;
}

} // namespace zelvane::edf
