#pragma once

#include "acquisition/MainState.h"
#include "platform/Clock.h"

#include <QFile>
#include <QString>

namespace zelvane {

class WavPair;

// Writes a recording file record by record. Every record goes out whole and is
// flushed at once, so a crash or a power cut costs at most the record being
// filled; a write that fails is undone back to the last whole record.
class RecordWriter
{
public:
    RecordWriter(MainState &state, Clock &clock);

    // Opens (or creates) the file and cuts it to nothing, so no record of an
    // older, longer recording is left behind the new one.
    bool open(const QString &path, QString *error);
    bool isOpen() const { return m_file.isOpen(); }
    void close();
    QString path() const { return m_file.fileName(); }

    // Writes `record` as record number n (1 = header).
    bool writeRecord(std::int32_t n, const RecordingRecord &record, QString *error);

    enum class Outcome { Stored, RecordWritten, Failed };
    // One reading from sampleBuffer into recordBuffer; completes and writes a
    // data record when 512 readings are in. The companion pair, when given,
    // receives the record's samples first.
    Outcome addReading(WavPair *wav, QString *error);

private:
    MainState &m_state;
    Clock &m_clock;
    QFile m_file;
};

} // namespace zelvane
