#pragma once

#include "engine/MainState.h"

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

// The buttons of the frames " Frequenza" and "Velocità ". The indices step
// through the tables and are not kept in step with what is typed into the
// boxes: the next press steps from the index.
void freqMinus(MainState &state);   // "-": fewer seconds per screen
void freqPlus(MainState &state);    // "+": more seconds per screen
void zoomOut(MainState &state);     // "out"
void zoomIn(MainState &state);      // "in"
void speedSlower(MainState &state); // "-": a longer delay, up to 8
void speedFaster(MainState &state); // "+": a shorter delay, down to 0

} // namespace zelvane
