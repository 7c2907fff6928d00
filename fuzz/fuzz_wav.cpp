// WAV files: the chunk walk and the labels of the viewer, then the frames as
// the waveform draws them and as the analyser reads them, from memory and
// from the input as a file.

#include "ScratchFile.h"

#include "core/Spectrum.h"
#include "core/WavReader.h"
#include "core/WavStats.h"
#include "core/WaveTrace.h"

#include <QBuffer>

#include <cmath>

using namespace zelvane;
using namespace zelvane::fuzz;

namespace {

void checkInfo(const WavInfo &info, std::size_t size)
{
    require(info.fileLength == qint64(size));
    require(info.channels == 1 || info.channels == 2);
    require(info.bitsPerSample == 8 || info.bitsPerSample == 16);
    require(info.sampleRate > 0 && info.blockAlign >= info.channels * info.bytesPerSample());
    require(info.frames >= 0 && info.frames <= qint64(info.dataSize) / info.blockAlign);
    // Every frame it counts is inside the file.
    require(info.dataOffset + info.frames * info.blockAlign <= info.fileLength);
    require(std::isfinite(info.seconds()));
}

void checkTrace(const WaveTrace &trace, const WavInfo &info)
{
    require(trace.stereo == info.stereo());
    for (const auto &columns : trace.columns) {
        for (const WaveColumn &c : columns)
            require(c.yMax < c.yMin || c.yMin >= -100000 && c.yMax <= 100000);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    WavInfo info;
    const WavError error = parseWav(buffer, info);
    if (error != WavError::None) {
        require(error != WavError::Unreadable);
        return 0;
    }
    checkInfo(info, size);
    require(!channelsText(info).isEmpty() && !bitsText(info).isEmpty());
    require(lengthText(info.seconds(), QLocale::c()).startsWith(QStringLiteral("Length: ")));

    // The analyser: a selection at the start, one in the middle and one that
    // runs past the end, both channels.
    const qint64 frames = info.frames;
    const int n = *analysisLength(std::min<qint64>(std::max<qint64>(frames, 1), 1024));
    std::vector<double> values;
    for (const qint64 first : {qint64(0), frames / 2, std::max<qint64>(0, frames - 3)}) {
        for (const bool right : {false, true}) {
            require(readFrameValues(buffer, info, first, n, right, values));
            require(values.size() == size_t(n));
            for (const double v : values)
                require(v >= -32768 && v <= 32767);
        }
    }
    const Spectrum spectrum = analyse(values, info.sampleRate, QString());
    require(spectrum.n == n / 2 && std::isfinite(spectrum.largest));

    // The viewer reads the file by name and draws from its handle.
    const QString path = writeScratch("input.wav", data, size);
    QFile file;
    WavInfo fromFile;
    QString reason;
    require(openWav(path, file, fromFile, &reason) == WavError::None);
    require(fromFile.frames == info.frames && fromFile.dataOffset == info.dataOffset);
    WaveTrace trace;
    require(readWaveTrace(file, fromFile, 0, frames, trace));
    require(trace.framesRead == (frames <= kWaveWidth ? frames : kWaveWidth) || frames == 0);
    checkTrace(trace, fromFile);
    require(readWaveTrace(file, fromFile, frames / 3, frames, trace)); // past the end: cut to what is there
    checkTrace(trace, fromFile);
    require(readWaveTrace(file, fromFile, frames + 5, 100, trace));
    require(trace.framesRead == 0);

    // The measurements beside the waveform, over the whole file and past its end.
    for (const bool right : {false, true}) {
        ChannelStats stats;
        require(measureChannel(file, fromFile, 0, frames, right, stats));
        require(stats.frames == frames && std::isfinite(stats.rms) && stats.min <= stats.max + 0.0);
        require(measureChannel(file, fromFile, frames / 2, frames, right, stats));
        require(stats.frames == frames - frames / 2);
    }
    return 0;
}
