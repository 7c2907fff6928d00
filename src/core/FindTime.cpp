/*
 * Turns a typed date and time into a UTC QDateTime and finds the first data record at or after it
 * by a binary search over the records' stamps. Both sides use the plain UTC clock of
 * stampDateTime, so the comparisons never shift by a time zone.
 */
#include "core/FindTime.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>

namespace zelvane {

QDateTime parseGoToTime(const QString &text)
{
    static const QRegularExpression shape(
        QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})\\s+(\\d{1,2}):(\\d{2}):(\\d{2})\\s*$"));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch())
        return {};
    // The captures are day/month/year, so QDate takes them in the order 3, 2, 1. A 31st of
    // February gives an invalid date and so an invalid result.
    const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

FindTimeResult findRecordAtOrAfter(RecordingFileReader &reader, const QDateTime &when, qint64 *record,
                                   QDateTime *stamp, QString *error)
{
    RecordingRecord buffer;
    QDateTime found;
    const auto stampOf = [&](qint64 n) {
        if (!reader.readField(n, fieldStamp, buffer))
            return QDateTime();
        return stampDateTime(buffer);
    };
    // Record 1 is the header, so the search runs over 2..count, and high = count+1 means "none
    // found". Stamps must rise with the record number. Example: records 2-4 hold 10:00, 10:05 and
    // 10:10, and `when` is 10:07. Middle 3 is early, so low becomes 4. Middle 4 fits, so high
    // becomes 4 and found is 10:10. The result is record 4.
    qint64 low = 2;
    qint64 high = reader.recordCount() + 1; // one past the last record
    while (low < high) {
        const qint64 middle = low + (high - low) / 2;
        const QDateTime at = stampOf(middle);
        if (!at.isValid()) {
            if (error)
                *error = QCoreApplication::translate("zelvane::FindTime", "il record %1 non ha una data e un'ora valide").arg(middle);
            return FindTimeResult::Damaged;
        }
        if (at >= when) {
            high = middle;
            found = at;
        } else {
            low = middle + 1;
        }
    }
    // Reached when every stamp is before `when`, or when there are no data records at all.
    if (low > reader.recordCount())
        return FindTimeResult::TooLate;
    *record = low;
    *stamp = found;
    return FindTimeResult::Found;
}

} // namespace zelvane
