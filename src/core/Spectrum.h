#pragma once

#include <QLocale>
#include <QString>

#include <optional>
#include <vector>

namespace zelvane {

// The real-input FFT of the analyser, on one-based arrays as the classic
// routine was written: data[1..2n] holds 2n real samples (data[0] unused).
// Double data and double recurrences; each butterfly uses its two rotation
// factors rounded to single precision, so results match the old program's.
// After the forward transform data[1] is the zero-frequency term, data[2] the
// term at half the rate and data[2k+1], data[2k+2] Re and Im of bin k.
// No scaling.
void complexFft(std::vector<double> &data, int nn, int isign);   // complex FFT of nn points
void realFft(std::vector<double> &data, int n, int isign);   // n = half the real count

// The spectrum of one analysis.
struct Spectrum
{
    int sampleRate = 0;
    int n = 0;                      // bins: half the analysed frames
    std::vector<double> re, im, magnitude; // index 1..n, as the window keeps them
    double largest = 0.0;
    QString caption;
    int frames() const { return 2 * n; }
};

// spectrumOf: magnitudes of the transformed data; entry 1 combines the
// zero-frequency term with the half-rate one.
Spectrum spectrumOf(const std::vector<double> &data, int n, int sampleRate);
// FFTWave without the window: transforms `samples` (N values, 0-based) and
// derives the spectrum. N must be a power of two from 32 to 32768.
Spectrum analyse(const std::vector<double> &samples, int sampleRate, const QString &durationText);

// The analysis length for a selection of `frames` frames: 32 up to 32,
// else the largest power of two 2^k (5 <= k <= 15) below it; none for none.
std::optional<int> analysisLength(std::optional<long long> frames);

// The command line's analysis length: the largest power of two not above
// `frames`, from 32 to 32768.
int analysisLengthAtMost(long long frames);

// The bin (1 .. N/2 - 1) of the largest magnitude in the spectrum of
// `samples` (N values, a power of two from 32 to 32768); none when no bin
// stands above the rounding noise, as for silence or a constant.
std::optional<int> peakBin(const std::vector<double> &samples);

// The musical frequency axis, in twips: 440 Hz at 15900, an octave 1800 wide.
inline constexpr double kF0 = 0.964615822;
double axisScale(); // k_x = 15900 / ln(440 / f0)
double axisX(double frequency);

// The mouse read-out at x on the spectrum plot.
struct NoteReadout
{
    QString frequency; // the frequency to 3 decimals, single precision
    QString note;      // the nearest note's name
    int octave = 0;    // shown as "Octave: " and the number
    bool onNote = false; // blue when exactly on a note
};
NoteReadout noteReadout(double x, const QLocale &locale = QLocale());

// The scale marks under the spectrum.
struct RulerMark
{
    int x = 0;
    int length = 0;  // 60, 120 or 160 below y0 + 200
    bool circle = false;
    QString label;   // empty for none
    int labelDx = 0; // label's left edge relative to x
    int labelDy = 0; // label's top relative to y0
};
std::vector<RulerMark> rulerMarks();

} // namespace zelvane
