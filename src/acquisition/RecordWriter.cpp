/*
 * Writes a recording file record by record at fixed offsets and assembles data records from single
 * readings. addReading fills the shared recordBuffer of MainState one reading at a time. Once a
 * record is full, it sends the record's samples to the WAV pair, stamps the record and stores it
 * through writeRecord. open must succeed first, or writeRecord fails on the closed file.
 */
#include "acquisition/RecordWriter.h"

#include "wav/WavFile.h"

#include <array>

namespace zelvane {

RecordWriter::RecordWriter(MainState &state, Clock &clock)
    : m_state(state)
    , m_clock(clock)
{
}

bool RecordWriter::open(const QString &path, QString *error)
{
    // Any previous file is closed first, so reusing the writer for a new path drops the old
    // handle.
    close();
    m_file.setFileName(path);
    // Unbuffered: a record either reaches the file now or the failure is seen
    // now; a buffer would retry a failed tail later, behind our back.
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Unbuffered) || !m_file.resize(0)) {
        if (error)
            *error = QStringLiteral("Impossibile creare il file %1: %2").arg(path, m_file.errorString());
        m_file.close();
        return false;
    }
    return true;
}

void RecordWriter::close()
{
    if (m_file.isOpen())
        m_file.close();
}

bool RecordWriter::writeRecord(std::int32_t n, const RecordingRecord &record, QString *error)
{
    // Record n lives at (n-1)*kRecordSize: the header at 0, record 3 at twice the record size.
    const qint64 offset = static_cast<qint64>(n - 1) * kRecordSize;
    const bool ok = m_file.isOpen() && m_file.seek(offset)
                    && m_file.write(record.bytes.data(), kRecordSize) == kRecordSize;
    if (!ok) {
        if (error)
            *error = QStringLiteral("Impossibile scrivere il file %1: %2")
                         .arg(m_file.fileName(), m_file.isOpen() ? m_file.errorString() : QStringLiteral("file chiuso"));
        // Leave whole records only: drop whatever part of this one got out.
        if (m_file.isOpen() && m_file.size() > offset)
            m_file.resize(offset);
    }
    return ok;
}

RecordWriter::Outcome RecordWriter::addReading(WavPair *wav, QString *error)
{
    MainState &s = m_state;
    RecordingRecord &r = s.recordBuffer;
    Outcome outcome = Outcome::Stored;

    // posInRecord counts the readings in the record being filled. It is 0 only before the very
    // first reading, when both sample fields start out blank.
    const std::int16_t before = s.posInRecord;
    s.posInRecord = static_cast<std::int16_t>(s.posInRecord + 1);
    if (before == 0) {
        r.fillField(fieldMarea, ' ');
        r.fillField(fieldIncrespature, ' ');
    }

    // The reading that pushes the count past samplesPerRecord completes the previous record. With
    // 512 per record, readings 1 to 512 fill positions 0 to 511. Reading 513 triggers the write
    // and is then stored at position 0 of the fresh record.
    if (s.posInRecord == s.samplesPerRecord + 1) {
        // A companion file that fails must not cost the recording its record:
        // note the failure, write the record, then report.
        bool wavOk = true;
        QString wavError;
        if (s.fourierEnabled && s.wavRecording && wav && wav->isOpen()) {
            std::array<std::uint8_t, kSamplesPerRecord> incr{};
            std::array<std::uint8_t, kSamplesPerRecord> marea{};
            for (int i = 1; i <= kSamplesPerRecord; ++i) {
                incr[i - 1] = r.sample(fieldIncrespature, i);
                marea[i - 1] = r.sample(fieldMarea, i);
            }
            wavOk = wav->append(incr.data(), marea.data(), kSamplesPerRecord, &wavError);
        }

        r.field(fieldIncrespature)[kSamplesPerRecord] = '-';
        r.field(fieldMarea)[kSamplesPerRecord] = '-';
        // The stamp carries the completion time and the pending mark. The mark is consumed here
        // whether or not the write succeeds.
        r.setFieldText(fieldStamp, stampText(s.markPending, m_clock.localNow()));
        s.markPending = false;
        s.posInRecord = 1;

        s.recordNumber += 1;
        if (!writeRecord(s.recordNumber, r, error)) {
            // A failed write takes the record number back and returns before the current reading
            // is stored; the sample fields are not cleared.
            s.recordNumber -= 1;
            return Outcome::Failed;
        }
        outcome = Outcome::RecordWritten;
        if (!wavOk) {
            if (error)
                *error = wavError;
            outcome = Outcome::Failed;
        }

        // Cleared only after a successful write, so positions the next record has not reached yet
        // stay blank.
        r.fillField(fieldMarea, ' ');
        r.fillField(fieldIncrespature, ' ');
        r.fillField(fieldStamp, ' ');
    }

    const int pos = s.posInRecord - 1;
    // The reading goes at pos, taken from sampleBuffer at the marea and increspature channel
    // indexes.
    r.field(fieldMarea)[pos] = static_cast<char>(storedReading(s.sampleBuffer[s.idxMarea]));
    r.field(fieldIncrespature)[pos] = static_cast<char>(storedReading(s.sampleBuffer[s.idxIncrespature]));
    return outcome;
}

} // namespace zelvane
