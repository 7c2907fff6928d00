/*
 * Lays out and reads the fixed-size records of a recording file. Record 1 is a header with a
 * comment and a colon-separated info text; later records hold data, with a stamp field that
 * carries a mark flag plus a date and time. Writers build fields with setFieldText and the *Text
 * helpers, always in the C locale, and decodeHeader, decodeStamp and stampDateTime take them apart
 * at fixed offsets matching those helpers. RecordingFileReader seeks straight to a record or a
 * single field, and notARecording uses it to check a file before it is used.
 */
#include "core/RecordingFile.h"

#include "core/Cp1252.h"
#include "platform/FileIO.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zelvane {

namespace {

// The file is read on machines with any locale: dates and numbers in it are
// always written the same way.
QString fileDateTime(const QDateTime &when, const QString &format)
{
    return QLocale::c().toString(when, format);
}

// Only the padding spaces come off; other blanks belong to the comment.
QString trimSpaces(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == u' ')
        ++first;
    while (last > first && text.at(last - 1) == u' ')
        --last;
    return text.mid(first, last - first);
}

} // namespace

void RecordingRecord::fillField(int n, char c)
{
    std::memset(field(n), c, kFieldSize);
}

void RecordingRecord::setFieldText(int n, const QString &text)
{
    const QByteArray encoded = toCp1252(text);
    // CP1252 is one byte per character, so text longer than the field is cut at kFieldSize
    // characters. Shorter text is padded with spaces to the full field.
    const auto length = static_cast<int>(std::min<qsizetype>(encoded.size(), kFieldSize));
    char *out = field(n);
    std::memcpy(out, encoded.constData(), static_cast<std::size_t>(length));
    std::memset(out + length, ' ', static_cast<std::size_t>(kFieldSize - length));
}

QString RecordingRecord::fieldText(int n) const
{
    // The whole field comes back with its padding included; callers trim it.
    return fromCp1252(QByteArray(field(n), kFieldSize));
}

std::uint8_t storedReading(int reading)
{
    // Clamping comes first, so -5 is stored as 1 and 300 as 254. The listed values are replaced by
    // a neighbour; every other value is kept.
    const int r = std::clamp(reading, 0, 255);
    switch (r) {
    case 0:
        return 1;
    case 9:
        return 8;
    case 10:
        return 11;
    case 26:
        return 27;
    case 255:
        return 254;
    default:
        return static_cast<std::uint8_t>(r);
    }
}

QString commentText(const QString &comment)
{
    // Cut or padded with spaces to exactly kCommentLength characters.
    return comment.left(kCommentLength).leftJustified(kCommentLength, u' ');
}

QString fileNumber(double value)
{
    // Fixed notation: a long session must not turn into "1e+06".
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::OmitGroupSeparator);
    // 'f' with FloatingPointShortest gives the fewest digits that read back as the same value: 0.1
    // stays "0.1" and 1000000 stays "1000000".
    return c.toString(value, 'f', QLocale::FloatingPointShortest);
}

