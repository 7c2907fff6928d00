#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zelvane {

// The cookie store hands out at most this many characters; the rest of a
// longer cookie text is never read.
inline constexpr int kCookieTextLimit = 256;

// Undoes the page's form encoding: "+" is a blank, "%" and the next two
// characters are the character with that hexadecimal code (as far as they are
// hexadecimal digits; 0 when none). Codes are code page 1252.
QString decodeCookieText(const QByteArray &text);

// The versions named by a decoded cookie text, in order: for each piece
// between "&", without its leading blanks, the rest after its first "ver=",
// blanks trimmed at both ends. Pieces without "ver=" name none.
QStringList versionsInCookie(const QString &decoded);

// A version text read as a decimal number: its longest leading number, so
// "5.6.1" reads 5.6, "5.10" reads 5.1, and a text that does not start with a
// number reads 0.
double versionNumber(const QString &version);

} // namespace zelvane
