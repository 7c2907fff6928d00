/*
 * Gives each reading of a recording its clock time, elapsed time and signal time, worked out from
 * record numbers and their stamps. addRecord must be called for a record before any of its
 * readings are asked for. It keeps the current record and a segment anchor: the record and stamp
 * where the stamps last agreed with the rate.
 */
#include "export/RecordingTimeline.h"

#include "acquisition/RecordingFile.h"
#include "platform/Numbers.h"

#include <cmath>

namespace zelvane {

bool RecordingTimeline::addRecord(qint64 recordNumber, qint64 stampMs, double *gapSeconds)
{
    m_record = recordNumber;
    if (!m_started) {
        m_started = true;
        m_firstRecord = m_segmentRecord = recordNumber;
        m_firstStampMs = m_segmentStampMs = stampMs;
        return false;
    }
    const double expectedMs =
        double(m_segmentStampMs) + double(recordNumber - m_segmentRecord) * kSamplesPerRecord * 1000.0 / m_rate;
    const double offset = (double(stampMs) - expectedMs) / 1000.0;
    // A stamp within kGapSeconds of the time predicted from the anchor and the rate stays in the
    // segment; a stamp further off makes this record the anchor of a new segment.
    if (std::abs(offset) <= kGapSeconds)
        return false;
    m_segmentRecord = recordNumber;
    m_segmentStampMs = stampMs;
    if (gapSeconds)
        *gapSeconds = offset;
    return true;
}

qint64 RecordingTimeline::readingsSinceSegment(int position) const
{
    return (m_record - m_segmentRecord) * kSamplesPerRecord + position;
}

qint64 RecordingTimeline::clockMs(int position) const
{
    // At the anchor record, position kSamplesPerRecord maps to the stamp itself, and position 0
    // maps to one record's length before it.
    return m_segmentStampMs + roundHalfEven(double(readingsSinceSegment(position) - kSamplesPerRecord) * 1000.0 / m_rate);
}

double RecordingTimeline::elapsedSeconds(int position) const
{
    // Stamps are whole seconds, so the numerator is a whole number for a
    // whole rate and one division gives the exact decimal.
    const double stampSeconds = double((m_segmentStampMs - m_firstStampMs) / 1000);
    return (stampSeconds * m_rate + double(readingsSinceSegment(position))) / m_rate;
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
