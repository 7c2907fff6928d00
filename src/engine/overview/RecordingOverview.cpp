/*
 * Builds an in-memory summary of a recording and answers questions about it. load opens a
 * RecordingScan and readNew passes every data record to add, which stores the lowest and highest
 * decoded reading of each channel for each run of kBlock readings, and also for each record. add
 * also keeps the marked records, the pauses and the first reading and clock time of each stretch.
 * refresh reopens the scan and adds only the records written since. span merges blocks and whole
 * records, or raw readings loaded by loadDetail, and clockMs, readingAtClock and recordAt convert
 * between positions, clock times and record numbers through the stretches.
 */
#include "engine/overview/RecordingOverview.h"

#include "core/Numbers.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelvane {

namespace {

// Lowest and highest of 32 bytes. Reading two days of a recording means
// some 35 million of them, so 16 at a time where the processor can.
std::pair<std::uint8_t, std::uint8_t> blockSpan(const std::uint8_t *bytes)
{
    static_assert(RecordingOverview::kBlock == 32);
#if defined(__SSE2__)
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + 16));
    // Comparing the two halves byte by byte leaves 16 candidates in each register. The shifts by
    // 8, 4, 2 and 1 bytes then fold them until byte 0 holds the result.
    __m128i lo = _mm_min_epu8(a, b);
    __m128i hi = _mm_max_epu8(a, b);
    for (int shift : {8, 4, 2, 1}) {
        // Fold the upper half onto the lower one until one byte is left.
        const auto fold = [shift](__m128i v) {
            // _mm_srli_si128 needs its byte count as a compile-time constant, so each shift gets
            // its own case.
            switch (shift) {
            case 8: return _mm_srli_si128(v, 8);
            case 4: return _mm_srli_si128(v, 4);
            case 2: return _mm_srli_si128(v, 2);
            default: return _mm_srli_si128(v, 1);
            }
        };
        lo = _mm_min_epu8(lo, fold(lo));
        hi = _mm_max_epu8(hi, fold(hi));
    }
    // _mm_cvtsi128_si32 returns the low 32 bits, and the cast keeps byte 0, where the folds left
    // the extreme.
    return {std::uint8_t(_mm_cvtsi128_si32(lo)), std::uint8_t(_mm_cvtsi128_si32(hi))};
#else
    // Starting at the opposite extremes lets the first byte replace both values.
    std::uint8_t lo = 255, hi = 0;
    for (int i = 0; i < RecordingOverview::kBlock; ++i) {
        lo = std::min(lo, bytes[i]);
        hi = std::max(hi, bytes[i]);
    }
    return {lo, hi};
#endif
}

} // namespace

bool RecordingOverview::load(const QString &path, QString *error)
{
    // Everything is cleared first, so loading a second file never mixes two recordings.
    m_chunks.clear();
    m_records.clear();
    m_marked.clear();
    m_pauses.clear();
    m_stretches.clear();
    m_detail.clear();
    m_detailFirst = 0;
    if (!m_scan.open(path, error))
        return false;
    // The file size divided by the record size, less the header record, estimates the data
    // records. It is floored at 0 for files shorter than two records.
    m_records.reserve(std::size_t(std::max<qint64>(QFileInfo(path).size() / kRecordSize - 1, 0)));
    return readNew(error) >= 0;
}

