/*
 * Reads and writes the JSON-lines ledger kept beside a recording. line() serialises an entry.
 * parseLedgerLine turns one line back into an entry after checking its time, its event and its
 * numeric fields. readLedger applies it line by line and keeps every entry up to the first line
 * that fails.
 */
#include "core/Ledger.h"

#include "platform/FileIO.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

#include <cmath>

namespace zelvane {

QByteArray LedgerEntry::line() const
{
    QJsonObject object = fields;
    // These keys are inserted after fields is copied, so "t" and "event" overwrite any same-named
    // keys in fields. Compact output holds no line end.
    object.insert(QStringLiteral("t"), time.toUTC().toString(Qt::ISODateWithMs));
    object.insert(QStringLiteral("event"), event);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString ledgerPathFor(const QString &recordingPath)
{
    const QFileInfo info(recordingPath);
    // completeBaseName drops only the last suffix: "a.b.txt" becomes "a.b.ledger" in the same
    // folder.
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".ledger"));
}

namespace {

// The numbers readers count with, where a line has them: out of range or not
// numbers, the line was damaged (or written by something else) and is no
// entry, so that nothing downstream counts with 1e300 readings lost.
bool fieldsInRange(const QJsonObject &object)
{
    struct Range
    {
        const char *name;
        double least;
        double most;
        bool whole;
    };
    static const Range ranges[] = {{"record", 1, 1e12, true},       {"skipped", 0, 1e12, true},
                                   {"lost", -1, 1e12, true},        {"records", 0, 1e12, true},
                                   {"ms", 0, 1e12, false},          {"lines_per_s", 0, 1e7, false},
                                   {"drift_ppm", -1e7, 1e7, false}, {"rate", 0, 1e7, false}};
    for (const Range &r : ranges) {
        const QJsonValue value = object.value(QLatin1String(r.name));
        if (value.isUndefined())
            continue;
        const double v = value.toDouble();
        // isDouble rejects a number written as a string. Whole ranges also reject fractions, so
        // "lost": -1 passes but 2.5 or -2 fail.
        if (!value.isDouble() || v < r.least || v > r.most || (r.whole && v != std::floor(v)))
            return false;
    }
    const QJsonValue values = object.value(QLatin1String("values"));
    const QJsonValue flagged = object.value(QLatin1String("flagged"));
    return (values.isUndefined() || values.isObject()) && (flagged.isUndefined() || flagged.isArray());
}

} // namespace

std::optional<LedgerEntry> parseLedgerLine(const QByteArray &line)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    QJsonObject object = document.object();
    const QDateTime time = QDateTime::fromString(object.value(QStringLiteral("t")).toString(), Qt::ISODateWithMs);
    const QString event = object.value(QStringLiteral("event")).toString();
    if (!time.isValid() || event.isEmpty() || !fieldsInRange(object))
        return std::nullopt;
    // Removed so that fields holds only the event's own data; line() adds them back.
    object.remove(QStringLiteral("t"));
    object.remove(QStringLiteral("event"));
    return LedgerEntry{time.toUTC(), event, object};
}

LedgerContents readLedger(const QString &path)
{
    LedgerContents contents;
    // A missing ledger is not an error: exists stays false and error stays empty.
    if (!QFileInfo::exists(path))
        return contents;
    contents.exists = true;
    QFile file;
    if (!openRegularFile(path, file, &contents.error))
        return contents;
    int number = 0;
    while (!file.atEnd()) {
        // A line longer than the read limit comes back without its line end, so it also counts as
        // damaged.
        QByteArray line = file.readLine(1 << 16);
        ++number;
        // A last line without its line end was being written when it stopped.
        const bool whole = line.endsWith('\n');
        const std::optional<LedgerEntry> entry = whole ? parseLedgerLine(line.trimmed()) : std::nullopt;
        // Reading stops at the first bad line. The entries before it are kept, and damagedLine is
        // its 1-based number.
        if (!entry) {
            contents.damagedLine = number;
            break;
        }
        contents.entries << *entry;
    }
    return contents;
}

} // namespace zelvane
