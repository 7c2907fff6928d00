/*
 * Writes fixed-size records at offsets set by their number, syncing each one, and builds a
 * replacement file under a temporary name until its header goes in. create claims and opens the
 * file, writeRecord puts it in place by renaming it on the first header write, and close removes
 * any file never placed. addReading buffers readings into the record that writeRecord and the WAV
 * pair receive, and cutTo trims back to whole records when a write fails.
 */
#include "engine/live/RecordWriter.h"

#include "core/WavFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <array>
#include <cerrno>

namespace zelvane {

RecordWriter::RecordWriter(Clock &clock)
    : m_clock(clock)
{
}

bool RecordWriter::openNew(const QString &path, QString *error)
{
    return create(path, false, error);
}

bool RecordWriter::open(const QString &path, QString *error)
{
    return create(path, true, error);
}

bool RecordWriter::create(const QString &path, bool replace, QString *error)
{
    close();
    m_lastError = 0;
    // A dangling symlink counts too: exists() follows the link and reports false, while
    // isSymLink() still sees it.
    if (replace && (QFileInfo::exists(path) || QFileInfo(path).isSymLink())) {
        // Only a file is ever replaced, never a folder, FIFO or device.
        const QString reason = notARegularFile(path);
        if (!reason.isEmpty()) {
            m_lastError = EINVAL;
            if (error)
                *error = QCoreApplication::translate("zelvane::RecordWriter", "Impossibile creare il file %1: %2").arg(QDir::toNativeSeparators(path), reason);
            return false;
        }
    }
    int err = 0;
    // Another run replacing the same file at once would leave one of the
    // two writing into a file that no longer has a name.
    if (replace && !m_claim.take(path, &err)) {
        m_lastError = err;
        if (error)
            *error = QCoreApplication::translate("zelvane::RecordWriter", "Impossibile creare il file %1: %2")
                         .arg(QDir::toNativeSeparators(path),
                              err == EBUSY ? beingWrittenText() : causeText(err));
        return false;
    }
    // A replacement goes into a file beside the target; a new file must not exist yet.
    m_file = replace ? createBeside(*m_io, path, &err) : m_io->create(path, FileIO::Create::New, &err);
    if (!m_file) {
        m_claim.release();
        m_lastError = err;
        if (error)
            *error = fileFailureText("creare", path, err);
        return false;
    }
    m_path = path;
    m_placed = false;
    m_records = 0;
    m_posInRecord = 0;
    m_recordNumber = 1;
    return true;
}

void RecordWriter::close()
{
    // For a replacement, m_file->path() is the temporary name, so the target keeps its old
    // contents.
    if (m_file && !m_placed)
        m_io->remove(m_file->path());
    m_file.reset();
    m_claim.release();
    m_placed = false;
}

bool RecordWriter::commit(QString *error)
{
    int err = 0;
    // openNew wrote under the real name, so only a replacement is renamed; the folder sync makes
    // the new name last on disk.
    const bool ok = (m_file->path() == m_path || m_io->rename(m_file->path(), m_path, &err))
                    && m_io->syncFolder(QFileInfo(m_path).absolutePath(), &err);
    if (!ok) {
        m_lastError = err;
        if (error)
            *error = fileFailureText("creare", m_path, err);
    }
    return ok;
}

bool RecordWriter::writeRecord(std::int32_t n, const RecordingRecord &record, QString *error)
{
    if (!m_file || n < 1) {
        if (error)
            *error = QCoreApplication::translate("zelvane::RecordWriter", "Impossibile scrivere il file %1: il file non è aperto")
                         .arg(QDir::toNativeSeparators(m_path));
        return false;
    }
    // Record n starts (n - 1) records in: the header at 0, record 3 at 2 * kRecordSize.
    const qint64 offset = static_cast<qint64>(n - 1) * kRecordSize;
    if (!m_file->writeAt(offset, record.bytes.data(), kRecordSize) || !m_file->sync()) {
        m_lastError = m_file->error();
        if (error)
            *error = fileFailureText("scrivere", m_path, m_lastError);
        // Leave whole records only: drop whatever part of this one got out.
        cutTo(n - 1);
        return false;
    }
    // Only the first write of the header places the file; later writes of record 1 leave it where
    // it is.
    if (!m_placed && n == 1) {
        if (!commit(error))
            return false;
        m_placed = true;
        // The file now under the name is ours, and locked as long as it is open.
        m_claim.release();
    }
    // Rewriting an earlier record never lowers the count.
    m_records = std::max(m_records, n);
    return true;
}

void RecordWriter::cutTo(std::int32_t records)
{
    const qint64 length = static_cast<qint64>(records) * kRecordSize;
    const qint64 now = m_file->size();
    // There is nothing to cut when the file is already no longer than `records` whole records; a
    // negative size is unknown, so the truncate is tried.
    if ((now >= 0 && now <= length) || (m_file->truncate(length) && m_file->sync())) {
        m_records = std::min(m_records, records);
        return;
    }
    // The cut failed too: the whole records that are in the file are the
    // ones kept, possibly the one whose write was to be undone.
    const qint64 left = m_file->size();
    if (left >= 0)
        m_records = static_cast<std::int32_t>(left / kRecordSize);
}

RecordWriter::Outcome RecordWriter::addReading(const Reading &reading, WavPair *wav, QString *error,
                                               const QDateTime &taken)
{
    RecordingRecord &r = m_recordBuffer;
    Outcome outcome = Outcome::Stored;

    // m_posInRecord counts the readings in the buffer and is 0 only right after create; that first
    // reading clears the sample fields it will fill.
    const std::int16_t before = m_posInRecord;
    m_posInRecord = static_cast<std::int16_t>(m_posInRecord + 1);
    if (before == 0) {
        r.fillField(fieldMarea, ' ');
        r.fillField(fieldIncrespature, ' ');
    }

    // The 513th reading flushes the 512 already buffered, then becomes position 1 of the next
    // record.
    if (m_posInRecord == kSamplesPerRecord + 1) {
        r.field(fieldIncrespature)[kSamplesPerRecord] = '-';
        r.field(fieldMarea)[kSamplesPerRecord] = '-';
        // The reading that completes the record is the one arriving now.
        r.setFieldText(fieldStamp, stampText(m_markPending, taken.isValid() ? taken : m_clock.localNow()));
        m_markPending = false;
        m_posInRecord = 1;

        // The header is record 1, so the first data record is 2.
        const std::int32_t n = m_recordNumber + 1;
        if (!writeRecord(n, r, error))
            return Outcome::Failed;
        if (wav && wav->isOpen()) {
            std::array<std::uint8_t, kSamplesPerRecord> incr{};
            std::array<std::uint8_t, kSamplesPerRecord> marea{};
            for (int i = 1; i <= kSamplesPerRecord; ++i) {
                incr[i - 1] = r.sample(fieldIncrespature, i);
                marea[i - 1] = r.sample(fieldMarea, i);
            }
            if (!wav->append(incr.data(), marea.data(), kSamplesPerRecord, error)) {
                // The record comes off the recording and m_recordNumber stays as it was, so the
                // next full buffer is written as the same n.
                cutTo(n - 1);
                return Outcome::Failed;
            }
        }
        // This advances only once both the record and its samples are out.
        m_recordNumber = n;
        outcome = Outcome::RecordWritten;

        r.fillField(fieldMarea, ' ');
        r.fillField(fieldIncrespature, ' ');
        r.fillField(fieldStamp, ' ');
    }

    // Each channel's reading takes one byte at the same position of its own field.
    const int pos = m_posInRecord - 1;
    for (int c = 0; c < kChannelCount; ++c)
        r.field(kChannels[c].field)[pos] = static_cast<char>(storedReading(reading[c]));
    return outcome;
}

} // namespace zelvane
