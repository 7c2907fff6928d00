/*
 * Tests the fixed-size record format of recording files. It covers how readings are stored as
 * bytes, how text fits into fixed fields, how header and stamp fields are written and decoded, and
 * how RecordingFileReader counts and fetches records. Records are built in memory as
 * RecordingRecord, written to disk with writeFile, then read back through the reader, so both
 * directions of the format are checked against the same bytes. Text and numbers are also checked
 * under several default locales, because the file text must not change with them.
 */
#include "core/RecordingFile.h"
#include "fakes/DefaultLocale.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <sys/stat.h>

using namespace zelvane;
using namespace zelvane::test;

namespace {

// Copies all kFieldSize bytes of field n, padding included, so comparisons also see what follows
// the text.
QByteArray fieldBytes(const RecordingRecord &record, int n)
{
    return QByteArray(record.field(n), kFieldSize);
}

// Builds the expected content of a field: the given bytes followed by pad up to kFieldSize, which
// is how setFieldText is expected to leave it.
QByteArray padded(const QByteArray &bytes, char pad = ' ')
{
    return bytes + QByteArray(kFieldSize - bytes.size(), pad);
}

// Every byte of record k is k, so a record read from the wrong place shows.
RecordingRecord numberedRecord(int k)
{
    // A default-constructed record is overwritten in full, so nothing in it depends on its initial
    // bytes.
    RecordingRecord record;
    record.bytes.fill(static_cast<char>(k));
    return record;
}

// Writes bytes to path, replacing any earlier content. Returns true only if the open succeeds and
// every byte is written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Creation time shared by several tests. In header text it appears day first, as 11/12/2026
// 10:15:30.
const QDateTime kCreated(QDate(2026, 12, 11), QTime(10, 15, 30));

} // namespace

// Under QTest, each *_data slot supplies the rows for the test slot of the same name.
class TestRecordingFile : public QObject
{
    Q_OBJECT

private slots:
    void storedReading_data();
    void storedReading();
    void setFieldTextStaysInItsField_data();
    void setFieldTextStaysInItsField();
    void headerRecord_data();
    void headerRecord();
    void headerInfo_data();
    void headerInfo();
    void stamp_data();
    void stamp();
    void steadyZeroReadingIsStoredAsOnes();
    void readerCountsWholeRecords_data();
    void readerCountsWholeRecords();
    void readerOnMissingFile();
    void numbersInFiles_data();
    void numbersInFiles();
    void headerNumbersAreRead_data();
    void headerNumbersAreRead();
    void readerRefusesWhatIsNotAFile_data();
    void readerRefusesWhatIsNotAFile();
};

// Codes 0, 9, 10, 26 and 255 are stored as a neighbouring code (0→1, 9→8, 10→11, 26→27, 255→254).
// Values outside 0..255 are expected to store as the nearest end does, so -5 gives 1 like 0 and
// 300 gives 254 like 255.
void TestRecordingFile::storedReading_data()
{
    QTest::addColumn<int>("reading");
    QTest::addColumn<int>("stored");

    QTest::newRow("0") << 0 << 1;
    QTest::newRow("9") << 9 << 8;
    QTest::newRow("10") << 10 << 11;
    QTest::newRow("26") << 26 << 27;
    QTest::newRow("255") << 255 << 254;
    // Carriage return is not among the replaced codes.
    QTest::newRow("13") << 13 << 13;
    // Neighbours of the replaced codes stay as they are.
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("8") << 8 << 8;
    QTest::newRow("11") << 11 << 11;
    QTest::newRow("25") << 25 << 25;
    QTest::newRow("27") << 27 << 27;
    QTest::newRow("128") << 128 << 128;
    QTest::newRow("254") << 254 << 254;
    QTest::newRow("below range") << -5 << 1;
    QTest::newRow("above range") << 300 << 254;
}

void TestRecordingFile::storedReading()
{
    QFETCH(int, reading);
    QFETCH(int, stored);
    QCOMPARE(int(zelvane::storedReading(reading)), stored);
}

// The rows run from empty to 87 characters past the field, so both padding and truncation are
// covered.
void TestRecordingFile::setFieldTextStaysInItsField_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("empty") << 0;
    QTest::newRow("short") << 5;
    QTest::newRow("exactly the field") << kFieldSize;
    QTest::newRow("longer than the field") << kFieldSize + 87;
}

