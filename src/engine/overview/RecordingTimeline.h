#pragma once

#include <QtGlobal>

#include <cstdint>

namespace zelvane {

// When each reading of a recording was taken. Reading k (counted from 0 over
// the whole recording) follows the first one by k / rate seconds; the first
// one was taken 512 / rate seconds before the stamp of the first data
// record, since a record is stamped when the reading after its last one
// arrives. A record stamped more than 2 s later than the record before it
// plus the time of its readings ends a pause: from that record on, the line
// starts again from its stamp. Records stamped closer together than their
// readings take (an older version made up the readings it missed during a
// pause, a device sent faster than its rate, the clock was set back) are no
// pause, and the line never starts again behind where it is: the clock it
// gives never runs backwards.
//
// Stamps are whole seconds, given here as milliseconds of a plain clock.
class RecordingTimeline
{
public:
    static constexpr double kGapSeconds = 2.0;

    explicit RecordingTimeline(double readingsPerSecond) : m_rate(readingsPerSecond) {}

    double rate() const { return m_rate; }

    // Data records in file order (the first is record 2). True when a pause
    // ends at this record; *gapSeconds is then how much later its stamp came
    // than the record before it and its readings account for.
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
    qint64 m_previousStampMs = 0;
};

} // namespace zelvane
