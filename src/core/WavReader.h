#pragma once

#include <QFile>
#include <QLocale>
#include <QString>

#include <cstdint>
#include <vector>

namespace zelvane {

// What the analyzer takes from a PCM WAV file (8 or 16 bits, mono or stereo).
// The chunks are found by walking the RIFF chunk list, so a format chunk at
// any even offset and the word "data" inside another chunk are both read right.
// Every size in the file is taken as a claim to check against its length.
struct WavInfo
{
    qint64 fileLength = 0;
    int channels = 0;
    int sampleRate = 0;
    int blockAlign = 0;     // bytes per frame, as the header says
    int bitsPerSample = 0;
    qint64 dataOffset = 0;  // 0-based offset of the first frame
    std::uint32_t dataSize = 0; // as the header says
    // Frames that are really there: the header's size, cut to what the file
    // holds and to whole frames, so nothing past the end is ever read.
    qint64 frames = 0;

    double seconds() const;
    bool stereo() const { return channels == 2; }
    int bytesPerSample() const { return bitsPerSample / 8; }
};

// How long `frames` frames last at `sampleRate`: a run of N frames holds N
// sample periods, so N / rate seconds (0 for a rate that is not positive).
// The selection's total and its measures both go through here.
inline double framesSeconds(qint64 frames, int sampleRate)
{
    return sampleRate > 0 ? double(frames) / sampleRate : 0.0;
}

inline double WavInfo::seconds() const
{
    return framesSeconds(frames, sampleRate);
}

enum class WavError {
    None,
    NotWav,      // no RIFF/WAVE header, or no format chunk
    Channels,    // neither 1 nor 2 channels: "Error!" in the channel label
    Bits,        // neither 8 nor 16 bits: "Error" in the bits label
    Format,      // sample rate or block alignment unusable
    NoData,      // no data chunk
    Unreadable,  // cannot be opened
};

WavError parseWav(QIODevice &device, WavInfo &info);
// Opens `path`, parses it and leaves `file` open for reading frames on success.
WavError openWav(const QString &path, QFile &file, WavInfo &info, QString *reason = nullptr);

// The labels of a viewer, as text. Numbers are shortest decimal form in `locale`.
QString channelsText(const WavInfo &info);            // "Mono" / "Stereo"
QString bitsText(const WavInfo &info);                // "8 bits"
QString lengthText(double seconds, const QLocale &locale = QLocale()); // "Length: 2.048 seconds"
// Rounded half up to 3 decimals the way the labels do it: truncate to
// thousandths, add 0.001 when the rest is at least 0.0005.
double roundThousandthsUp(double value);

// One sample of a frame as the analysis takes it: 16 bits signed as is,
// 8 bits as byte - 128. `right` picks the second channel of a stereo frame.
double frameValue(const char *frame, const WavInfo &info, bool right);
// The sample as the waveform draws it: 16 bits signed, 8 bits unsigned byte.
int drawSample(const char *frame, const WavInfo &info, bool right);

// Reads `count` frames from frame `first` into values, frames past the end
// of the data read as 0 (silence). False when the file cannot be read.
bool readFrameValues(QIODevice &file, const WavInfo &info, qint64 first, qint64 count, bool right,
                     std::vector<double> &values);

} // namespace zelvane
