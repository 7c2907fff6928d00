#include "core/WavStats.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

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

    // A count of each sample value, then whole-number sums from the counts:
    // one increment per frame instead of a floating-point step, and the mean
    // and the RMS come out exact.
    const bool wide = info.bitsPerSample == 16;
    std::vector<qint64> counts(wide ? 65536 : 256, 0);
    qint64 quarters[4][256] = {};
    const int offset = right && info.stereo() ? info.bytesPerSample() : 0;
    // About a megabyte a block, whatever the width of a frame (up to 64 KiB).
    const qint64 kBlockFrames = std::max<qint64>(1, (qint64(1) << 20) / info.blockAlign);
    QByteArray block;
    for (qint64 done = 0; done < frames;) {
        const qint64 n = std::min(kBlockFrames, frames - done);
        block.resize(n * info.blockAlign);
        if (file.read(block.data(), block.size()) != block.size())
            return false;
        const auto *p = reinterpret_cast<const unsigned char *>(block.constData()) + offset;
        const qint64 step = info.blockAlign;
        if (wide) {
            for (qint64 i = 0; i < n; ++i, p += step)
                ++counts[std::size_t(p[0] | p[1] << 8)];
        } else {
            // Four tables in turn: runs of one value (silence) do not wait
            // on the same counter.
            qint64 i = 0;
            for (; i + 4 <= n; i += 4, p += 4 * step) {
                ++quarters[0][p[0]];
                ++quarters[1][p[step]];
                ++quarters[2][p[2 * step]];
                ++quarters[3][p[3 * step]];
            }
            for (; i < n; ++i, p += step)
                ++counts[*p];
        }
        done += n;
    }
    if (!wide) {
        for (const auto &quarter : quarters)
            for (std::size_t v = 0; v < 256; ++v)
                counts[v] += quarter[v];
    }
    long long sum = 0;
    unsigned long long squares = 0; // at most 2^32 frames of 2^30: fits
    int low = std::numeric_limits<int>::max();
    int high = std::numeric_limits<int>::min();
    for (std::size_t index = 0; index < counts.size(); ++index) {
        const qint64 c = counts[index];
        if (c == 0)
            continue;
        const int v = wide ? int(qint16(quint16(index))) : int(index) - 128;
        sum += c * v;
        squares += static_cast<unsigned long long>(c) * static_cast<unsigned long long>(static_cast<long long>(v) * v);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    stats.frames = frames;
    stats.durationS = framesSeconds(frames, info.sampleRate);
    stats.min = low;
    stats.max = high;
    stats.peakToPeak = double(high - low);
    stats.mean = double(static_cast<long double>(sum) / frames);
    stats.rms = double(std::sqrt(static_cast<long double>(squares) / frames));
    return true;
}

} // namespace zelvane
