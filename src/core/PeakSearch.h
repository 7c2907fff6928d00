#pragma once

#include "core/RecordingFile.h"

#include <array>
#include <cstdint>

namespace zelvane {

// The peak rule: a height on the 6000-unit chart is beyond n squares (0..5)
// when it lies more than n squares of 600 units above or below the centre
// line at 3000. The live chart's lamps and trigger and the peak search of
// the "Picchi increspature" frame all use it.
bool isBeyondSquares(double height, int squares);
// A sample is beyond n squares when its height 23.4375 v (not rounded) is.
bool isPeakSample(std::uint8_t value, int squares);

// The value a reader takes for a sample byte: the byte itself, after the same
// replacements the writer makes (0->1, 9->8, 10->11, 26->27, 255->254).
inline std::uint8_t decodedSample(const RecordingRecord &record, int field, int position)
{
    return storedReading(record.sample(field, position));
}

// First position in from..512 of `record` whose increspature sample is beyond
// `squares`; 0 when there is none.
int firstPeakIn(const RecordingRecord &record, int from, int squares);

// "hh:mm:ss" of a record's stamp when it reads as a time, else an empty text.
QString stampTimeText(const RecordingRecord &record);

} // namespace zelvane
