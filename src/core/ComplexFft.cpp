#include "core/ComplexFft.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace zelvane {

bool complexFftInPlace(double *data, int points)
{
    if (points < 1 || (points & (points - 1)) != 0)
        return false;

    for (int i = 1, j = 0; i < points; ++i) {
        int bit = points >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) {
            std::swap(data[2 * i], data[2 * j]);
            std::swap(data[2 * i + 1], data[2 * j + 1]);
        }
    }

    for (int length = 2; length <= points; length <<= 1) {
        const double angle = -2.0 * std::numbers::pi / length;
        const double wr = std::cos(angle);
        const double wi = std::sin(angle);
        for (int start = 0; start < points; start += length) {
            double ur = 1;
            double ui = 0;
            for (int k = 0; k < length / 2; ++k) {
                const int a = 2 * (start + k);
                const int b = 2 * (start + k + length / 2);
                const double tr = ur * data[b] - ui * data[b + 1];
                const double ti = ur * data[b + 1] + ui * data[b];
                data[b] = data[a] - tr;
                data[b + 1] = data[a + 1] - ti;
                data[a] += tr;
                data[a + 1] += ti;
                const double t = ur;
                ur = t * wr - ui * wi;
                ui = t * wi + ui * wr;
            }
        }
    }
    return true;
}

} // namespace zelvane
