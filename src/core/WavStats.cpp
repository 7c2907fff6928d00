#include "core/WavStats.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zelvane {

bool measureChannel(QFile &file, const WavInfo &info, qint64 first, qint64 count, bool right, ChannelStats &stats)
{
    stats = ChannelStats{};
    first = std::max<qint64>(first, 0);
    const qint64 frames = std::clamp<qint64>(info.frames - first, 0, std::max<qint64>(count, 0));
    if (frames == 0 || info.blockAlign <= 0)
        return true;
    if (!file.seek(info.dataOffset + first * info.blockAlign))
        return false;

    // Whole-number sums: the mean and the RMS come out exact.
    long long sum = 0;
    long double squares = 0;
    int low = std::numeric_limits<int>::max();
    int high = std::numeric_limits<int>::min();
    // Fewer frames a block when the header says a frame is wide (up to 64 KiB).
    const qint64 kBlockFrames = std::min<qint64>(65536, std::max<qint64>(1, (qint64(1) << 20) / info.blockAlign));
    QByteArray block;
    for (qint64 done = 0; done < frames;) {
        const qint64 n = std::min(kBlockFrames, frames - done);
        block.resize(n * info.blockAlign);
        if (file.read(block.data(), block.size()) != block.size())
            return false;
        for (qint64 i = 0; i < n; ++i) {
            const int v = int(frameValue(block.constData() + i * info.blockAlign, info, right));
            sum += v;
            squares += static_cast<long double>(static_cast<long long>(v) * v);
            low = std::min(low, v);
            high = std::max(high, v);
        }
        done += n;
    }
    stats.frames = frames;
    stats.durationS = info.sampleRate > 0 ? double(frames) / info.sampleRate : 0.0;
    stats.min = low;
    stats.max = high;
    stats.peakToPeak = double(high - low);
    stats.mean = double(static_cast<long double>(sum) / frames);
    stats.rms = double(std::sqrt(squares / frames));
    return true;
}

} // namespace zelvane
