#pragma once

#include <QByteArray>
#include <QString>

namespace zelvane {

// Windows code page 1252, the encoding of recording files, the colours file and
// exports. Characters outside it become '?'.
QByteArray toCp1252(const QString &text);
QString fromCp1252(const QByteArray &bytes);

} // namespace zelvane
