/*
 * Fills a RecordingSummary from a reader that is already open. It refuses a file with a trailing
 * partial record or with no records, then decodes the header from record 1. The counts come from
 * the file length alone. The times come from the stamps of record 2 and of the last record. Every
 * failure goes through one lambda, which sets the optional error text and returns false.
 */
#include "core/RecordingSummary.h"

namespace zelvane {

bool summarizeRecording(RecordingFileReader &reader, const QString &path, bool readMarks, RecordingSummary &summary,
                        QString *error)
{
    // Reset first, so a failed call leaves nothing from an earlier summary.
    summary = RecordingSummary{};
    const auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    const qint64 records = reader.recordCount();
    if (reader.hasPartialRecord())
        return fail(QStringLiteral("%1: length %2 is not a whole number of %3-byte records (%4 whole record%5)")
                        .arg(path)
                        .arg(reader.fileLength())
                        .arg(kRecordSize)
                        .arg(records)
                        .arg(records == 1 ? QString() : QStringLiteral("s")));
    if (records == 0)
        return fail(QStringLiteral("%1: empty file, not even a header record").arg(path));

    RecordingRecord record;
    const auto unreadable = [&](qint64 n) { return fail(QStringLiteral("%1: record %2 cannot be read").arg(path).arg(n)); };
    if (!reader.read(1, record))
        return unreadable(1);
    summary.header = decodeHeader(record);
    summary.records = records;
    summary.dataRecords = records - 1;
    // E.g. a file of 3 × 2052 bytes: 3 records, 2 data records, 1024 readings.
    summary.readings = summary.dataRecords * kSamplesPerRecord;
    if (records >= 2) {
        if (!reader.read(2, record))
            return unreadable(2);
        summary.firstTime = decodeStamp(record).time;
        // With exactly two records the last data record is record 2, which is already in `record`,
        // so it is not read again and both times come from one stamp.
        if (records > 2 && !reader.read(records, record))
            return unreadable(records);
        summary.lastTime = decodeStamp(record).time;
    }
    if (readMarks) {
        // The flag is in the stamp field; the readings are never read.
        for (qint64 n = 2; n <= records; ++n) {
            // One field per record keeps the pass short, but a file of many records still costs
            // one read call each.
            if (!reader.readField(n, fieldStamp, record))
                return unreadable(n);
            if (decodeStamp(record).marked)
                summary.marked << QString::number(n);
        }
        summary.marksRead = true;
    }
    return true;
}

} // namespace zelvane
