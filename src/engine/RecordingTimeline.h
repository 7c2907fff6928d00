#pragma once

#include <QtGlobal>

#include <cstdint>

namespace zelvane {

// When each reading of a recording was taken. Reading k (counted from 0 over
// the whole recording) follows the first one by k / rate seconds; the first
// one was taken 512 / rate seconds before the stamp of the first data
// record, since a record is stamped when the reading after its last one
// arrives. A stamp more than 2 s away from that line means the session was
// paused: from that record on, the line starts again from its stamp.
//
// Stamps are whole seconds, given here as milliseconds of a plain clock.
class RecordingTimeline
{
public:
    static constexpr double kGapSeconds = 2.0;

    explicit RecordingTimeline(double readingsPerSecond) : m_rate(readingsPerSecond) {}

    double rate() const { return m_rate; }

    // Data records in file order (the first is record 2). True when a gap
    // starts at this record; *gapSeconds is then how far its stamp is from
    // where the line expected it (negative when the clock went back).
    bool addRecord(qint64 recordNumber, qint64 stampMs, double *gapSeconds = nullptr);

    // Of reading `position` (0..511) of the record last added.
    // Clock time in milliseconds, rounded half to even.
    qint64 clockMs(int position) const;
    // Seconds since the first reading of the recording.
    double elapsedSeconds(int position) const;
    // The same times the rate, a whole number when the rate is whole (stamps
    // are whole seconds): writers print it as an exact decimal.
    double elapsedReadings(int position) const;
    // Seconds since the first reading counted along the readings, as a
    // continuous signal shows it (gaps take no time).
    double signalSeconds(int position) const;
    // The first reading's clock time, in milliseconds.
    qint64 startMs() const;

private:
    qint64 readingsSinceSegment(int position) const;

    double m_rate;
    bool m_started = false;
    qint64 m_firstStampMs = 0;
    qint64 m_firstRecord = 0;
    qint64 m_segmentRecord = 0;  // the record the line last started from
    qint64 m_segmentStampMs = 0; // and its stamp
    qint64 m_record = 0;         // the record last added
};

} // namespace zelvane
