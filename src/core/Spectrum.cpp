/*
 * Frequency analysis on one-based arrays. complexFft and realFft transform in place; spectrumOf
 * unpacks their output into 1-based re, im and magnitude arrays, and analyse chains them for a
 * 0-based sample vector. analysisLength and analysisLengthAtMost pick the power-of-two length, and
 * peakBin finds the strongest bin. axisX, noteReadout and rulerMarks map between frequencies and
 * the logarithmic plot axis.
 */
#include "core/Spectrum.h"

#include "core/WavReader.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <set>

#include <QCoreApplication>

namespace zelvane {

namespace {
inline double single(double v)
{
    // The FFTs pass each rotation factor through this before the butterflies use it.
    return double(float(v));
}
} // namespace

void complexFft(std::vector<double> &data, int nn, int isign)
{
    const int n = 2 * nn;
    // Bit-reversal reordering of the complex pairs at odd positions 1, 3, …; j is the 1-based
    // bit-reversed partner of i.
    int j = 1;
    for (int i = 1; i < n; i += 2) {
        if (j > i) {
            std::swap(data[size_t(j)], data[size_t(i)]);
            std::swap(data[size_t(j + 1)], data[size_t(i + 1)]);
        }
        int m = n / 2;
        while (m >= 2 && j > m) {
            j -= m;
            m /= 2;
        }
        j += m;
    }
    int mmax = 2;
    while (n > mmax) {
        const int istep = 2 * mmax;
        const double theta = 2.0 * std::numbers::pi / (isign * mmax);
        // wpr = -2 sin²(θ/2) = cos θ − 1, so the recurrence below turns w by θ each step without
        // forming cos θ directly.
        const double wpr = -2.0 * std::pow(std::sin(0.5 * theta), 2);
        const double wpi = std::sin(theta);
        double wr = 1.0;
        double wi = 0.0;
        for (int m = 1; m < mmax; m += 2) {
            const double wrs = single(wr);
            const double wis = single(wi);
            for (int i = m; i <= n; i += istep) {
                const size_t a = size_t(i);
                const size_t b = size_t(i + mmax);
                const double tempr = wrs * data[b] - wis * data[b + 1];
                const double tempi = wrs * data[b + 1] + wis * data[b];
                data[b] = data[a] - tempr;
                data[b + 1] = data[a + 1] - tempi;
                data[a] += tempr;
                data[a + 1] += tempi;
            }
            const double wtemp = wr;
            wr = wr * wpr - wi * wpi + wr;
            wi = wi * wpr + wtemp * wpi + wi;
        }
        mmax = istep;
    }
}

void realFft(std::vector<double> &data, int n, int isign)
{
    double theta = std::numbers::pi / double(n);
    const double c1 = 0.5;
    double c2;
    // Forward runs the complex transform first and then unpacks; inverse flips theta, packs first
    // and runs the complex transform last.
    if (isign == 1) {
        c2 = -0.5;
        complexFft(data, n, +1);
    } else {
        c2 = 0.5;
        theta = -theta;
    }
    const double wpr = -2.0 * std::pow(std::sin(0.5 * theta), 2);
    const double wpi = std::sin(theta);
    double wr = 1.0 + wpr;
    double wi = wpi;
    // i3 and i4 mirror i1 and i2: for i = 2, i1 = 3 and i3 = 2n + 3 − 4 = 2n − 1, pairing point 1
    // with point n − 1.
    const int n2p3 = 2 * n + 3;
    for (int i = 2; i <= n / 2 + 1; ++i) {
        const size_t i1 = size_t(2 * i - 1);
        const size_t i2 = i1 + 1;
        const size_t i3 = size_t(n2p3) - i2;
        const size_t i4 = i3 + 1;
        const double wrs = single(wr);
        const double wis = single(wi);
        const double h1r = c1 * (data[i1] + data[i3]);
        const double h1i = c1 * (data[i2] - data[i4]);
        const double h2r = -c2 * (data[i2] + data[i4]);
        const double h2i = c2 * (data[i1] - data[i3]);
        data[i1] = h1r + wrs * h2r - wis * h2i;
        data[i2] = h1i + wrs * h2i + wis * h2r;
        data[i3] = h1r - wrs * h2r + wis * h2i;
        data[i4] = -h1i + wrs * h2i + wis * h2r;
        const double wtemp = wr;
        wr = wr * wpr - wi * wpi + wr;
        wi = wi * wpr + wtemp * wpi + wi;
    }
    if (isign == 1) {
        // The zero-frequency and half-rate terms are both real, so they share data[1] and data[2]
        // as the sum and difference of the first point.
        const double h1r = data[1];
        data[1] = h1r + data[2];
        data[2] = h1r - data[2];
    } else {
        const double h1r = data[1];
        data[1] = c1 * (h1r + data[2]);
        data[2] = c1 * (h1r - data[2]);
        complexFft(data, n, -1);
    }
}

Spectrum spectrumOf(const std::vector<double> &data, int n, int sampleRate)
{
    Spectrum s;
    s.sampleRate = sampleRate;
    s.n = n;
    s.re.assign(size_t(n) + 1, 0.0);
    s.im.assign(size_t(n) + 1, 0.0);
    s.magnitude.assign(size_t(n) + 1, 0.0);
    for (int k = 0; k < n; ++k) {
        // For k = 0 these are the zero-frequency and half-rate terms, so entry 1's magnitude mixes
        // the two.
        const double re = data[size_t(2 * k + 1)];
        const double im = data[size_t(2 * k + 2)];
        s.re[size_t(k) + 1] = re;
        s.im[size_t(k) + 1] = im;
        const double m = std::sqrt(re * re + im * im);
        s.magnitude[size_t(k) + 1] = m;
        s.largest = std::max(s.largest, m);
    }
    return s;
}

Spectrum analyse(const std::vector<double> &samples, int sampleRate, const QString &durationText)
{
    const int frames = int(samples.size());
    std::vector<double> data(size_t(frames) + 1, 0.0);
    std::copy(samples.begin(), samples.end(), data.begin() + 1);
    // E.g. 32768 samples give n = 16384 bins.
    const int n = frames / 2;
    realFft(data, n, +1);
    Spectrum s = spectrumOf(data, n, sampleRate);
    // The old window always named 32768 samples, whatever was analysed.
    s.caption = QCoreApplication::translate("zelvane::Spectrum", "Frequency Analysis for first 32768 Samples of %1 Selected.").arg(durationText);
    return s;
}

std::optional<int> analysisLength(std::optional<long long> frames)
{
    if (!frames)
        return std::nullopt;
    // Above 32, length doubles while twice it stays below frames: 100 frames give 32 → 64, then
    // stop since 128 ≥ 100.
    if (*frames <= 32)
        return 32;
    int length = 32;
    while (length < 32768 && 2LL * length < *frames)
        length *= 2;
    return length;
}

int analysisLengthAtMost(long long frames)
{
    int length = 32;
    // The test here is <=, so 64 frames give 64, where analysisLength gives 32; fewer than 32
    // frames still give 32.
    while (length < 32768 && 2LL * length <= frames)
        length *= 2;
    return length;
}

std::optional<int> peakBin(const std::vector<double> &samples)
{
    const Spectrum s = analyse(samples, 1, QString());
    // Rounding leaves every bin of a constant far below this; a tone of one
    // step in the samples stands far above it.
    double total = 0.0;
    for (double v : samples)
        total += std::abs(v);
    const double noise = 1e-4 * total;
    int peak = 1;
    // Only bins 1 .. n − 1 compete, so the mixed entry for bin 0 is never the peak; ties keep the
    // lower bin.
    for (int k = 1; k < s.n; ++k) {
        if (s.magnitude[size_t(k) + 1] > s.magnitude[size_t(peak) + 1])
            peak = k;
    }
    // s.n < 2 is tested first, so the lookup is skipped when there is no bin 1.
    if (s.n < 2 || s.magnitude[size_t(peak) + 1] <= noise)
        return std::nullopt;
    return peak;
}

double axisScale()
{
    // Chosen so that axisX(kF0) = 0 and axisX(440) = 15900.
    return 15900.0 / std::log(440.0 / kF0);
}

double axisX(double frequency)
{
    return std::log(frequency / kF0) * axisScale();
}

NoteReadout noteReadout(double x, const QLocale &locale)
{
    static const char *const names[12] = {"(A)", "(A #)   or   (B b)", "(B)", "(C)", "(C #)   or   (D b)", "(D)",
                                          "(D #)   or   (E b)", "(E)", "(F)", "(F #)   or   (G b)", "(G)",
                                          "(G #)   or   (A b)"};
    NoteReadout r;
    // Tenths of a semitone from 440 Hz, halves to even.
    const long long a = (long long)std::nearbyint((x - 15900.0) / 15.0);
    // 440 × 2^(a/120): a = 120 gives 880 Hz.
    const double f = 440.0 * std::pow(std::pow(2.0, 1.0 / 120.0), double(a));
    const double rounded = roundThousandthsUp(f);
    // Shown as the single-precision number it is stored in.
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, float(rounded)).ptr;
    r.frequency = QString::fromLatin1(buffer, int(end - buffer)).replace(u'.', locale.decimalPoint());
    r.onNote = a % 10 == 0;
    // Semitones from A440, rounded half up: a = 15 gives 1.5 → 2 (B), and a = −15 gives −1.5 → −1.
    const double d = double(a) / 10.0;
    long long s = (long long)std::floor(d);
    if (d - double(s) >= 0.5)
        ++s;
    // s is wrapped into 0..11, with the names starting at A, and the octave moves by one per wrap.
    int o = 5;
    while (s < 0) {
        s += 12;
        --o;
    }
    while (s > 11) {
        s -= 12;
        ++o;
    }
    r.note = QLatin1String(names[s]);
    // A, A# and B count to the octave below, so the number changes at C: A440 (s = 0) gives octave
    // 4.
    r.octave = s <= 2 ? o - 1 : o;
    return r;
}

