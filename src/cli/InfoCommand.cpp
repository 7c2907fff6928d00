#include "cli/Commands.h"
#include "cli/Console.h"

#include "acquisition/RecordingFile.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <utility>
#include <vector>

namespace zelvane::cli {

namespace {

using Lines = std::vector<std::pair<QString, QString>>;

// One key per line: a control character in a file from elsewhere must not
// start a line of its own that a script would take for a key, nor steer the
// terminal. C1 controls count too (NEL ends a line for some readers), and so
// do the Unicode line and paragraph separators.
QString oneLine(QString value)
{
    for (QChar &c : value) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029)
            c = u' ';
    }
    return value;
}

bool describe(const QString &path, Lines &lines, QString *error)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        *error = QStringLiteral("%1: no such file").arg(path);
        return false;
    }
    // The reader refuses a folder, a FIFO or a device before opening it.
    RecordingFileReader reader;
    if (!reader.open(path, error))
        return false;
    if (reader.hasPartialRecord()) {
        const qint64 whole = reader.recordCount();
        *error = QStringLiteral("%1: length %2 is not a whole number of %3-byte records (%4 whole record%5)")
                     .arg(path)
                     .arg(reader.fileLength())
                     .arg(kRecordSize)
                     .arg(whole)
                     .arg(whole == 1 ? QString() : QStringLiteral("s"));
        return false;
    }
    if (reader.recordCount() == 0) {
        *error = QStringLiteral("%1: empty file, not even a header record").arg(path);
        return false;
    }

    RecordingRecord record;
    const auto readRecord = [&](qint64 n) {
        if (reader.read(n, record))
            return true;
        *error = QStringLiteral("%1: record %2 cannot be read").arg(path).arg(n);
        return false;
    };

    if (!readRecord(1))
        return false;
    const RecordingHeader header = decodeHeader(record);

    const qint64 records = reader.recordCount();
    QStringList marked;
    QString firstTime;
    QString lastTime;
    for (qint64 n = 2; n <= records; ++n) {
        if (!readRecord(n))
            return false;
        const RecordStamp stamp = decodeStamp(record);
        if (stamp.marked)
            marked << QString::number(n);
        if (n == 2)
            firstTime = stamp.time;
        lastTime = stamp.time;
    }

    const qint64 dataRecords = records - 1;
    lines = {
        {QStringLiteral("comment"), header.comment},
        {QStringLiteral("header"), header.headerInfo},
        {QStringLiteral("created"), header.createdTime},
        {QStringLiteral("records"), QString::number(records)},
        {QStringLiteral("data_records"), QString::number(dataRecords)},
        {QStringLiteral("readings"), QString::number(dataRecords * kSamplesPerRecord)},
        {QStringLiteral("marked"), marked.join(u',')},
        {QStringLiteral("first_time"), firstTime},
        {QStringLiteral("last_time"), lastTime},
    };
    return true;
}

} // namespace

int runInfo(const QStringList &args)
{
    QCommandLineParser parser;
    if (!parser.parse(QStringList{QStringLiteral("info")} + args)) {
        printError(QStringLiteral("info: %1").arg(parser.errorText()));
        return kExitUsage;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1) {
        printError(QStringLiteral("info takes exactly one FILE, %1 given").arg(files.size()));
        return kExitUsage;
    }

    Lines lines;
    QString error;
    if (!describe(files.first(), lines, &error)) {
        printError(error);
        return kExitFailure;
    }
    for (const auto &[key, value] : lines)
        printLine(key + QStringLiteral(": ") + oneLine(value));
    return 0;
}

} // namespace zelvane::cli
