/*
 * Turns raw cookie bytes into text and pulls version numbers out of it. decodeCookieText undoes
 * the form encoding byte by byte and converts the result from code page 1252. versionsInCookie
 * splits the decoded text on "&" and collects what follows each "ver=". versionNumber reads one
 * such text as the number the update check compares.
 */
#include "engine/update/CookieText.h"

#include "core/Cp1252.h"

namespace zelvane {

namespace {

// Gives the value of one hexadecimal digit in either case, or -1, which ends the reading of a "%"
// code.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QString trimBlanks(const QString &text, bool left, bool right)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (left && from < to && text.at(from) == u' ')
        ++from;
    while (right && to > from && text.at(to - 1) == u' ')
        --to;
    return text.mid(from, to - from);
}

} // namespace

QString decodeCookieText(const QByteArray &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '+') {
            bytes += ' ';
        } else if (c == '%') {
            // Only the characters that are there are read, however near the end.
            int code = 0;
            // Reads at most two digits and stops at the end of the text or at the first non-digit,
            // so "%4" at the end gives code 4 and "%4G" also gives 4.
            for (qsizetype j = i + 1; j <= i + 2 && j < text.size(); ++j) {
                const int digit = hexValue(text.at(j));
                if (digit < 0)
                    break;
                code = code * 16 + digit;
            }
            bytes += static_cast<char>(code);
            i += 2;
        } else {
            bytes += c;
        }
    }
    return fromCp1252(bytes);
}

QStringList versionsInCookie(const QString &decoded)
{
    static const QString key = QStringLiteral("ver=");
    QStringList versions;
    for (const QString &raw : decoded.split(u'&')) {
        const QString piece = trimBlanks(raw, true, false);
        const qsizetype at = piece.indexOf(key);
        if (at >= 0)
            versions << trimBlanks(piece.mid(at + key.size()), true, true);
    }
    return versions;
}

double versionNumber(const QString &version)
{
    qsizetype end = 0;
    // The unicode() < 128 test keeps only ASCII digits, because isDigit also accepts the decimal
    // digits of other scripts.
    while (end < version.size() && version.at(end).isDigit() && version.at(end).unicode() < 128)
        ++end;
    if (end < version.size() && version.at(end) == u'.') {
        qsizetype frac = end + 1;
        while (frac < version.size() && version.at(frac).isDigit() && version.at(frac).unicode() < 128)
            ++frac;
        // A dot counts only with a digit beside it: "5." reads 5, ".5" reads 0.5, and "." alone
        // leaves end at 0.
        if (frac > end + 1 || end > 0)
            end = frac;
    }
    bool ok = false;
    const double number = version.left(end).toDouble(&ok);
    return ok ? number : 0.0;
}

} // namespace zelvane
