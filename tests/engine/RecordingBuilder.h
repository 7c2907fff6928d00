#pragma once

// Small recordings for the export tests, written byte by byte from the file
// layout (four 513-byte fields per 2052-byte record, the header first).

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>

namespace zelvane::test {

inline QByteArray field(QByteArray text, char pad = ' ')
{
    text.truncate(513);
    return text + QByteArray(513 - text.size(), pad);
}

inline QByteArray header(const QByteArray &info = "11/12/2026 10:15:30:100:0:20")
{
    return field("prova") + field(info) + QByteArray(513, '\0') + QByteArray(513, '\0');
}

// Sample bytes by position 0..511; stamp like "011/12/2026-10:15:35".
inline QByteArray record(const QByteArray &stamp, const std::function<int(int)> &increspatura,
                         const std::function<int(int)> &marea)
{
    QByteArray m(513, '-');
    QByteArray i(513, '-');
    for (int p = 0; p < 512; ++p) {
        i[p] = char(increspatura(p));
        m[p] = char(marea(p));
    }
    return m + i + QByteArray(513, '\0') + field(stamp);
}

inline QByteArray flat(const QByteArray &stamp, int increspatura = 128, int marea = 128)
{
    return record(stamp, [=](int) { return increspatura; }, [=](int) { return marea; });
}

inline bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace zelvane::test
