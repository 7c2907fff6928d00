#include "core/WaveTrace.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>

#include <unistd.h>

namespace zelvane {

namespace {

constexpr int kPixelColumns = kWaveWidth / kWaveTwipsPerPixel;

// One line of the trace, from (x0, y0) to (x1, y1) in twips, spread over the
// pixel columns it crosses.
void addSegment(std::vector<WaveColumn> &columns, int x0, int y0, int x1, int y1)
{
    const int c0 = std::clamp(x0 / kWaveTwipsPerPixel, 0, kPixelColumns - 1);
    const int c1 = std::clamp(x1 / kWaveTwipsPerPixel, 0, kPixelColumns - 1);
    for (int c = c0; c <= c1; ++c) {
        // The line's y at both edges of the column, within the segment.
        const auto yAt = [&](int x) {
            if (x1 == x0)
                return double(y1);
            const double t = std::clamp(double(x - x0) / double(x1 - x0), 0.0, 1.0);
            return y0 + t * (y1 - y0);
        };
        const double ya = yAt(c * kWaveTwipsPerPixel);
        const double yb = yAt((c + 1) * kWaveTwipsPerPixel - 1);
        const int lo = int(std::floor(std::min(ya, yb)));
        const int hi = int(std::ceil(std::max(ya, yb)));
        WaveColumn &col = columns[size_t(c)];
        if (col.yMax < col.yMin) {
            col = {lo, hi};
        } else {
            col.yMin = std::min(col.yMin, lo);
            col.yMax = std::max(col.yMax, hi);
        }
    }
}

struct TracePen
{
    std::vector<WaveColumn> *columns;
    int x = 0;
    int y = 0;
    void moveTo(int nx, int ny) { x = nx, y = ny, addSegment(*columns, nx, ny, nx, ny); }
    void lineTo(int nx, int ny) { addSegment(*columns, x, y, nx, ny), x = nx, y = ny; }
};

// Positioned reads of single frames, or of blocks when frames lie close.
class FrameWindow
{
public:
    FrameWindow(QFile &file, qint64 base, int blockAlign, qint64 count)
        : m_fd(file.handle())
        , m_base(base)
        , m_align(blockAlign)
        , m_end(base + count * blockAlign)
        , m_block(count * blockAlign / kWaveWidth <= kBlockBytes / 16 ? kBlockBytes : blockAlign)
        , m_buffer(m_block, Qt::Uninitialized)
    {
    }
    const char *frame(qint64 k)
    {
        const qint64 at = m_base + k * m_align;
        if (at < m_start || at + m_align > m_start + m_length) {
            const qint64 length = std::min<qint64>(m_block, m_end - at);
            qint64 got = 0;
            while (got < length) {
                const ssize_t n = ::pread(m_fd, m_buffer.data() + got, size_t(length - got), at + got);
                if (n <= 0)
                    return nullptr;
                got += n;
            }
            m_start = at;
            m_length = length;
        }
        return m_buffer.constData() + (at - m_start);
    }

private:
    static constexpr qint64 kBlockBytes = 64 * 1024;
    int m_fd;
    qint64 m_base;
    int m_align;
    qint64 m_end;
    qint64 m_block;
    QByteArray m_buffer;
    qint64 m_start = 0;
    qint64 m_length = 0;
};

} // namespace

int sampleY(int sample, int bits, bool stereo, int height)
{
    const int mid = height / 2;
    if (bits == 8)
        return stereo ? (mid + 896) - 7 * sample : (mid + 1920) - 15 * sample;
    return int(std::nearbyint(stereo ? mid - sample / 35.0 : mid - sample / 17.0)); // halves to even
}

bool readWaveTrace(QFile &file, const WavInfo &info, qint64 first, qint64 count, WaveTrace &trace)
{
    trace = WaveTrace{};
    trace.stereo = info.stereo();
    trace.height = trace.stereo ? kWaveHeightStereo : kWaveHeightMono;
    const int channels = trace.stereo ? 2 : 1;
    std::array<TracePen, 2> pens;
    for (int ch = 0; ch < channels; ++ch) {
        trace.columns[size_t(ch)].assign(kPixelColumns, WaveColumn{});
        pens[size_t(ch)].columns = &trace.columns[size_t(ch)];
    }
    // Never past the frames that are there.
    first = std::clamp<qint64>(first, 0, info.frames);
    count = std::clamp<qint64>(count, 0, info.frames - first);
    if (count == 0)
        return true;

    const auto plot = [&](const char *frame, int x, bool start) {
        for (int ch = 0; ch < channels; ++ch) {
            const int y = sampleY(drawSample(frame, info, ch == 1), info.bitsPerSample, trace.stereo, trace.height);
            start ? pens[size_t(ch)].moveTo(x, y) : pens[size_t(ch)].lineTo(x, y);
        }
    };
    const qint64 base = info.dataOffset + first * info.blockAlign;
    FrameWindow window(file, base, info.blockAlign, count);
    if (count <= kWaveWidth) {
        // Few frames: join them all, read a block at a time (a frame may be
        // as wide as the header says, so never all at once).
        for (qint64 i = 0; i < count; ++i) {
            const char *frame = window.frame(i);
            if (!frame)
                return false;
            plot(frame, int(i * kWaveWidth / count), i == 0);
        }
        trace.framesRead = count;
        return true;
    }
    // Many frames: one frame per unit of x. Frames close together are read
    // in blocks, far apart ones one by one, so a long file costs W small
    // reads whatever its size.
    for (int x = 0; x < kWaveWidth; ++x) {
        const char *frame = window.frame(qint64(x) * count / kWaveWidth);
        if (!frame)
            return false;
        plot(frame, x, x == 0);
        ++trace.framesRead;
    }
    return true;
}

} // namespace zelvane