qint64 RecordingOverview::refresh(QString *error)
{
    // The scan keeps its next record number, so the records already added are not read again.
    if (!m_scan.reopen(error))
        return -1;
    return readNew(error);
}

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
    // A stretch starts at the first data record and at every record that ends a pause. The
    // timeline has already taken this record, so clockMs(0) is the time of its first reading. For
    // example, record 2 starts at reading 0.
    if (m_stretches.empty() || m_scan.startsPause()) {
        m_stretches.push_back({(n - 2) * kSamplesPerRecord, timeline.clockMs(0)});
        if (m_scan.startsPause())
            m_pauses.push_back({n, m_scan.pauseSeconds()});
    }
    if (record.field(fieldStamp)[0] == '1')
        m_marked.push_back(n);
    const auto *incr = reinterpret_cast<const std::uint8_t *>(record.field(fieldIncrespature));
    const auto *marea = reinterpret_cast<const std::uint8_t *>(record.field(fieldMarea));
    // Starting at lo 255 and hi 0 lets the first block replace both values.
    Spans whole{255, 0, 255, 0};
    for (int b = 0; b < kBlocksPerRecord; ++b) {
        const int at = b * kBlock;
        const auto [ilo, ihi] = blockSpan(incr + at);
        const auto [mlo, mhi] = blockSpan(marea + at);
        // The reader's replacements keep the order of values, so the lowest
        // and highest bytes decode to the lowest and highest readings.
        const std::size_t index = std::size_t(n - 2) * kBlocksPerRecord + std::size_t(b);
        // Records arrive in order from record 2, so block indexes run on from 0. A new chunk is
        // allocated exactly when an index reaches a multiple of kChunk.
        if (index % kChunk == 0)
            m_chunks.push_back(std::make_unique<std::array<Spans, kChunk>>());
        Spans &block = (*m_chunks.back())[index % kChunk];
        // Decoded values are stored, so blocks, records and detail readings all compare on the
        // same scale.
        block = {storedReading(ilo), storedReading(ihi), storedReading(mlo), storedReading(mhi)};
        whole = {std::min(whole[0], block[0]), std::max(whole[1], block[1]), std::min(whole[2], block[2]),
                 std::max(whole[3], block[3])};
    }
    // The index in m_records is n - 2, which is what span uses for whole records.
    m_records.push_back(whole);
}

void RecordingOverview::merge(Span &s, const Spans &spans, int channel)
{
    // Spans are laid out as channel 0 lo, hi, then channel 1 lo, hi, which matches the Channel
    // values 0 and 1.
    s.lo = std::min(s.lo, spans[std::size_t(2 * channel)]);
    s.hi = std::max(s.hi, spans[std::size_t(2 * channel + 1)]);
}

RecordingOverview::Span RecordingOverview::span(Channel channel, qint64 first, qint64 last) const
{
    Span s;
    first = std::clamp<qint64>(first, 0, readings() - 1);
    // Forcing last to be at least first + 1 keeps the range from being empty.
    last = std::clamp<qint64>(last, first + 1, readings());
    // Raw readings are used only when fewer than kBlock readings are asked for and all of their
    // records are held in detail.
    if (hasDetail(first, last) && last - first < kBlock) {
        for (qint64 k = first; k < last; ++k) {
            const auto &rec = m_detail[std::size_t(k / kSamplesPerRecord + 2 - m_detailFirst)];
            // Each detail row holds all the readings of channel 0 first, then those of channel 1.
            const std::uint8_t v = rec[std::size_t(channel * kSamplesPerRecord + k % kSamplesPerRecord)];
            s.lo = std::min(s.lo, v);
            s.hi = std::max(s.hi, v);
        }
        return s;
    }
    // b0 is rounded down and b1 up, so partly covered blocks are included. For example, first 40
    // and last 100 give blocks 1 to 3, which cover readings 32 to 127.
    const qint64 b0 = first / kBlock;
    const qint64 b1 = (last + kBlock - 1) / kBlock;
    // Whole records in the middle, runs of 32 at the ends.
    const qint64 r0 = (b0 + kBlocksPerRecord - 1) / kBlocksPerRecord;
    const qint64 r1 = b1 / kBlocksPerRecord;
    // With no whole record inside the range, only blocks are merged.
    if (r1 <= r0) {
        for (qint64 b = b0; b < b1; ++b)
            merge(s, block(b), channel);
        return s;
    }
    for (qint64 b = b0; b < r0 * kBlocksPerRecord; ++b)
        merge(s, block(b), channel);
    for (qint64 r = r0; r < r1; ++r)
        merge(s, m_records[std::size_t(r)], channel);
    for (qint64 b = r1 * kBlocksPerRecord; b < b1; ++b)
        merge(s, block(b), channel);
    return s;
}

