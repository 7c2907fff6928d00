/*
 * Writes a ledger through FileIO, keeping the lines in memory until flush(). flush() writes them
 * at the byte offset written so far, syncs, and then advances that offset. A failed write or sync
 * drops the file, so later add() and flush() calls do nothing until open().
 */
#include "engine/live/LedgerWriter.h"

namespace zelvane {

bool LedgerWriter::open(const QString &path, QString *error)
{
    QString ignored;
    // Closing first flushes any ledger still open, and its error is dropped.
    close(&ignored);
    int err = 0;
    m_file = m_io->create(path, FileIO::Create::Replace, &err);
    if (!m_file) {
        *error = fileFailureText("creare", path, err);
        return false;
    }
    m_path = path;
    m_size = 0;
    return true;
}

void LedgerWriter::add(const LedgerEntry &entry)
{
    // With no file open, after a failure or close, the entry is discarded.
    if (m_file)
        m_pending += entry.line() + '\n';
}

bool LedgerWriter::flush(QString *error)
{
    if (!m_file || m_pending.isEmpty())
        return true;
    // Writes at the tracked size rather than appending, so m_size must count only bytes written
    // whole.
    if (!m_file->writeAt(m_size, m_pending.constData(), m_pending.size()) || !m_file->sync()) {
        *error = fileFailureText("scrivere", m_path, m_file->error());
        // What was written whole stays; a cut line is left out by readers.
        m_file.reset();
        m_pending.clear();
        return false;
    }
    m_size += m_pending.size();
    m_pending.clear();
    return true;
}

bool LedgerWriter::close(QString *error)
{
    const bool flushed = flush(error);
    m_file.reset();
    m_pending.clear();
    return flushed;
}

} // namespace zelvane
