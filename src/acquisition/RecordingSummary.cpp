/*
 * Fills a RecordingSummary from a recording file through a RecordingFileReader. It first refuses
 * files whose length is not whole records, files with no header, and anything notARecording
 * rejects. It then decodes the header, counts records and readings, takes the first and last data
 * stamps and, when asked, lists the marked records. Every refusal returns false, with the text in
 * error when error is given.
 */
#include "acquisition/RecordingSummary.h"

#include <algorithm>

namespace zelvane {

bool summarizeRecording(RecordingFileReader &reader, const QString &path, bool readMarks, RecordingSummary &summary,
                        QString *error)
{
    // Reset first; a later failure returns with whatever fields were set before it.
    summary = RecordingSummary{};
    const auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    const qint64 records = reader.recordCount();
    // The plural follows the count: "1 whole record", but "0 whole records" and "2 whole records".
    if (reader.hasPartialRecord())
        return fail(QStringLiteral("%1: length %2 is not a whole number of %3-byte records (%4 whole record%5)")
                        .arg(path)
                        .arg(reader.fileLength())
                        .arg(kRecordSize)
                        .arg(records)
                        .arg(records == 1 ? QString() : QStringLiteral("s")));
    if (records == 0)
        return fail(QStringLiteral("%1: empty file, not even a header record").arg(path));
    const QString refusal = notARecording(reader, path);
    if (!refusal.isEmpty())
        return fail(refusal);

    RecordingRecord record;
    const auto unreadable = [&](qint64 n) { return fail(QStringLiteral("%1: record %2 cannot be read").arg(path).arg(n)); };
    if (!reader.read(1, record))
        return unreadable(1);
    summary.header = decodeHeader(record);
    summary.records = records;
    // Record 1 is the header, so 5 records give 4 data records and 4*kSamplesPerRecord readings.
    summary.dataRecords = records - 1;
    summary.readings = summary.dataRecords * kSamplesPerRecord;
    // With a single data record, record 2 gives both times without a second read; a header-only
    // file leaves both times at their defaults.
    if (records >= 2) {
        if (!reader.read(2, record))
            return unreadable(2);
        summary.firstTime = decodeStamp(record).time;
        if (records > 2 && !reader.read(records, record))
            return unreadable(records);
        summary.lastTime = decodeStamp(record).time;
    }
    if (readMarks) {
        // The flag is the first byte of the stamp field. Records are read in
        // blocks of half a megabyte: one call per block, as a plain scan of
        // the file would.
        constexpr qint64 kBlockRecords = 256;
        QByteArray block;
        // Blocks of 256 records starting at record 2. With 300 records, one call reads records 2
        // to 257 and the next reads 258 to 300 (43 records).
        for (qint64 first = 2; first <= records; first += kBlockRecords) {
            const qint64 count = std::min(kBlockRecords, records - first + 1);
            if (!reader.readRecords(first, count, block))
                return unreadable(first);
            for (qint64 i = 0; i < count; ++i) {
                // Fields are numbered from 1, so the stamp starts (fieldStamp-1)*kFieldSize bytes
                // into its record. A '1' there adds the record's number, as text, to the list.
                if (block.at(i * kRecordSize + (fieldStamp - 1) * kFieldSize) == '1')
                    summary.marked << QString::number(first + i);
            }
        }
        // Set only when the scan reached the last record.
        summary.marksRead = true;
    }
    return true;
}

} // namespace zelvane
