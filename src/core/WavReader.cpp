/*
 * Reads PCM WAV files for analysis and display. parseWav walks the RIFF chunk list to fill a
 * WavInfo, and openWav opens a path, runs parseWav on it and turns any WavError into a message.
 * The frame readers find frame k at dataOffset + k * blockAlign and never go past the frame count
 * parseWav derived from the file's real length. The remaining functions format the values of a
 * WavInfo as label text.
 */
#include "core/WavReader.h"

#include "platform/FileIO.h"
#include "core/Numbers.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QtEndian>

#include <cmath>

namespace zelvane {

namespace {

constexpr qint64 kChunkHeader = 8;
constexpr int kFmtFieldsSize = 16;
// Real files have a handful of chunks; a file of millions of empty ones would
// keep the walk busy for minutes, so it gives up long before.
constexpr int kMaxChunks = 4096;

// A failed seek and a short read both give false; the chunk walk treats that as the end of the
// list.
bool readAt(QIODevice &device, qint64 offset, char *out, qint64 size)
{
    return device.seek(offset) && device.read(out, size) == size;
}

} // namespace

WavError parseWav(QIODevice &device, WavInfo &info)
{
    info = WavInfo{};
    // The length is taken once, and every size the header claims is checked against it.
    info.fileLength = device.size();
    char riff[12];
    if (!readAt(device, 0, riff, 12) || memcmp(riff, "RIFF", 4) != 0 || memcmp(riff + 8, "WAVE", 4) != 0)
        return WavError::NotWav;

    bool haveFormat = false;
    bool haveData = false;
    qint64 offset = 12;
    // The walk stops once both chunks are found, after kMaxChunks headers, or when no whole 8-byte
    // header is left.
    for (int chunk = 0; chunk < kMaxChunks && !(haveFormat && haveData) && offset + kChunkHeader <= info.fileLength;
         ++chunk) {
        char header[kChunkHeader];
        if (!readAt(device, offset, header, kChunkHeader))
            break;
        const quint32 size = qFromLittleEndian<quint32>(header + 4);
        const qint64 payload = offset + kChunkHeader;
        // Only the first fmt chunk counts; any later one is stepped over like any other chunk.
        if (!haveFormat && memcmp(header, "fmt ", 4) == 0) {
            char fields[kFmtFieldsSize];
            if (size < kFmtFieldsSize || !readAt(device, payload, fields, kFmtFieldsSize))
                return WavError::NotWav;
            info.channels = qFromLittleEndian<quint16>(fields + 2);
            // The top bit is masked so the rate fits a non-negative int; a rate of 0 is still
            // refused below.
            info.sampleRate = int(qFromLittleEndian<quint32>(fields + 4) & 0x7FFFFFFF);
            info.blockAlign = qFromLittleEndian<quint16>(fields + 12);
            info.bitsPerSample = qFromLittleEndian<quint16>(fields + 14);
            haveFormat = true;
        } else if (!haveData && memcmp(header, "data", 4) == 0) {
            info.dataOffset = payload;
            // The claimed size is kept as it is and cut to the file's length only after the walk.
            info.dataSize = size;
            haveData = true;
        }
        // Payloads are padded to an even length.
        offset = payload + qint64(size) + (size & 1);
    }

    if (!haveFormat)
        return WavError::NotWav;
    if (info.channels != 1 && info.channels != 2)
        return WavError::Channels;
    if (info.bitsPerSample != 8 && info.bitsPerSample != 16)
        return WavError::Bits;
    // A frame must hold every sample it names, or reading one frame would
    // take bytes of the next.
    if (info.sampleRate <= 0 || info.blockAlign < info.channels * info.bytesPerSample())
        return WavError::Format;
    if (!haveData)
        return WavError::NoData;
    // A claim of 1000 bytes at offset 44 in a 544-byte file leaves 500 bytes, which is 125 frames
    // at blockAlign 4.
    const qint64 present = std::min<qint64>(info.dataSize, info.fileLength - info.dataOffset);
    info.frames = std::max<qint64>(0, present) / info.blockAlign;
    return WavError::None;
}

WavError openWav(const QString &path, QFile &file, WavInfo &info, QString *reason)
{
    file.close();
    file.setFileName(path);
    const QFileInfo fi(path);
    // A folder, FIFO or device is no WAV file (and opening a FIFO would wait for ever).
    const bool special = fi.exists() && !fi.isFile();
    QString why;
    if (special || !openRegularFile(path, file, &why, QIODevice::Unbuffered)) {
        if (reason)
            *reason = special ? QCoreApplication::translate("zelvane::WavReader", "%1: non è un file normale").arg(path)
                              : QStringLiteral("%1: %2").arg(path, why);
        return WavError::Unreadable;
    }
    const WavError error = parseWav(file, info);
    if (error != WavError::None) {
        // The file is closed on every parse error, so a caller keeps an open file only when it has
        // a usable WavInfo.
        file.close();
        if (reason) {
            // Indexed by the WavError value, so the order must follow the enum; None never reaches
            // here and Unreadable returns earlier, hence their empty texts.
            static const char *const texts[] = {
                "",
                QT_TRANSLATE_NOOP("zelvane::WavReader", "non è un file RIFF/WAVE"),
                QT_TRANSLATE_NOOP("zelvane::WavReader", "il numero di canali non è né 1 né 2"),
                QT_TRANSLATE_NOOP("zelvane::WavReader", "i bit per campione non sono né 8 né 16"),
                QT_TRANSLATE_NOOP("zelvane::WavReader",
                                  "frequenza di campionamento o allineamento dei blocchi inutilizzabili"),
                QT_TRANSLATE_NOOP("zelvane::WavReader", "manca il blocco dei dati"),
                ""};
            *reason = QStringLiteral("%1: %2").arg(path, QCoreApplication::translate("zelvane::WavReader", texts[int(error)]));
        }
    }
    return error;
}

QString channelsText(const WavInfo &info)
{
    return info.stereo() ? QCoreApplication::translate("zelvane::WavReader", "Stereo") : QCoreApplication::translate("zelvane::WavReader", "Mono");
}

QString bitsText(const WavInfo &info)
{
    return QCoreApplication::translate("zelvane::WavReader", "%1 bits").arg(info.bitsPerSample);
}

double roundThousandthsUp(double value)
{
    // 1.0005 gives 1000 thousandths and a rest of about 0.0005, so 1.001; 2.0474 leaves a rest of
    // 0.0004 and stays at 2.047.
    const double thousandths = std::trunc(value * 1000.0);
    const double rest = value - thousandths / 1000.0;
    // A hair of tolerance: 1.0005 must not fall short through binary noise.
    return (thousandths + (rest >= 0.0005 - 1e-12 ? 1.0 : 0.0)) / 1000.0;
}

QString lengthText(double seconds, const QLocale &locale)
{
    QLocale l = locale;
    // With no group separator, 1234.5 reads as one unbroken number in any locale.
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return QCoreApplication::translate("zelvane::WavReader", "Length: %1 seconds")
        .arg(l.toString(roundThousandthsUp(seconds), 'g', QLocale::FloatingPointShortest));
}

int drawSample(const char *frame, const WavInfo &info, bool right)
{
    // On a mono file `right` is ignored and the only channel is read.
    const char *p = frame + (right && info.stereo() ? info.bytesPerSample() : 0);
    if (info.bitsPerSample == 16)
        return qFromLittleEndian<qint16>(p);
    return static_cast<unsigned char>(*p);
}

double frameValue(const char *frame, const WavInfo &info, bool right)
{
    const int s = drawSample(frame, info, right);
    // An 8-bit byte of 200 gives 72 and a byte of 128 gives 0; 16-bit samples pass through
    // unchanged.
    return info.bitsPerSample == 16 ? double(s) : double(s - 128);
}

bool readFrameValues(QIODevice &file, const WavInfo &info, qint64 first, qint64 count, bool right,
                     std::vector<double> &values)
{
    // values is zero-filled to count before any read, so frames past the end read as 0, and it
    // stays that size even when false is returned.
    values.assign(size_t(std::max<qint64>(0, count)), 0.0);
    if (first < 0)
        return false;
    // With 100 frames, first 90 and count 20, ten frames are read and the last ten stay 0.
    const qint64 available = std::clamp<qint64>(info.frames - first, 0, count);
    if (available == 0)
        return true;
    // In pieces of about a megabyte: a frame may be as wide as the header
    // says (up to 64 KiB), and only its first samples are used.
    const qint64 perPiece = std::max<qint64>(1, (qint64(1) << 20) / info.blockAlign);
    QByteArray bytes(std::min(available, perPiece) * info.blockAlign, Qt::Uninitialized);
    if (!file.seek(info.dataOffset + first * info.blockAlign))
        return false;
    for (qint64 done = 0; done < available;) {
        const qint64 n = std::min(available - done, perPiece);
        if (file.read(bytes.data(), n * info.blockAlign) != n * info.blockAlign)
            return false;
        for (qint64 i = 0; i < n; ++i)
            values[size_t(done + i)] = frameValue(bytes.constData() + i * info.blockAlign, info, right);
        done += n;
    }
    return true;
}

} // namespace zelvane
