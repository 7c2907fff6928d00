#pragma once

// Literal WAV bytes for the tests, written out field by field here rather
// than by the program's own writer.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace zelvane::test {

inline QByteArray le16(int v)
{
    return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF);
}

inline QByteArray le32(quint32 v)
{
    return le16(int(v & 0xFFFF)) + le16(int(v >> 16));
}

inline QByteArray chunk(const char *id, const QByteArray &payload, int declaredSize = -1)
{
    QByteArray out = QByteArray(id, 4) + le32(quint32(declaredSize < 0 ? payload.size() : declaredSize)) + payload;
    if (payload.size() % 2)
        out += '\0';
    return out;
}

inline QByteArray fmtPayload(int channels, int rate, int bits, int blockAlign = -1)
{
    const int align = blockAlign < 0 ? channels * bits / 8 : blockAlign;
    return le16(1) + le16(channels) + le32(quint32(rate)) + le32(quint32(rate * align)) + le16(align) + le16(bits);
}

inline QByteArray riff(const QByteArray &chunks)
{
    return "RIFF" + le32(quint32(4 + chunks.size())) + "WAVE" + chunks;
}

// The usual file: "fmt " then "data".
inline QByteArray simpleWav(int channels, int rate, int bits, const QByteArray &samples)
{
    return riff(chunk("fmt ", fmtPayload(channels, rate, bits)) + chunk("data", samples));
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace zelvane::test