std::vector<RulerMark> rulerMarks()
{
    // Sets drop the frequencies that two ranges share (50 in mediumF) and yield ascending order.
    std::set<int> shortF, mediumF, longF;
    const auto range = [](std::set<int> &set, int from, int to, int step) {
        for (int f = from; f <= to; f += step)
            set.insert(f);
    };
    range(shortF, 1, 50, 1), range(shortF, 60, 500, 10), range(shortF, 600, 5000, 100);
    range(shortF, 6000, 50000, 1000);
    range(mediumF, 5, 50, 5), range(mediumF, 50, 500, 50), range(mediumF, 500, 5000, 500);
    range(mediumF, 5000, 50000, 5000);
    longF = {1, 5};
    range(longF, 10, 50, 10), range(longF, 100, 500, 100), range(longF, 1000, 5000, 1000);
    range(longF, 10000, 50000, 10000);

    std::vector<RulerMark> marks;
    const auto x = [](int f) { return int(std::trunc(axisX(f))); };
    for (int f : shortF) {
        RulerMark m{x(f), 60, false, {}, -100, 280};
        if (f >= 2 && f <= 4)
            m.label = QString::number(f);
        marks.push_back(m);
    }
    for (int f : mediumF)
        marks.push_back({x(f), 120, false, {}, 0, 0});
    for (int f : longF) {
        // The label starts further left as it gets wider: 5 uses −100, 50 uses −120, and 500 and
        // the K labels use −180.
        const int d = f < 10 ? 100 : f < 100 ? 120 : 180;
        const QString label = f < 1000 ? QString::number(f) : QCoreApplication::translate("zelvane::Spectrum", "%1 K").arg(f / 1000);
        marks.push_back({x(f), 160, true, label, -d, 400});
    }
    return marks;
}

} // namespace zelvane