std::optional<double> parseFileNumber(const QString &text)
{
    QString t = text.trimmed();
    // A comma also counts as the decimal point, so "12,5" and "12.5" both read as 12.5. Text that
    // is not a number, or is infinite, gives no value.
    t.replace(u',', u'.');
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString headerInfoText(const QDateTime &created, const QString &readingsPerSecond, double sessionSeconds,
                       const QString &secondsPerScreen)
{
    // The date part is always 19 characters, so the first number starts at offset 20, where
    // decodeHeader looks for it. The shape is "dd/MM/yyyy hh:mm:ss:10:3600:5".
    return fileDateTime(created, QStringLiteral("dd/MM/yyyy hh:mm:ss")) + u':' + readingsPerSecond + u':'
        + fileNumber(sessionSeconds) + u':' + secondsPerScreen;
}

QString headerInfoText(const QDateTime &created, double readingsPerSecond, double sessionSeconds,
                       double secondsPerScreen)
{
    // The text overload keeps rate and screen exactly as given; this one writes them with
    // fileNumber.
    return headerInfoText(created, fileNumber(readingsPerSecond), sessionSeconds, fileNumber(secondsPerScreen));
}

QString stampText(bool marked, const QDateTime &completed)
{
    // One flag character, then 19 characters of date and time: 20 in all. This is the layout that
    // decodeStamp and stampDateTime read from offset 1.
    return (marked ? QStringLiteral("1") : QStringLiteral("0"))
        + fileDateTime(completed, QStringLiteral("dd/MM/yyyy-hh:mm:ss"));
}

RecordingRecord makeHeaderRecord(const QString &comment, const QString &headerInfo)
{
    RecordingRecord record;
    record.setFieldText(fieldComment, commentText(comment));
    record.setFieldText(fieldHeaderInfo, headerInfo);
    return record;
}

RecordingHeader decodeHeader(const RecordingRecord &record)
{
    const QString info = record.fieldText(fieldHeaderInfo);
    RecordingHeader header;
    header.comment = trimSpaces(record.fieldText(fieldComment));
    header.headerInfo = trimSpaces(info);
    // Offsets 11..18 are the hh:mm:ss of the creation time. If the first 19 characters do not
    // parse, created stays invalid, which notARecording reports.
    header.createdTime = info.mid(11, 8);
    header.created = QLocale::c().toDateTime(info.left(19), QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    // "dd/mm/yyyy hh:mm:ss:rate:seconds:screen": the numbers follow the
    // third colon.
    const QStringList numbers = trimSpaces(info).mid(20).split(u':');
    // The numbers are taken only when a colon follows the date and exactly three parts remain;
    // otherwise all three stay empty. For example, "...:10:3600:5" gives 10, 3600 and 5.
    if (info.at(19) == u':' && numbers.size() == 3) {
        header.readingsPerSecond = parseFileNumber(numbers[0]);
        header.sessionSeconds = parseFileNumber(numbers[1]);
        header.secondsPerScreen = parseFileNumber(numbers[2]);
    }
    return header;
}

RecordStamp decodeStamp(const RecordingRecord &record)
{
    const QString stamp = record.fieldText(fieldStamp);
    RecordStamp result;
    result.marked = stamp.at(0) == u'1';
    result.date = stamp.mid(1, 10);
    // Offset 11 is the dash between the date and the time, so it is skipped.
    result.time = stamp.mid(12, 8);
    return result;
}

QDateTime stampDateTime(const RecordingRecord &record)
{
    const char *stamp = record.field(fieldStamp);
    // "Fdd/mm/yyyy-hh:mm:ss": digits where digits belong, nothing else.
    static constexpr char kShape[] = "dd/dd/dddd-dd:dd:dd";
    int v[19];
    // This works on raw bytes, so a space or any non-digit where the shape wants a digit gives an
    // invalid result before any QDate is built.
    for (int i = 0; i < 19; ++i) {
        const char c = stamp[i + 1];
        if (kShape[i] == 'd') {
            if (c < '0' || c > '9')
                return {};
            v[i] = c - '0';
        } else if (c != kShape[i]) {
            return {};
        }
    }
    // v holds each digit at its position in the shape: day at 0-1, month 3-4, year 6-9, hour
    // 11-12, minute 14-15, second 17-18. The validity checks then reject a day 31 in a 30-day
    // month, or an hour 25.
    const QDate date(v[6] * 1000 + v[7] * 100 + v[8] * 10 + v[9], v[3] * 10 + v[4], v[0] * 10 + v[1]);
    const QTime time(v[11] * 10 + v[12], v[14] * 10 + v[15], v[17] * 10 + v[18]);
    if (!date.isValid() || !time.isValid())
        return {};
    // UTC, like parseGoToTime, so the two compare without a time-zone shift.
    return QDateTime(date, time, Qt::UTC);
}

bool RecordingFileReader::open(const QString &path, QString *error)
{
    // Closing first means that a failed open leaves the reader closed with length 0.
    close();
    QString reason;
    if (!openRegularFile(path, m_file, &reason)) {
        if (error)
            *error = QCoreApplication::translate("zelvane::RecordingFile", "Impossibile aprire il file %1: %2").arg(QDir::toNativeSeparators(path), reason);
        return false;
    }
    m_length = m_file.size();
    return true;
}

void RecordingFileReader::close()
{
    m_file.close();
    m_length = 0;
}

bool RecordingFileReader::read(qint64 n, RecordingRecord &record)
{
    if (!m_file.isOpen() || n < 1 || n > recordCount())
        return false;
    // Record n starts at (n-1)*kRecordSize, so record 1 is at offset 0.
    if (!m_file.seek((n - 1) * kRecordSize))
        return false;
    return m_file.read(record.bytes.data(), kRecordSize) == kRecordSize;
}

bool RecordingFileReader::readField(qint64 n, int field, RecordingRecord &record)
{
    if (!m_file.isOpen() || n < 1 || n > recordCount() || field < 1 || field > 4)
        return false;
    // Only that field's bytes in record are overwritten; the rest of the buffer keeps what it
    // held.
    if (!m_file.seek((n - 1) * kRecordSize + (field - 1) * kFieldSize))
        return false;
    return m_file.read(record.field(field), kFieldSize) == kFieldSize;
}

bool RecordingFileReader::readRecords(qint64 first, qint64 count, QByteArray &bytes)
{
    // The last record asked for, first + count - 1, must exist. A count of 0 yields an empty array
    // and true.
    if (!m_file.isOpen() || first < 1 || count < 0 || first + count - 1 > recordCount())
        return false;
    bytes.resize(count * kRecordSize);
    return m_file.seek((first - 1) * kRecordSize) && m_file.read(bytes.data(), bytes.size()) == bytes.size();
}

bool isRecorderRate(double readingsPerSecond)
{
    // Both bounds are inclusive.
    return readingsPerSecond >= kLowestRate && readingsPerSecond <= kHighestRate;
}

QString notARecording(RecordingFileReader &reader, const QString &path)
{
    const QString name = QDir::toNativeSeparators(path);
    RecordingRecord record;
    // The checks run in order, and each returns the first problem met. An empty text means the
    // file passed all of them.
    if (reader.recordCount() == 0)
        return QCoreApplication::translate("zelvane::RecordingFile", "Il file %1 è troppo corto per essere una registrazione: manca l'intestazione.").arg(name);
    if (!reader.read(1, record))
        return QCoreApplication::translate("zelvane::RecordingFile", "Impossibile leggere il record 1 del file %1.").arg(name);
    const RecordingHeader header = decodeHeader(record);
    if (!header.created.isValid())
        return QCoreApplication::translate("zelvane::RecordingFile", "L'intestazione del file %1 non ha una data e un'ora di creazione valide: non è una "
                              "registrazione o è danneggiato.")
            .arg(name);
    const std::optional<double> rate = header.readingsPerSecond;
    if (!rate || !std::isfinite(*rate))
        return QCoreApplication::translate("zelvane::RecordingFile", "L'intestazione del file %1 non indica quante letture al secondo contiene.").arg(name);
    if (!isRecorderRate(*rate))
        return QCoreApplication::translate("zelvane::RecordingFile",
                                           "L'intestazione del file %1 indica un numero di letture al secondo che nessun "
                                           "registratore dà (da un decimo a mille): non è una registrazione o è danneggiato.")
            .arg(name);
    // Only the first data record's stamp is checked, and a file with a header but no data records
    // passes. The record buffer is reused because the header's contents are no longer needed.
    if (reader.recordCount() >= 2 && !(reader.readField(2, fieldStamp, record) && stampDateTime(record).isValid()))
        return QCoreApplication::translate("zelvane::RecordingFile", "Il record 2 del file %1 non ha una data e un'ora valide: non è una registrazione o è "
                              "danneggiato.")
            .arg(name);
    return {};
}

} // namespace zelvane
