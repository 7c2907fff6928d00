/*
 * Runs radix2Fft on interleaved real/imaginary doubles, storing values unchanged, only when the
 * point count is a positive power of two.
 */
#include "core/ComplexFft.h"

#include <numbers>

namespace zelvane {

bool complexFftInPlace(double *data, int points)
{
    if (points < 1 || (points & (points - 1)) != 0)
        return false;
    radix2Fft(
        points, std::numbers::pi, [data](int i) -> double & { return data[2 * i]; },
        [data](int i) -> double & { return data[2 * i + 1]; }, [](double x) { return x; });
    return true;
}

} // namespace zelvane