bool RecordingOverview::hasDetail(qint64 first, qint64 last) const
{
    // Record numbers start at 2, so an m_detailFirst of 0 means no detail is held.
    if (m_detailFirst == 0 || first >= last)
        return false;
    const qint64 r0 = first / kSamplesPerRecord + 2;
    // last is exclusive, so the record of the last reading is found from last - 1. For example,
    // first 0 and last 1 both give record 2.
    const qint64 r1 = (last - 1) / kSamplesPerRecord + 2;
    return r0 >= m_detailFirst && r1 < m_detailFirst + qint64(m_detail.size());
}

bool RecordingOverview::loadDetail(qint64 firstRecord, qint64 lastRecord, QString *error)
{
    // The request is clamped to the data records. After that it is refused if it is empty or
    // longer than kDetailRecords.
    firstRecord = std::max<qint64>(firstRecord, 2);
    lastRecord = std::min(lastRecord, this->lastRecord());
    if (lastRecord < firstRecord || lastRecord - firstRecord + 1 > kDetailRecords)
        return false;
    // When the request is already held, nothing is read again.
    if (m_detailFirst != 0 && firstRecord >= m_detailFirst
        && lastRecord < m_detailFirst + qint64(m_detail.size()))
        return true;
    // A separate reader leaves the position of the scan untouched.
    RecordingFileReader reader;
    if (!reader.open(path(), error))
        return false;
    // The rows are built in a local vector and swapped in only after every record has been read,
    // so a failure keeps the earlier detail.
    std::vector<std::array<std::uint8_t, 2 * kSamplesPerRecord>> detail(std::size_t(lastRecord - firstRecord + 1));
    RecordingRecord record;
    for (qint64 n = firstRecord; n <= lastRecord; ++n) {
        if (!reader.read(n, record)) {
            if (error)
                *error = RecordingScan::unreadableText(n, path());
            return false;
        }
        auto &out = detail[std::size_t(n - firstRecord)];
        // Sample positions are 1-based, so position p goes to index p - 1.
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
    // upper_bound finds the first stretch that starts after the reading, and stepping back gives
    // the stretch that contains it.
    auto it = std::upper_bound(m_stretches.begin(), m_stretches.end(), reading,
                               [](double r, const Stretch &s) { return r < double(s.firstReading); });
    if (it != m_stretches.begin())
        --it;
    // For example, at rate 100, a reading 150 past the start of its stretch is 1500 ms after the
    // clock time of that stretch.
    return it->clockMs + roundHalfEven((reading - double(it->firstReading)) * 1000.0 / rate());
}

double RecordingOverview::readingAtClock(qint64 ms) const
{
    for (std::size_t i = 0; i < m_stretches.size(); ++i) {
        const Stretch &s = m_stretches[i];
        const qint64 end = i + 1 < m_stretches.size() ? m_stretches[i + 1].firstReading : readings();
        // A time before this stretch, whether before the recording or inside the pause that
        // precedes the stretch, maps to the stretch's first reading.
        if (ms < s.clockMs)
            return double(s.firstReading);
        // For example, with a stretch at reading 0 and clock 1000, rate 100 and ms 1500, the
        // reading is 50.
        const double reading = double(s.firstReading) + double(ms - s.clockMs) * rate() / 1000.0;
        if (reading < double(end))
            return reading;
    }
    return double(readings());
}

qint64 RecordingOverview::recordAt(double reading) const
{
    // For example, reading 0 gives record 2. The upper bound is at least 2, so an empty recording
    // also gives 2.
    const qint64 r = qint64(std::floor(reading / kSamplesPerRecord)) + 2;
    return std::clamp<qint64>(r, 2, std::max<qint64>(lastRecord(), 2));
}

} // namespace zelvane
