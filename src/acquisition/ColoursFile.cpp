/*
 * Reads and writes the colours file: two text lines, each starting with a colour number, the rest
 * of the line a label. Parsing looks only at the first kColoursFileLimit bytes and the first two
 * lines. Writing puts the increspature colour first and the marea colour second, encodes the text
 * to CP-1252 and hands the bytes to writeWholeFile.
 */
#include "acquisition/ColoursFile.h"

#include "platform/Cp1252.h"
#include "platform/FileIO.h"
#include "platform/StagedFiles.h"

#include <QFile>
#include <QRegularExpression>

namespace zelvane {

namespace {
// The leading number of a line; the rest of the line is a label.
std::optional<std::uint32_t> leadingColour(const QByteArray &line)
{
    // Optional leading whitespace, then 1 to 10 digits; anything after the digits is ignored, so
    // "255 colore marea\r" yields 255.
    static const QRegularExpression number(QStringLiteral("^\\s*(\\d{1,10})"));
    const QRegularExpressionMatch m = number.match(QString::fromLatin1(line));
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qulonglong v = m.captured(1).toULongLong(&ok);
    // Values above 0xFFFFFF are refused, e.g. 16777216. Ten digits can exceed 32 bits, which the
    // 64-bit conversion still holds long enough for this check.
    if (!ok || v > 0xFFFFFFu)
        return std::nullopt;
    return static_cast<std::uint32_t>(v);
}
} // namespace

std::optional<TraceColours> parseColoursText(const QByteArray &text)
{
    // Splitting on '\n' leaves the '\r' of CRLF lines at the line's end, where the leading-number
    // match never looks. A text with no newline gives one line and is refused.
    const QList<QByteArray> lines = text.left(kColoursFileLimit).split('\n');
    if (lines.size() < 2)
        return std::nullopt;
    const auto a = leadingColour(lines[0]);
    const auto b = leadingColour(lines[1]);
    if (!a || !b)
        return std::nullopt;
    return TraceColours{*a, *b};
}

std::optional<TraceColours> readColoursFile(const QString &path)
{
    QFile file;
    if (!openRegularFile(path, file))
        return std::nullopt;
    return parseColoursText(file.read(kColoursFileLimit));
}

bool writeColoursFile(const QString &path, const TraceColours &colours, QString *error)
{
    const QString text = QStringLiteral("%1 colore increspatura\r\n%2 colore marea\r\n")
                             .arg(colours.increspature)
                             .arg(colours.marea);
    QString reason;
    // On failure the caller gets the Italian prefix followed by writeWholeFile's reason; error may
    // be null.
    if (!writeWholeFile(path, toCp1252(text), &reason)) {
        if (error)
            *error = QStringLiteral("Impossibile salvare i colori: ") + reason;
        return false;
    }
    return true;
}

} // namespace zelvane
