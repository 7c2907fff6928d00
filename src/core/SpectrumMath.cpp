#include "core/SpectrumMath.h"

#include "core/ComplexFft.h"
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

    radix2Fft(
        n, kSpectrumPi, [&d](int i) -> Fixed4 & { return d.fftRe(i + 1); },
        [&d](int i) -> Fixed4 & { return d.fftIm(i + 1); }, store);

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
