#pragma once

#include "core/WaveTrace.h"

#include <QColor>
#include <QImage>

namespace zelvane {

// The classic system colours the viewer draws with.
namespace waveColours {
inline const QColor window(255, 255, 255);
inline const QColor highlight(0, 0, 128);
inline const QColor captionText(255, 255, 255);
inline const QColor desktop(0, 128, 128);
inline const QColor buttonFace(192, 192, 192);
} // namespace waveColours

// Draws a picture of one channel: background, guides, "Left"/"Right" for
// stereo, then the trace in `ink`.
QImage drawWavePicture(const WaveTrace &trace, int channel, const QColor &background, const QColor &ink);
// The four pictures' colours: left plain and highlighted, right plain and highlighted.
enum class WavePicture { Plain, Highlight, RightPlain, RightHighlight };
QImage drawWavePicture(const WaveTrace &trace, WavePicture which);

} // namespace zelvane
