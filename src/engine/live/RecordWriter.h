#pragma once

#include "core/Channels.h"
#include "platform/Clock.h"
#include "platform/FileIO.h"

#include <QString>

#include <memory>

namespace zelvane {

class WavPair;

// Writes a recording file record by record. Every record goes out whole and
// is synced to the disk before the next reading is taken, so a crash or a
// power cut costs at most the record being filled; a write that fails is
// undone back to the last whole record. The companion WAV pair is written
// after its record and never gets ahead of the recording.
class RecordWriter
{
public:
    explicit RecordWriter(Clock &clock);

    void setFileIO(FileIO &io) { m_io = &io; }

    // Creates a new file; fails with EEXIST in lastError() when the name is
    // taken, so the caller can take the next free one.
    bool openNew(const QString &path, QString *error);
    // Starts a recording that replaces `path` (or creates it). It is built
    // under a temporary name beside it, and the old file stays as it was
    // until the header is written. Refused while another writer holds
    // `path` (a recording of it being made).
    bool open(const QString &path, QString *error);
    bool isOpen() const { return m_file != nullptr; }
    // A file that never got its header is removed: no half-made recording.
    void close();
    QString path() const { return m_path; }
    int lastError() const { return m_lastError; }
    // Whole records in the file.
    std::int32_t records() const { return m_records; }
    // The record being filled (its header and comment fields are the ones
    // the header was written with, as every data record carries them), the
    // readings in it, and the number of the last record written: 1 once the
    // header is in. A new file starts them again.
    RecordingRecord &recordBuffer() { return m_recordBuffer; }
    std::int16_t posInRecord() const { return m_posInRecord; }
    std::int32_t recordNumber() const { return m_recordNumber; }

    // Writes `record` as record number n (1 = header) and syncs it. Record 1
    // puts the file in place under its name.
    bool writeRecord(std::int32_t n, const RecordingRecord &record, QString *error);

    // The next record written carries the mark of a click on the chart.
    void setMarkPending(bool pending) { m_markPending = pending; }
    bool markPending() const { return m_markPending; }

    enum class Outcome { Stored, RecordWritten, Failed };
    // One reading into recordBuffer(); completes and writes a
    // data record when 512 readings are in, then the record's samples to the
    // companion pair when given. When the pair fails, the record comes off the
    // recording again so that the three files keep the same records. The
    // record is stamped with `taken`, the time of the reading that completes
    // it, or with now when that is not given.
    Outcome addReading(const Reading &reading, WavPair *wav, QString *error, const QDateTime &taken = {});

private:
    bool create(const QString &path, bool replace, QString *error);
    bool commit(QString *error);
    void cutTo(std::int32_t records);

    Clock &m_clock;
    bool m_markPending = false;
    FileIO *m_io = &FileIO::system();
    std::unique_ptr<OutputFile> m_file;
    WriterClaim m_claim; // on the file being replaced, until ours takes its name
    QString m_path;
    bool m_placed = false; // the header is in and the file has its name
    std::int32_t m_records = 0;
    int m_lastError = 0;
    RecordingRecord m_recordBuffer;
    std::int16_t m_posInRecord = 0;
    std::int32_t m_recordNumber = 0;
};

} // namespace zelvane
