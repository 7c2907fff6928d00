#pragma once

#include "acquisition/MainState.h"

namespace zelvane {

// The defaults procedure: tables, indices, time scale, rate, mark flag.
void applyDefaults(MainState &state);

// Writes the seconds per square and the two chart captions from the seconds
// per screen and the zoom factor. Run by every grid redraw and by the
// time-scale buttons.
void captionUpdate(MainState &state);

// Chart x advance per drawn point: round(12000 / (rate x seconds per screen)),
// 0 when either is 0 or the quotient is not a number.
std::int16_t xStepFor(double scaleWidth, double readingsPerSecond, double secondsPerScreen);

} // namespace zelvane
