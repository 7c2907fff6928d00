/*
 * Writes the program's fixed-layout PCM WAV files and keeps a pair of them, one per channel, at
 * the same length on disk. wavHeader builds the 44-byte header and writeWavSizes patches its two
 * size fields in place. WavPair ties these together: openPair stages both files with an empty
 * header and commits them as one, append writes samples to both at m_length and then patches and
 * syncs each, rolling both back to m_length on failure, and close sets the sizes from each file's
 * real length. m_length is the shared record of what both files are known to hold, and append only
 * works after a successful openPair.
 */
#include "core/WavFile.h"

#include "platform/StagedFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <cerrno>
#include <limits>
#include <utility>

namespace zelvane {

namespace {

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

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

QString nativeName(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

bool writeWavSizes(OutputFile &file, qint64 length)
{
    char riff[4];
    char data[4];
    // For a file of 44 + 100 = 144 bytes this writes a RIFF size of 136 and a data size of 100.
    qToLittleEndian(static_cast<quint32>(length - 8), riff);
    qToLittleEndian(static_cast<quint32>(length - kWavHeaderSize), data);
    // Offsets 4 and 40 are where wavHeader puts the RIFF size and the data size; both writes must
    // succeed for true.
    return file.writeAt(4, riff, 4) && file.writeAt(40, data, 4);
}

int blockAlignFor(int bitsPerSample, int channels)
{
    if (bitsPerSample <= 0 || channels <= 0)
        return 0;
    // Bits are rounded up to whole bytes, then multiplied by the channels: 12 bits stereo gives 2
    // * 2 = 4.
    return channels * ((bitsPerSample + 7) / 8);
}

QByteArray wavHeader(const WavFormat &format, std::uint32_t riffSize, std::uint32_t dataSize)
{
    QByteArray out;
    out.reserve(kWavHeaderSize);
    out.append("RIFF", 4);
    appendU32(out, riffSize);
    out.append("WAVE", 4);
    out.append("fmt ", 4);
    // The fmt chunk holds 16 bytes of fields, so the header totals 12 + 8 + 16 + 8 = 44 bytes.
    appendU32(out, 16);
    appendU16(out, 1); // PCM
    appendU16(out, format.channels);
    appendU32(out, static_cast<std::uint32_t>(format.sampleRate));
    // byteRate is written as the format gives it, not derived from the rate and the alignment.
    appendU32(out, static_cast<std::uint32_t>(format.byteRate));
    appendU16(out, blockAlignFor(format.bitsPerSample, format.channels));
    appendU16(out, format.bitsPerSample);
    out.append("data", 4);
    appendU32(out, dataSize);
    return out;
}

WavPair::~WavPair()
{
    close();
}

bool WavPair::openPair(const QString &increspaturePath, const QString &mareaPath, QString *error)
{
    // close releases any pair already open even when it fails, but a failure to finish the old
    // pair stops the new one from being made.
    if (!close(error))
        return false;
    // Two handles on one file would interleave the channels into garbage.
    if (QFileInfo(increspaturePath).absoluteFilePath() == QFileInfo(mareaPath).absoluteFilePath())
        return fail(error, QCoreApplication::translate("zelvane::WavFile", "Impossibile creare il file %1: è già usato per l'altro canale")
                               .arg(nativeName(mareaPath)));
    // Both files appear together, whole, or neither does; an older pair of
    // those names is replaced whole or not at all.
    StagedFiles staged(*m_io);
    // The default mono 8000 Hz 8-bit format, with the sizes writeWavSizes would give a 44-byte
    // file.
    const QByteArray header = wavHeader(WavFormat{}, 36, 0);
    for (const QString &path : {increspaturePath, mareaPath}) {
        OutputFile *file = staged.add(path, error);
        if (!file)
            return false;
        if (!file->writeAt(0, header.constData(), header.size()))
            return fail(error, fileFailureText("scrivere", path, file->error()));
    }
    if (!staged.commit(error))
        return false;
    // take indices follow the order of add: 0 is the increspature file, 1 the marea file.
    m_increspature = staged.take(0);
    m_marea = staged.take(1);
    m_increspaturePath = increspaturePath;
    m_mareaPath = mareaPath;
    m_length = kWavHeaderSize;
    return true;
}

bool WavPair::append(const std::uint8_t *increspature, const std::uint8_t *marea, int n, QString *error)
{
    if (!isOpen())
        return fail(error, QCoreApplication::translate("zelvane::WavFile", "Impossibile scrivere i file WAV: nessuna coppia aperta"));
    if (n < 0)
        return fail(error, QCoreApplication::translate("zelvane::WavFile", "Impossibile scrivere i file WAV: numero di campioni %1 non valido").arg(n));
    // One byte per sample, so each file grows by exactly n bytes.
    const qint64 grown = m_length + n;
    // The RIFF size field holds length - 8 in 32 bits; checking before any write leaves both files
    // untouched.
    if (grown - 8 > std::numeric_limits<std::uint32_t>::max())
        return fail(error, QCoreApplication::translate("zelvane::WavFile", "Impossibile scrivere il file %1: %2")
                               .arg(nativeName(m_increspaturePath), causeText(EFBIG)));
    const struct
    {
        OutputFile *file;
        const std::uint8_t *samples;
        const QString &path;
    } files[] = {{m_increspature.get(), increspature, m_increspaturePath}, {m_marea.get(), marea, m_mareaPath}};
    for (const auto &[file, samples, path] : files) {
        if (!file->writeAt(m_length, reinterpret_cast<const char *>(samples), n) || !writeWavSizes(*file, grown)
            || !file->sync()) {
            const QString text = fileFailureText("scrivere", path, file->error());
            // Both files are rolled back, the unwritten one too: truncating it to m_length changes
            // nothing there.
            if (!rollBack())
                return fail(error, text + QCoreApplication::translate("zelvane::WavFile", "; anche il ripristino dei file WAV non è riuscito"));
            return fail(error, text);
        }
    }
    // m_length advances only after both files succeed, so rollBack and the next append start from
    // the last length both files are known to hold.
    m_length = grown;
    return true;
}

bool WavPair::rollBack()
{
    bool ok = true;
    for (OutputFile *file : {m_increspature.get(), m_marea.get()})
        ok = file->truncate(m_length) && writeWavSizes(*file, m_length) && file->sync() && ok;
    return ok;
}

bool WavPair::close(QString *error)
{
    bool ok = true;
    QString firstError;
    const std::pair<std::unique_ptr<OutputFile> *, QString> channels[] = {{&m_increspature, m_increspaturePath},
                                                                        {&m_marea, m_mareaPath}};
    for (const auto &[slot, path] : channels) {
        OutputFile *file = slot->get();
        if (!file)
            continue;
        // The length on disk, not a sample count: whatever reached the file
        // is what a player will find.
        const qint64 length = file->size();
        // Sizes already right and synced after the last append need no write.
        const bool fixed = length == m_length
                           || (length >= kWavHeaderSize && writeWavSizes(*file, length) && file->sync());
        // Only the first failure's text is kept; every slot is still reset, so the pair ends up
        // closed either way.
        if (!fixed && ok) {
            ok = false;
            firstError = fileFailureText("scrivere", path, file->error());
        }
        slot->reset();
    }
    m_length = 0;
    if (!ok && error)
        *error = firstError;
    return ok;
}

} // namespace zelvane