void TestRecordingFile::setFieldTextStaysInItsField()
{
    QFETCH(int, length);
    RecordingRecord record;
    // Filling every byte with 'x' makes any write outside field 2 show up in fields 1 and 3.
    record.bytes.fill('x');
    QString text;
    // The text cycles a, b, c … z and repeats, so every character is Latin-1 and a shift in
    // position would show in the bytes.
    for (int i = 0; i < length; ++i)
        text.append(QChar(u'a' + i % 26));

    record.setFieldText(2, text);

    // Only the first kFieldSize characters are expected to survive. In the empty row, kept is
    // empty and the whole field must be spaces.
    const QByteArray kept = text.left(kFieldSize).toLatin1();
    QCOMPARE(fieldBytes(record, 2), padded(kept));
    QCOMPARE(fieldBytes(record, 1), QByteArray(kFieldSize, 'x'));
    QCOMPARE(fieldBytes(record, 3), QByteArray(kFieldSize, 'x'));
    // fieldText returns the whole field, trailing spaces included, not just the text that was set.
    QCOMPARE(record.fieldText(2), QString::fromLatin1(padded(kept)));
}

// An empty comment gives a field of spaces, and a 150-character comment keeps only its first 100.
// è and € are expected as the single code page 1252 bytes 0xE8 and 0x80. Trailing blanks are
// dropped on writing, leading blanks on decoding.
void TestRecordingFile::headerRecord_data()
{
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QByteArray>("field1");
    QTest::addColumn<QString>("decoded");

    const QString longComment = QString(60, u'A') + QString(40, u'B') + QString(50, u'C');
    QTest::newRow("empty") << QString() << QByteArray(kFieldSize, ' ') << QString();
    QTest::newRow("150 characters keep 100")
        << longComment << padded(QByteArray(60, 'A') + QByteArray(40, 'B')) << QString(60, u'A') + QString(40, u'B');
    // The literal is split after \x80 so that the following 5 is not read as another hex digit of
    // that escape.
    QTest::newRow("code page 1252") << QStringLiteral("Ficus è €5") << padded("Ficus \xE8 \x80"
                                                                               "5")
                                    << QStringLiteral("Ficus è €5");
    QTest::newRow("blanks around") << QStringLiteral("  pothos  ") << padded("  pothos") << QStringLiteral("pothos");
    QTest::newRow("scheduler") << QStringLiteral("File creato da scheduler il 11/12/2026")
                               << padded("File creato da scheduler il 11/12/2026")
                               << QStringLiteral("File creato da scheduler il 11/12/2026");
}

void TestRecordingFile::headerRecord()
{
    QFETCH(QString, comment);
    QFETCH(QByteArray, field1);
    QFETCH(QString, decoded);
    // Header text built from the shared creation time, a rate of 100, 0 seconds and 20 per screen.
    const QString info = headerInfoText(kCreated, QStringLiteral("100"), 0, QStringLiteral("20"));

    const RecordingRecord record = makeHeaderRecord(comment, info);

    QCOMPARE(fieldBytes(record, fieldComment), field1);
    QCOMPARE(fieldBytes(record, fieldHeaderInfo), padded("11/12/2026 10:15:30:100:0:20"));
    // In a header record the reserved and stamp fields hold zero bytes, not spaces.
    QCOMPARE(fieldBytes(record, fieldReserved), QByteArray(kFieldSize, '\0'));
    QCOMPARE(fieldBytes(record, fieldStamp), QByteArray(kFieldSize, '\0'));

    // Decoding pulls the creation time, here 10:15:30, back out of the header text.
    const RecordingHeader header = decodeHeader(record);
    QCOMPARE(header.comment, decoded);
    QCOMPARE(header.headerInfo, QStringLiteral("11/12/2026 10:15:30:100:0:20"));
    QCOMPARE(header.createdTime, QStringLiteral("10:15:30"));
}

// Header text is the date as dd/MM/yyyy, a space, the time as hh:mm:ss, then rate, seconds and
// screen joined by colons. The rows check zero padding (1 February becomes 01/02), the 24-hour
// clock, 1.5 kept as a fraction and 6000000 written without an exponent.
void TestRecordingFile::headerInfo_data()
{
    QTest::addColumn<QDateTime>("created");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("expected");

    const QString rate = QStringLiteral("100");
    const QString screen = QStringLiteral("20");
    QTest::newRow("defaults") << kCreated << rate << 0.0 << screen
                              << QStringLiteral("11/12/2026 10:15:30:100:0:20");
    QTest::newRow("single digits padded")
        << QDateTime(QDate(2027, 2, 1), QTime(9, 5, 7)) << QStringLiteral("50") << 600.0 << QStringLiteral("10")
        << QStringLiteral("01/02/2027 09:05:07:50:600:10");
    QTest::newRow("24-hour clock") << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)) << rate << 3600.0 << screen
                                   << QStringLiteral("31/12/2026 23:59:59:100:3600:20");
    QTest::newRow("fraction of a minute") << kCreated << rate << 1.5 << screen
                                          << QStringLiteral("11/12/2026 10:15:30:100:1.5:20");
    QTest::newRow("long session, no exponent") << kCreated << rate << 6000000.0 << screen
                                               << QStringLiteral("11/12/2026 10:15:30:100:6000000:20");
}

