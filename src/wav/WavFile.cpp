/*
 * Writes 8-bit PCM WAV files whose header sizes are taken from each file's length on disk.
 * wavHeader builds the 44-byte header, and fixWavSizes patches its two size fields from the
 * current length. WavPair keeps two files open side by side: OpenWavPair truncates both and writes
 * their headers, each append writes n samples to both and rewrites their sizes, and close finishes
 * both while keeping the first error.
 */
#include "wav/WavFile.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <limits>

namespace zelvane {

namespace {

// Only the low 16 bits of value are written, in little-endian order.
void appendU16(QByteArray &out, int value)
{
    char bytes[2];
    qToLittleEndian(static_cast<quint16>(value), bytes);
    out.append(bytes, 2);
}

void appendU32(QByteArray &out, std::uint32_t value)
{
    char bytes[4];
    qToLittleEndian(static_cast<quint32>(value), bytes);
    out.append(bytes, 4);
}

QString displayName(const QFile &file)
{
    return QDir::toNativeSeparators(file.fileName());
}

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

bool writeFailed(QString *error, const QFile &file)
{
    return fail(error,
                QStringLiteral("Impossibile scrivere il file %1: %2").arg(displayName(file), file.errorString()));
}

// A short write and a failed flush are both reported through writeFailed.
bool writeAll(QFile &file, const char *data, qint64 size, QString *error)
{
    if (file.write(data, size) != size || !file.flush())
        return writeFailed(error, file);
    return true;
}

bool writeU32At(QFile &file, qint64 offset, std::uint32_t value, QString *error)
{
    char bytes[4];
    qToLittleEndian(static_cast<quint32>(value), bytes);
    if (!file.seek(offset) || file.write(bytes, 4) != 4)
        return writeFailed(error, file);
    return true;
}

// The header uses the default WavFormat (8000 Hz, mono, 8 bits) with both sizes at 0. When the
// header write fails, the file is closed, truncated and partly written.
bool createWithHeader(QFile &file, const QString &path, QString *error)
{
    file.setFileName(path);
    // Truncate: a shorter new recording must not keep the tail of an old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(error,
                    QStringLiteral("Impossibile creare il file %1: %2").arg(displayName(file), file.errorString()));
    const QByteArray header = wavHeader(WavFormat{});
    if (!writeAll(file, header.constData(), header.size(), error)) {
        file.close();
        return false;
    }
    return true;
}

} // namespace

// Bits are rounded up to whole bytes. For example, 12 bits stereo gives 2 × 2 = 4, and a
// non-positive argument gives 0.
int blockAlignFor(int bitsPerSample, int channels)
{
    if (bitsPerSample <= 0 || channels <= 0)
        return 0;
    return channels * ((bitsPerSample + 7) / 8);
}

// The chunk layout puts "fmt " at 12, its size 16 at 16, the channel count at 22, the sample rate
// at 24, the byte rate at 28, "data" at 36 and the data size at 40.
QByteArray wavHeader(const WavFormat &format, std::uint32_t riffSize, std::uint32_t dataSize)
{
    QByteArray out;
    out.reserve(kWavHeaderSize);
    out.append("RIFF", 4);
    appendU32(out, riffSize);
    out.append("WAVE", 4);
    out.append("fmt ", 4);
    appendU32(out, 16);
    appendU16(out, 1); // PCM
    appendU16(out, format.channels);
    appendU32(out, static_cast<std::uint32_t>(format.sampleRate));
    appendU32(out, static_cast<std::uint32_t>(format.byteRate));
    appendU16(out, blockAlignFor(format.bitsPerSample, format.channels));
    appendU16(out, format.bitsPerSample);
    out.append("data", 4);
    appendU32(out, dataSize);
    return out;
}

bool fixWavSizes(QFile &file, QString *error)
{
    if (!file.isOpen())
        return fail(error,
                    QStringLiteral("Impossibile scrivere il file %1: il file non è aperto").arg(displayName(file)));
    // The length on disk, not a sample count: whatever reached the file is
    // what a player will find.
    if (!file.flush())
        return writeFailed(error, file);
    const qint64 length = file.size();
    // A file shorter than the header is rejected, and so is one whose length - 8 would not fit in
    // 32 bits.
    if (length < kWavHeaderSize || length - 8 > std::numeric_limits<std::uint32_t>::max())
        return fail(error, QStringLiteral("Impossibile scrivere il file %1: lunghezza %2 non valida per un file WAV")
                               .arg(displayName(file))
                               .arg(length));
    if (!writeU32At(file, 4, static_cast<std::uint32_t>(length - 8), error)
        || !writeU32At(file, 40, static_cast<std::uint32_t>(length - kWavHeaderSize), error))
        return false;
    // The position is moved back to the end, so the next append continues after the samples
    // instead of over the data-size field.
    if (!file.seek(length) || !file.flush())
        return writeFailed(error, file);
    return true;
}

bool CloseWavFile(QFile &file, QString *error)
{
    // The file is closed even when fixing the sizes fails.
    const bool fixed = fixWavSizes(file, error);
    file.close();
    return fixed;
}

WavPair::~WavPair()
{
    close();
}

bool WavPair::OpenWavPair(const QString &increspaturePath, const QString &mareaPath, QString *error)
{
    // Any pair already open is finished first, and if that fails no new pair is opened.
    if (!close(error))
        return false;
    // Two handles on one file would interleave the channels into garbage.
    if (QFileInfo(increspaturePath).absoluteFilePath() == QFileInfo(mareaPath).absoluteFilePath())
        return fail(error, QStringLiteral("Impossibile creare il file %1: è già usato per l'altro canale")
                               .arg(QDir::toNativeSeparators(mareaPath)));
    if (!createWithHeader(m_increspature, increspaturePath, error))
        return false;
    if (!createWithHeader(m_marea, mareaPath, error)) {
        // A pair is open whole or not at all; the first file is already a
        // valid empty WAV, so closing it is enough.
        m_increspature.close();
        return false;
    }
    return true;
}

bool WavPair::append(const std::uint8_t *increspature, const std::uint8_t *marea, int n, QString *error)
{
    if (!isOpen())
        return fail(error, QStringLiteral("Impossibile scrivere i file WAV: nessuna coppia aperta"));
    // n equal to 0 is allowed: nothing is written, but both size fields are still rewritten.
    if (n < 0)
        return fail(error, QStringLiteral("Impossibile scrivere i file WAV: numero di campioni %1 non valido").arg(n));
    const auto write = [&](QFile &file, const std::uint8_t *samples) {
        return writeAll(file, reinterpret_cast<const char *>(samples), n, error) && fixWavSizes(file, error);
    };
    // The marea file is written only if the increspature file succeeded, so a failure can leave
    // the two files with different lengths.
    return write(m_increspature, increspature) && write(m_marea, marea);
}

bool WavPair::close(QString *error)
{
    bool ok = true;
    QString firstError;
    // The loop keeps going after a failure, so the second file is still closed.
    for (QFile *file : {&m_increspature, &m_marea}) {
        if (!file->isOpen())
            continue;
        QString text;
        // The `&& ok` test keeps only the first error text.
        if (!CloseWavFile(*file, &text) && ok) {
            ok = false;
            firstError = text;
        }
    }
    if (!ok && error)
        *error = firstError;
    return ok;
}

} // namespace zelvane
