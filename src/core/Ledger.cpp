#include "core/Ledger.h"

#include "platform/FileIO.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

namespace zelvane {

QByteArray LedgerEntry::line() const
{
    QJsonObject object = fields;
    object.insert(QStringLiteral("t"), time.toUTC().toString(Qt::ISODateWithMs));
    object.insert(QStringLiteral("event"), event);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString ledgerPathFor(const QString &recordingPath)
{
    const QFileInfo info(recordingPath);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".ledger"));
}

std::optional<LedgerEntry> parseLedgerLine(const QByteArray &line)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    QJsonObject object = document.object();
    const QDateTime time = QDateTime::fromString(object.value(QStringLiteral("t")).toString(), Qt::ISODateWithMs);
    const QString event = object.value(QStringLiteral("event")).toString();
    if (!time.isValid() || event.isEmpty())
        return std::nullopt;
    object.remove(QStringLiteral("t"));
    object.remove(QStringLiteral("event"));
    return LedgerEntry{time.toUTC(), event, object};
}

LedgerContents readLedger(const QString &path)
{
    LedgerContents contents;
    if (!QFileInfo::exists(path))
        return contents;
    contents.exists = true;
    QFile file;
    if (!openRegularFile(path, file, &contents.error))
        return contents;
    int number = 0;
    while (!file.atEnd()) {
        QByteArray line = file.readLine(1 << 16);
        ++number;
        // A last line without its line end was being written when it stopped.
        const bool whole = line.endsWith('\n');
        const std::optional<LedgerEntry> entry = whole ? parseLedgerLine(line.trimmed()) : std::nullopt;
        if (!entry) {
            contents.damagedLine = number;
            break;
        }
        contents.entries << *entry;
    }
    return contents;
}

} // namespace zelvane
