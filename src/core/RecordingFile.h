#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace zelvane {

// A recording file is a run of fixed 2052-byte records and nothing else.
// Record 1 is the header; every further record holds 512 readings of each
// channel and the moment it was completed. This is the one codec that every
// reader and writer of recording files goes through.
inline constexpr int kRecordSize = 2052;
inline constexpr int kFieldSize = 513;
inline constexpr int kSamplesPerRecord = 512;
inline constexpr int kCommentLength = 100;

// Field numbers, 1-based as in the file.
enum RecordField : int {
    fieldComment = 1,      // header: the comment
    fieldMarea = 1,        // data: 512 marea readings then '-'
    fieldHeaderInfo = 2,   // header: "dd/mm/yyyy hh:mm:ss:rate:seconds:screen"
    fieldIncrespature = 2, // data: 512 increspature readings then '-'
    fieldReserved = 3,     // zero bytes
    fieldStamp = 4,        // data: mark flag, "dd/mm/yyyy-hh:mm:ss", spaces
};

struct RecordingRecord
{
    std::array<char, kRecordSize> bytes{}; // zero bytes until written

    char *field(int n) { return bytes.data() + (n - 1) * kFieldSize; }
    const char *field(int n) const { return bytes.data() + (n - 1) * kFieldSize; }
    void fillField(int n, char c);
    // Code page 1252 text, cut to the field and padded with spaces.
    void setFieldText(int n, const QString &text);
    // The whole field as text, padding included.
    QString fieldText(int n) const;
    std::uint8_t sample(int n, int position) const // position 1..512
    {
        return static_cast<std::uint8_t>(field(n)[position - 1]);
    }
};

// The byte a reading is stored as: 0, 9, 10, 26 and 255 never appear in a
// file (0->1, 9->8, 10->11, 26->27, 255->254); every other value is kept.
std::uint8_t storedReading(int reading);

// Header texts.
QString commentText(const QString &comment); // first 100 characters, padded to 100
QString headerInfoText(const QDateTime &created, const QString &readingsPerSecond, double sessionSeconds,
                       const QString &secondsPerScreen);
// The same from the numbers themselves, written as fileNumber() writes them.
QString headerInfoText(const QDateTime &created, double readingsPerSecond, double sessionSeconds,
                       double secondsPerScreen);

// A number as files hold it, whatever the user's locale: ASCII digits, "."
// for the decimal point, no grouping, no exponent, shortest form ("100", "0.5").
QString fileNumber(double value);
// A number read from a file: "." or "," as the decimal point; nullopt when
// the text is not a number.
std::optional<double> parseFileNumber(const QString &text);
// "0dd/mm/yyyy-hh:mm:ss" or with a leading "1" when marked.
QString stampText(bool marked, const QDateTime &completed);
RecordingRecord makeHeaderRecord(const QString &comment, const QString &headerInfo);

// What a reader takes from a header record.
struct RecordingHeader
{
    QString comment;    // field 1, trimmed
    QString headerInfo; // field 2, trimmed
    QString createdTime; // characters 12..19 of field 2, "hh:mm:ss"
    QDateTime created;   // the first 19 characters as a date and time; invalid when they are not one
    // The numbers after the creation time; nullopt when unreadable.
    std::optional<double> readingsPerSecond;
    std::optional<double> sessionSeconds;
    std::optional<double> secondsPerScreen;
};
RecordingHeader decodeHeader(const RecordingRecord &record);

// What a reader takes from the stamp of a data record.
struct RecordStamp
{
    bool marked = false; // flag character is '1'
    QString date;        // "dd/mm/yyyy"
    QString time;        // characters 13..20, "hh:mm:ss"
};
RecordStamp decodeStamp(const RecordingRecord &record);
// The moment a stamp names, as a plain date and time (UTC is used only so
// that no daylight-saving rule bends the arithmetic between two stamps);
// invalid when the stamp is not a date and time.
QDateTime stampDateTime(const RecordingRecord &record);

// Random access to a recording file for reading. Whole records only: a file
// whose length is not a multiple of 2052 still opens, and its trailing part
// is reported by hasPartialRecord(). Anything but a regular file (a folder, a
// FIFO, a device) is refused before it is opened.
class RecordingFileReader
{
public:
    bool open(const QString &path, QString *error = nullptr);
    void close();
    bool isOpen() const { return m_file.isOpen(); }

    qint64 fileLength() const { return m_length; }
    qint64 recordCount() const { return m_length / kRecordSize; }
    bool hasPartialRecord() const { return m_length % kRecordSize != 0; }
    // Record n counted from 1; false if n is out of range or the read fails.
    bool read(qint64 n, RecordingRecord &record);
    // Only field `field` of record n, into the same place of `record`: a
    // pass over the stamps need not read the readings.
    bool readField(qint64 n, int field, RecordingRecord &record);
    // Records first .. first + count - 1 whole into `bytes`, in one read: a
    // pass over many records costs one call per block, not one per record.
    bool readRecords(qint64 first, qint64 count, QByteArray &bytes);

private:
    QFile m_file;
    qint64 m_length = 0;
};

// The readings per second a recorder can have, and so the only rates a
// recording may state: below a tenth a record would take over 80 minutes to
// fill, above a thousand no serial line keeps up. Every reader refuses a
// header outside them, and a recording is never started with one.
inline constexpr double kLowestRate = 0.1;
inline constexpr double kHighestRate = 1000;
bool isRecorderRate(double readingsPerSecond);

// Why the file open in `reader` is not a recording, as one line naming
// `path`; empty when it is one. A recording starts with a header record
// that gives its creation date and time and readings per second that a
// recorder can have (isRecorderRate()), and
// its first data record, when there is one, carries a date and time. Every
// reader asks this before trusting a file.
QString notARecording(RecordingFileReader &reader, const QString &path);

} // namespace zelvane
