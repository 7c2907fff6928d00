#pragma once

#include "core/WavReader.h"

#include <QFile>

namespace zelvane {

// Measurements of one channel over a run of frames. Amplitudes are signed:
// 8-bit bytes less 128, 16-bit samples as they are.
struct ChannelStats
{
    qint64 frames = 0;
    double durationS = 0.0;
    double min = 0.0;
    double max = 0.0;
    double peakToPeak = 0.0;
    double mean = 0.0;
    double rms = 0.0;
};

// Frames `first` .. first + count - 1, cut to the frames the file holds; the
// file is read in blocks, so a long selection needs no more memory than a
// short one. False when the file cannot be read.
bool measureChannel(QFile &file, const WavInfo &info, qint64 first, qint64 count, bool right, ChannelStats &stats);

} // namespace zelvane
