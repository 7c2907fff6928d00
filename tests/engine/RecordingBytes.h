#pragma once

// Recording files for the tests, written byte by byte from the file layout:
// four fields of 513 bytes per 2052-byte record, the header first. Nothing
// here goes through the program's own encoder.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>

namespace zelvane::test {

inline QByteArray padded(QByteArray text, int width, char pad = ' ')
{
    text.truncate(width);
    return text + QByteArray(width - text.size(), pad);
}

// Header of a recording made on 11/12/2026 at 10:15:30, 100 readings a second.
inline QByteArray headerBytes(const QByteArray &comment = "prova")
{
    return padded(comment, 513) + padded("11/12/2026 10:15:30:100:0:20", 513) + QByteArray(513, '\0')
        + QByteArray(513, '\0');
}

// A data record: sample bytes by position 1..512, then '-', and the stamp
// "0dd/mm/yyyy-hh:mm:ss" padded with spaces.
inline QByteArray dataBytes(const std::function<int(int)> &increspature, const std::function<int(int)> &marea,
                            const QByteArray &time = "10:15:35")
{
    QByteArray m(513, '-');
    QByteArray i(513, '-');
    for (int p = 1; p <= 512; ++p) {
        m[p - 1] = static_cast<char>(marea(p));
        i[p - 1] = static_cast<char>(increspature(p));
    }
    return m + i + QByteArray(513, '\0') + padded("011/12/2026-" + time, 513);
}

inline QByteArray flatRecord(int value = 128, const QByteArray &time = "10:15:35")
{
    return dataBytes([value](int) { return value; }, [](int) { return 128; }, time);
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace zelvane::test
