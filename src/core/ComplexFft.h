#pragma once

#include <cmath>
#include <utility>

namespace zelvane {

// The one radix-2 transform of the program, in place on `points` values (a
// power of two), forward (e^-i) and unnormalised. re(i) and im(i) name point
// i (from 0) where it is stored; store(x) turns each computed value into the
// stored form, so the live spectrum can keep four decimals at every step as
// it always has while the analyzer keeps plain doubles. The twiddle factors
// come from `pi`, the constant each spectrum has always used.
template <class Re, class Im, class Store>
void radix2Fft(int points, double pi, Re re, Im im, Store store)
{
    for (int i = 1, j = 0; i < points; ++i) {
        int bit = points >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) {
            std::swap(re(i), re(j));
            std::swap(im(i), im(j));
        }
    }
    for (int half = 1; half < points; half <<= 1) {
        const double wr = std::cos(pi / half);
        const double wi = -std::sin(pi / half);
        double ur = 1;
        double ui = 0;
        for (int k = 0; k < half; ++k) {
            for (int a = k; a < points; a += 2 * half) {
                const int b = a + half;
                const double reB = static_cast<double>(re(b));
                const double imB = static_cast<double>(im(b));
                const double tr = ur * reB - ui * imB;
                const double ti = ur * imB + ui * reB;
                const double reA = static_cast<double>(re(a));
                const double imA = static_cast<double>(im(a));
                re(b) = store(reA - tr);
                im(b) = store(imA - ti);
                re(a) = store(reA + tr);
                im(a) = store(imA + ti);
            }
            const double t = ur;
            ur = t * wr - ui * wi;
            ui = t * wi + ui * wr;
        }
    }
}

// radix2Fft on interleaved real and imaginary parts (2 x points doubles).
// Returns false, leaving data alone, when `points` is not a power of two.
bool complexFftInPlace(double *data, int points);

} // namespace zelvane