void TestRecordingFile::headerInfo()
{
    QFETCH(QDateTime, created);
    QFETCH(QString, rate);
    QFETCH(double, seconds);
    QFETCH(QString, screen);
    QFETCH(QString, expected);

    QCOMPARE(headerInfoText(created, rate, seconds, screen), expected);
    // Other digits, separators and date order must not leak into the file.
    for (const QLocale &locale : {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Arabic, QLocale::Egypt),
                                  QLocale(QLocale::English, QLocale::UnitedStates)}) {
        // With each locale held by the guard, the text must still match the row exactly. German,
        // Egyptian Arabic and US English differ in decimal separator, digits or date order.
        DefaultLocale guard(locale);
        QCOMPARE(headerInfoText(created, rate, seconds, screen), expected);
    }
    // Round trip: the time decoded from a header holding the expected text must equal the creation
    // time formatted as hh:mm:ss.
    const RecordingHeader header = decodeHeader(makeHeaderRecord(QString(), expected));
    QCOMPARE(header.createdTime, created.time().toString(u"hh:mm:ss"));
}

// Stamp text is a 0 or 1 mark followed by dd/MM/yyyy-hh:mm:ss. For example, 111/12/2026-10:15:35
// is marked, dated 11/12/2026, at 10:15:35.
void TestRecordingFile::stamp_data()
{
    QTest::addColumn<bool>("marked");
    QTest::addColumn<QDateTime>("completed");
    QTest::addColumn<QString>("expected");

    const QDateTime completed(QDate(2026, 12, 11), QTime(10, 15, 35));
    QTest::newRow("plain") << false << completed << QStringLiteral("011/12/2026-10:15:35");
    QTest::newRow("marked") << true << completed << QStringLiteral("111/12/2026-10:15:35");
    QTest::newRow("early morning") << false << QDateTime(QDate(2027, 1, 2), QTime(0, 0, 5))
                                   << QStringLiteral("002/01/2027-00:00:05");
}

void TestRecordingFile::stamp()
{
    QFETCH(bool, marked);
    QFETCH(QDateTime, completed);
    QFETCH(QString, expected);

    QCOMPARE(stampText(marked, completed), expected);
    {
        // Egyptian Arabic would change the digits if the stamp followed the default locale.
        DefaultLocale guard(QLocale(QLocale::Arabic, QLocale::Egypt));
        QCOMPARE(stampText(marked, completed), expected);
    }

    // The stamp is written into its field with setFieldText and must read back as the text padded
    // with spaces.
    RecordingRecord record;
    record.setFieldText(fieldStamp, stampText(marked, completed));
    QCOMPARE(fieldBytes(record, fieldStamp), padded(expected.toLatin1()));

    // decodeStamp splits the field by position: character 0 is the mark, characters 1 to 10 the
    // date and characters 12 to 19 the time.
    const RecordStamp stamp = decodeStamp(record);
    QCOMPARE(stamp.marked, marked);
    QCOMPARE(stamp.date, expected.mid(1, 10));
    QCOMPARE(stamp.time, expected.mid(12, 8));
}

