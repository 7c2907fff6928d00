#pragma once

#include "core/Spectrum.h"

#include <QImage>

namespace zelvane {

// The plot surface of the frequency analyser, in twips.
inline constexpr int kPlotWidth = 29500;
inline constexpr int kPlotHeight = 4960;
inline constexpr int kPlotTwipsPerPixel = 15;
inline const QColor kPlotBackground(64, 0, 64);
inline const QColor kPlotInk(255, 255, 255); // highlight-text colour

// drawSpectrumPlot: baseline, the spectrum (unless `spectrum` is null, axis only),
// the second line and the scale marks with their labels.
QImage drawSpectrumPlot(const Spectrum *spectrum);

} // namespace zelvane
