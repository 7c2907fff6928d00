#pragma once

#include "engine/overview/RecordingScan.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace zelvane {

// The whole of a recording, small enough to draw at once: for every run of
// 32 readings the lowest and highest reading of each channel, the records
// whose mark flag is set, the pauses and the clock time of each stretch
// between them. Two days take some 2 MB. Closer in than 32 readings to a
// pixel column, the readings themselves are read from the file for the
// records in view (detail()).
//
// Positions are counted in readings from the first one of the recording,
// along the signal: a pause takes no room, it is where one stretch ends and
// the next begins. Record r (from 2) holds readings (r - 2) x 512 on.
class RecordingOverview
{
public:
    static constexpr int kBlock = 32;
    static constexpr int kBlocksPerRecord = kSamplesPerRecord / kBlock;
    enum Channel { Increspatura = 0, Marea = 1 };

    struct Pause
    {
        qint64 record = 0;    // the first record after it
        double seconds = 0.0; // how far that record's stamp was from where it was expected
    };
    // Lowest and highest reading of one channel.
    struct Span
    {
        std::uint8_t lo = 255;
        std::uint8_t hi = 0;
        bool empty() const { return lo > hi; }
    };

    // Reads the whole recording; false with a one-line reason.
    bool load(const QString &path, QString *error);
    // Reads the records added to the file since; -1 with a reason on failure.
    qint64 refresh(QString *error);

    const QString &path() const { return m_scan.path(); }
    const QString &warning() const { return m_scan.warning(); }
    double rate() const { return m_scan.rate(); }
    qint64 dataRecords() const { return qint64(m_records.size()); }
    qint64 readings() const { return dataRecords() * kSamplesPerRecord; }
    qint64 lastRecord() const { return dataRecords() + 1; }

    const std::vector<qint64> &markedRecords() const { return m_marked; }
    const std::vector<Pause> &pauses() const { return m_pauses; }

    // Readings [first, last) of `channel`, first < last, both within the
    // recording. Whole runs of 32 are taken from memory, so the span may
    // include a few readings either side: it never misses one.
    Span span(Channel channel, qint64 first, qint64 last) const;
    // Readings of the records [firstRecord, lastRecord] for span() to use
    // reading by reading; at most kDetailRecords of them are kept.
    static constexpr qint64 kDetailRecords = 4096;
    bool loadDetail(qint64 firstRecord, qint64 lastRecord, QString *error);
    bool hasDetail(qint64 first, qint64 last) const;

    // Clock time, in milliseconds of the plain clock of the stamps, of the
    // moment reading `reading` was taken; a whole reading within the
    // recording or just past the end of a stretch.
    qint64 clockMs(double reading) const;
    // The stretches between pauses: first reading and its clock time.
    struct Stretch
    {
        qint64 firstReading = 0;
        qint64 clockMs = 0;
    };
    const std::vector<Stretch> &stretches() const { return m_stretches; }
    // The reading taken at clock time `ms`; a moment within a pause gives the
    // first reading after it, one before the recording its first reading,
    // one after it the reading count.
    double readingAtClock(qint64 ms) const;
    // The record holding `reading`, within 2 .. lastRecord().
    qint64 recordAt(double reading) const;

private:
    qint64 readNew(QString *error);
    void add(const RecordingRecord &record);

    RecordingScan m_scan;
    using Spans = std::array<std::uint8_t, 4>; // increspatura lo, hi, marea lo, hi, decoded
    static void merge(Span &s, const Spans &spans, int channel);
    // Per run of 32 readings, in chunks that never move, so a growing
    // recording never copies what it already holds.
    static constexpr std::size_t kChunk = 1 << 14;
    std::vector<std::unique_ptr<std::array<Spans, kChunk>>> m_chunks;
    const Spans &block(qint64 b) const { return (*m_chunks[std::size_t(b) / kChunk])[std::size_t(b) % kChunk]; }
    std::vector<Spans> m_records; // per record, so a wide column takes few steps
    std::vector<qint64> m_marked;
    std::vector<Pause> m_pauses;
    std::vector<Stretch> m_stretches;
    // Readings of the records in view when zoomed closer than a block.
    qint64 m_detailFirst = 0; // first record held, 0 when none
    std::vector<std::array<std::uint8_t, 2 * kSamplesPerRecord>> m_detail;
};

} // namespace zelvane