// Builds a two-record file, a header followed by one data record, and reads record 2 back through
// the reader.
void TestRecordingFile::steadyZeroReadingIsStoredAsOnes()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    RecordingRecord data;
    for (int i = 0; i < kSamplesPerRecord; ++i) {
        // Every fieldMarea sample is a reading of 0, which storedReading turns into 1. The
        // fieldIncrespature samples take each reading from 0 to 255 in turn, so every replaced
        // code is exercised.
        data.field(fieldMarea)[i] = static_cast<char>(zelvane::storedReading(0));
        data.field(fieldIncrespature)[i] = static_cast<char>(zelvane::storedReading(i % 256));
    }
    // The byte after the last sample is set to '-', and the read-back comparison expects it right
    // after the kSamplesPerRecord ones.
    data.field(fieldMarea)[kSamplesPerRecord] = '-';
    data.field(fieldIncrespature)[kSamplesPerRecord] = '-';
    data.setFieldText(fieldStamp, stampText(false, kCreated));

    // The header is given empty header text, since only the data record is checked.
    const RecordingRecord header = makeHeaderRecord(QStringLiteral("zero"), QString());
    const QString path = dir.filePath(QStringLiteral("zero.txt"));
    QVERIFY(writeFile(path, QByteArray(header.bytes.data(), kRecordSize) + QByteArray(data.bytes.data(), kRecordSize)));

    RecordingFileReader reader;
    QVERIFY(reader.open(path));
    RecordingRecord read;
    // Record numbers start at 1, so record 2 is the data record.
    QVERIFY(reader.read(2, read));
    QCOMPARE(fieldBytes(read, fieldMarea), QByteArray(kSamplesPerRecord, '\x01') + '-');
    // sample() is indexed from 1 to kSamplesPerRecord, and both ends must read 1.
    QCOMPARE(int(read.sample(fieldMarea, 1)), 1);
    QCOMPARE(int(read.sample(fieldMarea, kSamplesPerRecord)), 1);
    // None of the codes storedReading replaces (0, 9, 10, 26, 255) may appear among the stored
    // fieldIncrespature samples.
    const QByteArray ripples(read.field(fieldIncrespature), kSamplesPerRecord);
    for (char forbidden : {'\x00', '\x09', '\x0A', '\x1A', '\xFF'})
        QVERIFY2(!ripples.contains(forbidden), qPrintable(QString::number(uchar(forbidden))));
    // The stamp written from kCreated must decode back to its time.
    QCOMPARE(decodeStamp(read).time, QStringLiteral("10:15:30"));
}

// Rows combine whole records with a tail of extra bytes. A non-zero tail is a partial record that
// must not be counted.
void TestRecordingFile::readerCountsWholeRecords_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("tail");

    QTest::newRow("empty file") << 0 << 0;
    QTest::newRow("header only") << 1 << 0;
    // Ten minutes at 100 readings a second: 117 full data records.
    QTest::newRow("118 records") << 118 << 0;
    QTest::newRow("record cut short") << 2 << 100;
    // One byte short of a record: the count is 0, yet hasPartialRecord must be true.
    QTest::newRow("less than a record") << 0 << kRecordSize - 1;
}

void TestRecordingFile::readerCountsWholeRecords()
{
    QFETCH(int, records);
    QFETCH(int, tail);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray bytes;
    for (int k = 1; k <= records; ++k)
        bytes += QByteArray(numberedRecord(k).bytes.data(), kRecordSize);
    // Tail bytes are 0xEE, a value no numbered record in these rows uses.
    bytes += QByteArray(tail, '\xEE');
    const QString path = dir.filePath(QStringLiteral("rec.txt"));
    QVERIFY(writeFile(path, bytes));

    RecordingFileReader reader;
    QString error;
    QVERIFY2(reader.open(path, &error), qPrintable(error));
    // The reported length must include the partial tail, while recordCount counts only whole
    // records.
    QCOMPARE(reader.fileLength(), qint64(records) * kRecordSize + tail);
    QCOMPARE(reader.recordCount(), qint64(records));
    QCOMPARE(reader.hasPartialRecord(), tail != 0);
    // For 118 records the length is fixed at 242136 bytes, which pins kRecordSize to 2052.
    if (records == 118)
        QCOMPARE(reader.fileLength(), qint64(242136));

    // Backwards, so every read needs its own seek.
    RecordingRecord record;
    for (int k = records; k >= 1; --k) {
        // read(k) must return exactly record k, with every byte equal to k.
        QVERIFY(reader.read(k, record));
        QVERIFY2(std::all_of(record.bytes.begin(), record.bytes.end(), [k](char c) { return c == char(k); }),
                 qPrintable(QStringLiteral("record %1").arg(k)));
    }
    // Numbers outside 1..recordCount are refused. With an empty file both reads fail.
    QVERIFY(!reader.read(0, record));
    QVERIFY(!reader.read(records + 1, record));
}

// A three-record file is opened first, so the failed open has earlier state to clear.
void TestRecordingFile::readerOnMissingFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString good = dir.filePath(QStringLiteral("good.txt"));
    // 3 * kRecordSize spaces make exactly three whole records with no tail.
    QVERIFY(writeFile(good, QByteArray(3 * kRecordSize, ' ')));
    const QString missing = dir.filePath(QStringLiteral("nessuno.txt"));

    RecordingFileReader reader;
    QVERIFY(reader.open(good));
    QCOMPARE(reader.recordCount(), qint64(3));

    // A failed open must not leave the previous file readable.
    QString error;
    QVERIFY(!reader.open(missing, &error));
    QVERIFY(!reader.isOpen());
    QCOMPARE(reader.recordCount(), qint64(0));
    // The error text must name the path that failed.
    QVERIFY2(error.contains(missing), qPrintable(error));
    RecordingRecord record;
    QVERIFY(!reader.read(1, record));
}

