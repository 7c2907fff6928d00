#pragma once

namespace zelvane {

// In-place complex FFT of `points` values stored as interleaved real and
// imaginary parts (2 x points doubles), forward (e^-i), unnormalised.
// `points` must be a power of two; returns false, leaving data alone, if not.
bool complexFftInPlace(double *data, int points);

} // namespace zelvane
