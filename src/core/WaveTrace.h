#pragma once

#include "core/WavReader.h"

#include <QFile>

#include <array>
#include <vector>

namespace zelvane {

// The waveform of a viewer as it is drawn, in twips (15 to a pixel): the
// first channel on the upper picture with its highlighted twin, the second
// channel (stereo only) on the lower picture with its twin. The pictures themselves
// are drawn in render/WaveDrawing.h.
inline constexpr int kWaveTwipsPerPixel = 15;
inline constexpr int kWaveWidth = 9975;       // inner width W of a waveform picture
inline constexpr int kWaveHeightMono = 2415;  // inner height H, mono
inline constexpr int kWaveHeightStereo = 1185; // inner height H of each picture, stereo

// The trace of one channel, one entry per pixel column: the lowest and
// highest y (twips) that the drawn line passes through in that column.
struct WaveColumn
{
    int yMin = 0;
    int yMax = -1; // yMax < yMin: nothing drawn in this column
};

struct WaveTrace
{
    bool stereo = false;
    int height = kWaveHeightMono; // H
    std::array<std::vector<WaveColumn>, 2> columns; // per channel
    qint64 framesRead = 0;
};

// y of a sample for the picture height H, as the viewer scales each format.
int sampleY(int sample, int bits, bool stereo, int height);

// readWaveTrace: the frames from frame `first` (count of them) as they are drawn
// across the width W. With no more frames than units each frame is a point
// at x = i·W/count joined by lines; with more, the frame at x·count/W is
// read for each unit x, so a long file costs W reads whatever its size, and
// each pixel column keeps the envelope of the line through those points.
bool readWaveTrace(QFile &file, const WavInfo &info, qint64 first, qint64 count, WaveTrace &trace);

} // namespace zelvane