// Numbers a file holds: ASCII digits, "." and no grouping whatever the
// locale, read back with "." or ",".
void TestRecordingFile::numbersInFiles_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("integer") << 100.0 << "100";
    QTest::newRow("thousands") << 12000.0 << "12000";
    QTest::newRow("half") << 0.5 << "0.5";
    QTest::newRow("no exponent") << 6000000.0 << "6000000";
    QTest::newRow("no rounding noise") << 0.1 << "0.1";
}

void TestRecordingFile::numbersInFiles()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    for (const QLocale &locale : {QLocale(QLocale::Italian, QLocale::Italy), QLocale(QLocale::Arabic, QLocale::Egypt),
                                  QLocale(QLocale::Persian, QLocale::Iran), QLocale::c()}) {
        // Italian uses a decimal comma, Egyptian Arabic and Persian use their own digits, and the
        // C locale is the plain case. fileNumber must ignore all of them, and parseFileNumber must
        // accept the text with either . or , as separator.
        DefaultLocale guard(locale);
        QCOMPARE(fileNumber(value), text);
        QCOMPARE(parseFileNumber(text), std::optional<double>(value));
        QCOMPARE(parseFileNumber(QString(text).replace(u'.', u',')), std::optional<double>(value));
    }
    // The same number text must appear in all three slots of the header text: rate, seconds and
    // screen.
    QCOMPARE(headerInfoText(kCreated, value, value, value),
             QStringLiteral("11/12/2026 10:15:30:%1:%1:%1").arg(text));
}

// Each row gives the second header field. A -1 in a column means no value, which expect turns into
// an empty optional.
void TestRecordingFile::headerNumbersAreRead_data()
{
    QTest::addColumn<QByteArray>("field2");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("screen");
    QTest::newRow("defaults") << QByteArray("11/12/2026 10:15:30:100:0:20") << 100.0 << 0.0 << 20.0;
    QTest::newRow("decimal point") << QByteArray("11/12/2026 10:15:30:100:90:0.5") << 100.0 << 90.0 << 0.5;
    // Written under a locale that used a comma.
    QTest::newRow("decimal comma") << QByteArray("11/12/2026 10:15:30:100:90:0,5") << 100.0 << 90.0 << 0.5;
    // A part that is not a number yields no value while the parts beside it still parse. A field
    // that stops after the time yields none of the three numbers.
    QTest::newRow("not numbers") << QByteArray("11/12/2026 10:15:30:???:0:??") << -1.0 << 0.0 << -1.0;
    QTest::newRow("missing") << QByteArray("11/12/2026 10:15:30") << -1.0 << -1.0 << -1.0;
}

void TestRecordingFile::headerNumbersAreRead()
{
    QFETCH(QByteArray, field2);
    QFETCH(double, rate);
    QFETCH(double, seconds);
    QFETCH(double, screen);
    RecordingRecord record;
    // The record begins with the comment field and then the header-info field, so these bytes fill
    // exactly those two fields.
    const QByteArray bytes = padded("commento") + padded(field2);
    std::copy(bytes.begin(), bytes.end(), record.bytes.begin());
    const RecordingHeader header = decodeHeader(record);
    const auto expect = [](double v) { return v < 0 ? std::optional<double>() : std::optional<double>(v); };
    QCOMPARE(header.readingsPerSecond, expect(rate));
    QCOMPARE(header.sessionSeconds, expect(seconds));
    QCOMPARE(header.secondsPerScreen, expect(screen));
}

// Expected reasons for each kind of path: a FIFO, a folder, and a path with nothing at it.
void TestRecordingFile::readerRefusesWhatIsNotAFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("FIFO") << "fifo" << "è una pipe (FIFO), non un file";
    QTest::newRow("folder") << "folder" << "è una cartella, non un file";
    QTest::newRow("missing") << "missing" << "il file non esiste";
}

void TestRecordingFile::readerRefusesWhatIsNotAFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.txt"));
    // The FIFO is made with mkfifo and never opened for writing. For the missing row nothing is
    // created.
    if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == "folder")
        QVERIFY(QDir().mkdir(path));
    RecordingFileReader reader;
    QString error;
    QVERIFY(!reader.open(path, &error)); // returns at once, even for a FIFO nobody writes
    // The error is the fixed message with the path and the reason filled in.
    QCOMPARE(error, QStringLiteral("Impossibile aprire il file %1: %2").arg(path, reason));
}

QTEST_MAIN(TestRecordingFile)
#include "tst_recordingfile.moc"
