#pragma once

#include <array>
#include <cstdint>

namespace zelvane {

// Fixed point with four decimals: a signed 64-bit count of ten-thousandths.
// Every value stored is rounded to the nearest 0.0001, halves to even; the
// arithmetic between two stores runs in double precision.
using Fixed4 = std::int64_t;
inline constexpr double kFixedScale = 10000.0;
Fixed4 toFixed(double value);
inline double fromFixed(Fixed4 value) { return static_cast<double>(value) / kFixedScale; }

// The spectrum of one record, both channels. Rows and positions are 1-based
// as the accessors take them; column 1 is increspature, column 2 marea.
struct SpectrumData
{
    static constexpr int kPoints = 512;
    static constexpr int kBins = 256;
    static constexpr int kSampleRows = 513; // row 513 is never filled and stays 0

    std::array<std::array<Fixed4, 2>, kSampleRows> samples{};
    std::array<Fixed4, kPoints> re{};
    std::array<Fixed4, kPoints> im{};
    std::array<std::array<Fixed4, 2>, kBins> magnitudes{};
    Fixed4 meanDeviation = 0;

    Fixed4 &spectrumSamples(int row, int column) { return samples[row - 1][column - 1]; }
    Fixed4 spectrumSamples(int row, int column) const { return samples[row - 1][column - 1]; }
    Fixed4 &fftRe(int k) { return re[k - 1]; }
    Fixed4 &fftIm(int k) { return im[k - 1]; }
    Fixed4 fftRe(int k) const { return re[k - 1]; }
    Fixed4 fftIm(int k) const { return im[k - 1]; }
    Fixed4 &spectrumMagnitudes(int row, int column) { return magnitudes[row - 1][column - 1]; }
    Fixed4 spectrumMagnitudes(int row, int column) const { return magnitudes[row - 1][column - 1]; }
};

// The angle constant of the transform, kept at these eight decimals.
inline constexpr double kSpectrumPi = 3.14159265;

// Transforms fftRe in place (radix 2, 512 points) and leaves the normalised
// magnitudes 0..150 in column `column` of the magnitude table; sets
// meanDeviation (at least 1).
void transformSpectrum(SpectrumData &data, int column);
// Both columns: each is copied to fftRe, transformed and scaled by its
// meanDeviation.
void computeSpectrum(SpectrumData &data);

} // namespace zelvane
