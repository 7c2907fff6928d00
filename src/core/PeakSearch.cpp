#include "core/PeakSearch.h"

#include <QTime>

namespace zelvane {

namespace {
constexpr double kUnitsPerValue = 6000.0 / 256.0; // 23.4375, exact in binary
} // namespace

bool isBeyondSquares(double height, int squares)
{
    if (squares < 0 || squares > 5)
        return false;
    const double threshold = 3000.0 + 600.0 * squares;
    return height > threshold || height < 6000.0 - threshold;
}

bool isPeakSample(std::uint8_t value, int squares)
{
    return isBeyondSquares(kUnitsPerValue * value, squares);
}

int firstPeakIn(const RecordingRecord &record, int from, int squares)
{
    // One table per call instead of a multiplication per sample: a search
    // over two days of recording looks at seventeen million samples.
    std::array<bool, 256> peak{};
    for (int v = 0; v < 256; ++v)
        peak[static_cast<std::size_t>(v)] = isPeakSample(storedReading(v), squares);
    for (int pos = std::max(from, 1); pos <= kSamplesPerRecord; ++pos) {
        if (peak[record.sample(fieldIncrespature, pos)])
            return pos;
    }
    return 0;
}

QString stampTimeText(const RecordingRecord &record)
{
    const QString text = decodeStamp(record).time.trimmed();
    for (const QString &format : {QStringLiteral("H:m:s"), QStringLiteral("H:m")}) {
        const QTime t = QTime::fromString(text, format);
        if (t.isValid())
            return t.toString(QStringLiteral("HH:mm:ss"));
    }
    return {};
}

} // namespace zelvane
