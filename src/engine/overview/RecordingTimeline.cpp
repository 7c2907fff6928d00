#include "engine/overview/RecordingTimeline.h"

#include "core/RecordingFile.h"
#include "core/Numbers.h"

#include <cmath>

namespace zelvane {

bool RecordingTimeline::addRecord(qint64 recordNumber, qint64 stampMs, double *gapSeconds)
{
    const qint64 previousRecord = m_record;
    m_record = recordNumber;
    if (!m_started) {
        m_started = true;
        m_firstRecord = m_segmentRecord = recordNumber;
        m_firstStampMs = m_segmentStampMs = m_previousStampMs = stampMs;
        return false;
    }
    const double recordMs = kSamplesPerRecord * 1000.0 / m_rate;
    const double lateMs = double(stampMs - m_previousStampMs) - double(recordNumber - previousRecord) * recordMs;
    m_previousStampMs = stampMs;
    if (lateMs <= kGapSeconds * 1000.0)
        return false;
    // Where the line ran ahead of the stamps it goes on from where it is, so
    // the pause shows but the clock does not go back.
    const double expectedMs = double(m_segmentStampMs) + double(recordNumber - m_segmentRecord) * recordMs;
    if (double(stampMs) > expectedMs) {
        m_segmentRecord = recordNumber;
        m_segmentStampMs = stampMs;
    }
    if (gapSeconds)
        *gapSeconds = lateMs / 1000.0;
    return true;
}

qint64 RecordingTimeline::readingsSinceSegment(int position) const
{
    return (m_record - m_segmentRecord) * kSamplesPerRecord + position;
}

namespace {
// a / b rounded half to even, in whole numbers (b > 0).
qint64 divideHalfEven(qint64 a, qint64 b)
{
    qint64 q = a / b;
    qint64 r = a % b;
    if (r < 0) {
        r += b;
        --q;
    }
    if (2 * r > b || (2 * r == b && (q & 1) != 0))
        ++q;
    return q;
}
} // namespace

qint64 RecordingTimeline::clockMs(int position) const
{
    const qint64 readings = readingsSinceSegment(position) - kSamplesPerRecord;
    // Some 17 million calls for a two-day recording: whole-number arithmetic
    // for a whole rate, the same rounding either way.
    if (m_rate == std::floor(m_rate) && m_rate <= 1e6)
        return m_segmentStampMs + divideHalfEven(readings * 1000, qint64(m_rate));
    return m_segmentStampMs + roundHalfEven(double(readings) * 1000.0 / m_rate);
}

double RecordingTimeline::elapsedReadings(int position) const
{
    const double stampSeconds = double((m_segmentStampMs - m_firstStampMs) / 1000);
    return stampSeconds * m_rate + double(readingsSinceSegment(position));
}

double RecordingTimeline::elapsedSeconds(int position) const
{
    // One division of a whole number gives the exact decimal.
    return elapsedReadings(position) / m_rate;
}

double RecordingTimeline::signalSeconds(int position) const
{
    return double((m_record - m_firstRecord) * kSamplesPerRecord + position) / m_rate;
}

qint64 RecordingTimeline::startMs() const
{
    return m_firstStampMs - roundHalfEven(kSamplesPerRecord * 1000.0 / m_rate);
}

} // namespace zelvane
