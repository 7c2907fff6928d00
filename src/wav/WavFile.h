#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>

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

// Writes length - 8 at offset 4 and length - 44 at offset 40, taken from the
// file itself. The file stays open. False when a write fails.
bool fixWavSizes(QFile &file, QString *error = nullptr);
// fixWavSizes then close.
bool CloseWavFile(QFile &file, QString *error = nullptr);

// The companion pair of a recording: one file per channel, written side by side.
class WavPair
{
public:
    ~WavPair(); // finishes an open pair

    // Creates or replaces both files (never a partial overwrite) with the
    // header and zero sizes, open for appending at offset 44.
    bool OpenWavPair(const QString &increspaturePath, const QString &mareaPath, QString *error = nullptr);
    bool isOpen() const { return m_increspature.isOpen(); }

    // Appends n samples to each file and keeps both size fields right, so a
    // pair cut short by a crash still reads with every sample it holds.
    bool append(const std::uint8_t *increspature, const std::uint8_t *marea, int n, QString *error = nullptr);
    // CloseWavFile on the increspature file, then on the marea file.
    bool close(QString *error = nullptr);

    QString increspaturePath() const { return m_increspature.fileName(); }
    QString mareaPath() const { return m_marea.fileName(); }

private:
    QFile m_increspature;
    QFile m_marea;
};

} // namespace zelvane
