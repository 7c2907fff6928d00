#include "core/SpectrumMath.h"

#include "core/Numbers.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

namespace zelvane {

Fixed4 toFixed(double value)
{
    return roundHalfEven(value * kFixedScale);
}

namespace {

// A record's spectrum stores some twenty thousand rounded values. Rounding
// them one by one through roundHalfEven would save and restore the rounding
// mode each time, which costs more than the transform; instead the mode is
// set to nearest-even once for the whole computation and each store is one
// nearbyint, the same rounding.
class NearestEven
{
public:
    NearestEven() : m_saved(std::fegetround()) { std::fesetround(FE_TONEAREST); }
    ~NearestEven() { std::fesetround(m_saved); }
    NearestEven(const NearestEven &) = delete;
    NearestEven &operator=(const NearestEven &) = delete;

private:
    int m_saved;
};

inline Fixed4 store(double counts)
{
    return std::isfinite(counts) ? static_cast<Fixed4>(std::nearbyint(counts)) : 0;
}

} // namespace

// The arithmetic below works on the counts themselves: a value times 10000.
// That is the same double arithmetic on the same numbers, and keeps sums of
// stored values exact before they are rounded.
void transformSpectrum(SpectrumData &d, int column)
{
    constexpr int n = SpectrumData::kPoints;
    constexpr int half = n / 2;
    const NearestEven rounding;

    std::fill(d.im.begin(), d.im.end(), 0);

    // The mean is not taken out of the data; it only measures the spread.
    Fixed4 sum = 0;
    for (int k = 1; k <= n; ++k)
        sum += d.fftRe(k);
    const Fixed4 mean = store(static_cast<double>(sum) / n);
    Fixed4 deviations = 0;
    for (int k = 1; k <= n; ++k)
        deviations += std::abs(mean - d.fftRe(k));
    d.meanDeviation = std::max(store(static_cast<double>(deviations) / n), toFixed(1));

    const int stages = static_cast<int>(std::log(double(n)) / std::log(2.0));

    int j = 1;
    for (int i = 1; i <= n - 1; ++i) {
        if (i < j) {
            std::swap(d.fftRe(i), d.fftRe(j));
            std::swap(d.fftIm(i), d.fftIm(j));
        }
        int k = half;
        while (k < j) {
            j -= k;
            k /= 2;
        }
        j += k;
    }

    for (int l = 1; l <= stages; ++l) {
        const int le = 1 << l;
        const int le2 = le / 2;
        double ur = 1;
        double ui = 0;
        const double sr = std::cos(kSpectrumPi / le2);
        const double si = -std::sin(kSpectrumPi / le2);
        for (int jj = 1; jj <= le2; ++jj) {
            for (int i = jj; i <= n; i += le) {
                const int ip = i + le2;
                const double reIp = static_cast<double>(d.fftRe(ip));
                const double imIp = static_cast<double>(d.fftIm(ip));
                const double tr = ur * reIp - ui * imIp;
                const double ti = ur * imIp + ui * reIp;
                const double reI = static_cast<double>(d.fftRe(i));
                const double imI = static_cast<double>(d.fftIm(i));
                d.fftRe(ip) = store(reI - tr);
                d.fftIm(ip) = store(imI - ti);
                d.fftRe(i) = store(reI + tr);
                d.fftIm(i) = store(imI + ti);
            }
            const double t = ur;
            ur = t * sr - ui * si;
            ui = t * si + ui * sr;
        }
    }

    // The constant term would dwarf every bar; half of the first bin stands in.
    d.fftRe(1) = store(static_cast<double>(d.fftRe(2)) / 2);
    d.fftIm(1) = store(static_cast<double>(d.fftIm(2)) / 2);

    Fixed4 top = toFixed(0.01);
    for (int k = 1; k <= SpectrumData::kBins; ++k) {
        const double re = static_cast<double>(d.fftRe(k));
        const double im = static_cast<double>(d.fftIm(k));
        d.spectrumMagnitudes(k, column) = store(std::sqrt(re * re + im * im));
        top = std::max(top, d.spectrumMagnitudes(k, column));
    }
    for (int k = 1; k <= SpectrumData::kBins; ++k) {
        Fixed4 &m = d.spectrumMagnitudes(k, column);
        m = store(150.0 * static_cast<double>(m) / static_cast<double>(top) * kFixedScale);
    }
}

void computeSpectrum(SpectrumData &d)
{
    const NearestEven rounding;
    for (int column = 1; column <= 2; ++column) {
        for (int k = 1; k <= SpectrumData::kPoints; ++k)
            d.fftRe(k) = d.spectrumSamples(k, column);
        transformSpectrum(d, column);
        const double deviation = static_cast<double>(d.meanDeviation) / kFixedScale;
        for (int k = 1; k <= SpectrumData::kBins; ++k) {
            Fixed4 &m = d.spectrumMagnitudes(k, column);
            m = store(static_cast<double>(m) * deviation);
        }
    }
}

} // namespace zelvane
