#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include "platform/FileIO.h"

#include <cstdint>
#include <memory>

namespace zelvane {

// The one WAV layout the program writes: a 44-byte RIFF/WAVE header for PCM and
// one unsigned byte per sample. Sizes are 0 until fixed from the file length.
struct WavFormat
{
    int channels = 1;
    int sampleRate = 8000;
    int byteRate = 8000;
    int bitsPerSample = 8;
};

inline constexpr int kWavHeaderSize = 44;

// 8 bits mono 1; 8 bits stereo or 16 bits mono 2; 16 bits stereo 4.
int blockAlignFor(int bitsPerSample, int channels);
QByteArray wavHeader(const WavFormat &format, std::uint32_t riffSize = 0, std::uint32_t dataSize = 0);

// The one size rule of a WAV file `length` bytes long, through the checked
// layer: length - 8 at offset 4 and length - 44 at offset 40. A pair being
// closed (WavPair::close) and a conversion take the length from the file.
bool writeWavSizes(OutputFile &file, qint64 length);

// The companion pair of a recording: one file per channel, written side by
// side and kept equal. Both files are built under temporary names and put in
// place together, so a pair that cannot be made leaves nothing behind; from
// then on each file always reads as a valid WAV with its sizes right.
class WavPair
{
public:
    WavPair() = default;
    explicit WavPair(FileIO &io) : m_io(&io) {}
    ~WavPair(); // finishes an open pair
    WavPair(const WavPair &) = delete;
    WavPair &operator=(const WavPair &) = delete;

    void setFileIO(FileIO &io) { m_io = &io; }

    // Creates or replaces both files with the header of an empty WAV (RIFF
    // size 36, data size 0), synced, open for appending at offset 44.
    bool openPair(const QString &increspaturePath, const QString &mareaPath, QString *error = nullptr);
    bool isOpen() const { return m_increspature != nullptr; }

    // Appends n samples to each file, fixes both size fields and syncs each
    // file once. On any failure both files go back to what they held before
    // the call, sizes included, so the pair stays equal.
    bool append(const std::uint8_t *increspature, const std::uint8_t *marea, int n, QString *error = nullptr);
    // Sizes from each file's length, synced and closed.
    bool close(QString *error = nullptr);

    QString increspaturePath() const { return m_increspaturePath; }
    QString mareaPath() const { return m_mareaPath; }
    qint64 samples() const { return m_length - kWavHeaderSize; }

private:
    bool rollBack();

    FileIO *m_io = &FileIO::system();
    std::unique_ptr<OutputFile> m_increspature;
    std::unique_ptr<OutputFile> m_marea;
    QString m_increspaturePath;
    QString m_mareaPath;
    qint64 m_length = 0; // of each file
};

} // namespace zelvane
