#pragma once

#include "core/Ledger.h"
#include "platform/FileIO.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace zelvane {

// Appends a recording's ledger (core/Ledger.h). Entries wait in memory until
// flush(), which the recording calls with every record it writes, so the
// ledger reaches the disk on the records' own cadence. A ledger that cannot
// be written does not stop the recording: it says why once and is closed.
class LedgerWriter
{
public:
    void setFileIO(FileIO &io) { m_io = &io; }

    // Creates the ledger, replacing an older one of that name.
    bool open(const QString &path, QString *error);
    bool isOpen() const { return m_file != nullptr; }
    void add(const LedgerEntry &entry);
    // Writes what waits and syncs it; false with the reason, and the ledger
    // closed, when that fails.
    bool flush(QString *error);
    // Flushes and closes; false with the reason when the last flush failed.
    bool close(QString *error);

private:
    FileIO *m_io = &FileIO::system();
    std::unique_ptr<OutputFile> m_file;
    QString m_path;
    QByteArray m_pending;
    qint64 m_size = 0;
};

} // namespace zelvane
