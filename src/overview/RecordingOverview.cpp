/*
 * Builds a zoomable summary of a recording file that can be read while it grows. load() opens the
 * file through m_scan and reads every record; refresh() reopens it and reads only what was
 * appended since. Each record adds, per block of kBlock samples, the lowest and highest decoded
 * reading of both channels, and notes stamped records, pauses and stretches, where a stretch pairs
 * its first reading index with its clock time. span() answers from those block summaries, or from
 * the per-sample window loadDetail() keeps. clockMs() and readingAtClock() convert between reading
 * positions and clock time through the stretches.
 */
#include "overview/RecordingOverview.h"

#include "platform/Numbers.h"

#include <algorithm>
#include <cmath>

namespace zelvane {

bool RecordingOverview::load(const QString &path, QString *error)
{
    // Every list is emptied so that loading a second file never mixes in the first one's blocks;
    // an m_detailFirst of 0 means no detail window, since records are numbered from 2.
    m_blocks.clear();
    m_marked.clear();
    m_pauses.clear();
    m_stretches.clear();
    m_detail.clear();
    m_detailFirst = 0;
    if (!m_scan.open(path, error))
        return false;
    // A file with no records still loads; only a scan failure makes this false.
    return readNew(error) >= 0;
}

qint64 RecordingOverview::refresh(QString *error)
{
    if (!m_scan.reopen(error))
        return -1;
    return readNew(error);
}

// Records added before a failure stay in the overview, but the count of them is lost because the
// failure returns -1.
qint64 RecordingOverview::readNew(QString *error)
{
    RecordingRecord record;
    qint64 added = 0;
    for (;;) {
        switch (m_scan.next(record, error)) {
        case RecordingScan::Step::Failed:
            return -1;
        case RecordingScan::Step::End:
            return added;
        case RecordingScan::Step::Record:
            add(record);
            ++added;
            break;
        }
    }
}

void RecordingOverview::add(const RecordingRecord &record)
{
    const qint64 n = m_scan.recordNumber();
    const RecordingTimeline &timeline = m_scan.timeline();
    // A stretch opens at the first record and wherever the scan reports a pause. Record 2 holds
    // reading 0, so record 5 starts at reading 3 * kSamplesPerRecord.
    if (m_stretches.empty() || m_scan.startsPause()) {
        m_stretches.push_back({(n - 2) * kSamplesPerRecord, timeline.clockMs(0)});
        if (m_scan.startsPause())
            m_pauses.push_back({n, m_scan.pauseSeconds()});
    }
    // A '1' as the first byte of the stamp field marks the whole record.
    if (record.field(fieldStamp)[0] == '1')
        m_marked.push_back(n);
    const auto *incr = reinterpret_cast<const std::uint8_t *>(record.field(fieldIncrespature));
    const auto *marea = reinterpret_cast<const std::uint8_t *>(record.field(fieldMarea));
    for (int b = 0; b < kBlocksPerRecord; ++b) {
        // The starting values 255 and 0 are the extremes of a byte, so the first sample of the
        // block always replaces them.
        std::uint8_t ilo = 255, ihi = 0, mlo = 255, mhi = 0;
        for (int i = b * kBlock; i < (b + 1) * kBlock; ++i) {
            ilo = std::min(ilo, incr[i]);
            ihi = std::max(ihi, incr[i]);
            mlo = std::min(mlo, marea[i]);
            mhi = std::max(mhi, marea[i]);
        }
        // The reader's replacements keep the order of values, so the lowest
        // and highest bytes decode to the lowest and highest readings.
        m_blocks.push_back({storedReading(ilo), storedReading(ihi), storedReading(mlo), storedReading(mhi)});
    }
}

RecordingOverview::Span RecordingOverview::span(Channel channel, qint64 first, qint64 last) const
{
    Span s;
    // Clamping keeps the range at least one reading long, with first below last.
    first = std::clamp<qint64>(first, 0, readings() - 1);
    last = std::clamp<qint64>(last, first + 1, readings());
    // Each block stores four values, lo and hi for each channel in turn, so channel 0 uses entries
    // 0 and 1 and channel 1 uses entries 2 and 3.
    const int lo = 2 * channel;
    // Exact samples are used only when the range is narrower than one block and the whole range
    // lies inside the loaded window; wider ranges use the block summaries.
    if (hasDetail(first, last) && last - first < kBlock) {
        for (qint64 k = first; k < last; ++k) {
            // The row is the reading's record number less the window's first record. Within the
            // row, the channel's samples follow one another, kSamplesPerRecord bytes per channel.
            const auto &rec = m_detail[std::size_t(k / kSamplesPerRecord + 2 - m_detailFirst)];
            const std::uint8_t v = rec[std::size_t(channel * kSamplesPerRecord + k % kSamplesPerRecord)];
            s.lo = std::min(s.lo, v);
            s.hi = std::max(s.hi, v);
        }
        return s;
    }
    // Partly covered blocks count whole, so the span may reach slightly past the range: from first
    // = kBlock + 1 to last = 2 * kBlock + 1, blocks 1 and 2 are read.
    const qint64 b1 = (last + kBlock - 1) / kBlock;
    for (qint64 b = first / kBlock; b < b1; ++b) {
        const auto &block = m_blocks[std::size_t(b)];
        s.lo = std::min(s.lo, block[std::size_t(lo)]);
        s.hi = std::max(s.hi, block[std::size_t(lo + 1)]);
    }
    return s;
}

bool RecordingOverview::hasDetail(qint64 first, qint64 last) const
{
    if (m_detailFirst == 0 || first >= last)
        return false;
    // The first and the last reading of the range are turned into record numbers, and both must
    // fall inside the loaded window.
    const qint64 r0 = first / kSamplesPerRecord + 2;
    const qint64 r1 = (last - 1) / kSamplesPerRecord + 2;
    return r0 >= m_detailFirst && r1 < m_detailFirst + qint64(m_detail.size());
}

bool RecordingOverview::loadDetail(qint64 firstRecord, qint64 lastRecord, QString *error)
{
    // Records start at 2. A request larger than kDetailRecords, or an empty one, is refused and
    // the present window is kept.
    firstRecord = std::max<qint64>(firstRecord, 2);
    lastRecord = std::min(lastRecord, this->lastRecord());
    if (lastRecord < firstRecord || lastRecord - firstRecord + 1 > kDetailRecords)
        return false;
    // A window that already covers the request is reused without touching the disk.
    if (m_detailFirst != 0 && firstRecord >= m_detailFirst
        && lastRecord < m_detailFirst + qint64(m_detail.size()))
        return true;
    RecordingFileReader reader;
    if (!reader.open(path(), error))
        return false;
    // The new window is built apart and swapped in only after every record has been read, so a
    // failed read leaves the previous window in place.
    std::vector<std::array<std::uint8_t, 2 * kSamplesPerRecord>> detail(std::size_t(lastRecord - firstRecord + 1));
    RecordingRecord record;
    for (qint64 n = firstRecord; n <= lastRecord; ++n) {
        if (!reader.read(n, record)) {
            if (error)
                *error = QStringLiteral("Impossibile leggere il record %1 del file %2.").arg(n).arg(path());
            return false;
        }
        auto &out = detail[std::size_t(n - firstRecord)];
        // Samples are numbered from 1. The first half of each row holds fieldIncrespature and the
        // second half fieldMarea, matching channels 0 and 1 in span().
        for (int p = 1; p <= kSamplesPerRecord; ++p) {
            out[std::size_t(p - 1)] = storedReading(record.sample(fieldIncrespature, p));
            out[std::size_t(kSamplesPerRecord + p - 1)] = storedReading(record.sample(fieldMarea, p));
        }
    }
    m_detail = std::move(detail);
    m_detailFirst = firstRecord;
    return true;
}

qint64 RecordingOverview::clockMs(double reading) const
{
    if (m_stretches.empty())
        return 0;
    // upper_bound finds the first stretch that starts after the reading; stepping back one gives
    // the stretch that holds it. A reading before the first stretch stays on the first stretch.
    auto it = std::upper_bound(m_stretches.begin(), m_stretches.end(), reading,
                               [](double r, const Stretch &s) { return r < double(s.firstReading); });
    if (it != m_stretches.begin())
        --it;
    // With a rate of 100 readings per second, a reading 250 past its stretch's start lies 2500 ms
    // after the stretch's clock time.
    return it->clockMs + roundHalfEven((reading - double(it->firstReading)) * 1000.0 / rate());
}

double RecordingOverview::readingAtClock(qint64 ms) const
{
    for (std::size_t i = 0; i < m_stretches.size(); ++i) {
        const Stretch &s = m_stretches[i];
        const qint64 end = i + 1 < m_stretches.size() ? m_stretches[i + 1].firstReading : readings();
        // A time before this stretch's start falls in the pause that precedes it, so the answer is
        // the stretch's first reading.
        if (ms < s.clockMs)
            return double(s.firstReading);
        const double reading = double(s.firstReading) + double(ms - s.clockMs) * rate() / 1000.0;
        // A reading at or past the next stretch's start means the time lies later, so the loop
        // moves on. A time past all stretches gives readings().
        if (reading < double(end))
            return reading;
    }
    return double(readings());
}

qint64 RecordingOverview::recordAt(double reading) const
{
    // floor keeps negative readings below record 2 before the clamp. The upper bound of at least 2
    // keeps the clamp valid for a file with no records.
    const qint64 r = qint64(std::floor(reading / kSamplesPerRecord)) + 2;
    return std::clamp<qint64>(r, 2, std::max<qint64>(lastRecord(), 2));
}

} // namespace zelvane
