#include "engine/live/TimeScale.h"
#include "core/RecordingFile.h"
#include "core/ComplexFft.h"
#include "render/SpectrumBands.h"
#include "core/SpectrumMath.h"
#include "render/TestSpectrum.h"

#include <QTest>

#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <vector>

using namespace zelvane;

namespace {

constexpr int N = 512;

RecordingRecord recordOf(const std::function<int(int)> &increspature, const std::function<int(int)> &marea)
{
    RecordingRecord r;
    for (int k = 1; k <= N; ++k) {
        r.field(fieldIncrespature)[k - 1] = static_cast<char>(storedReading(increspature(k)));
        r.field(fieldMarea)[k - 1] = static_cast<char>(storedReading(marea(k)));
    }
    return r;
}

int sine26(int k)
{
    return static_cast<int>(std::lround(128 + 50 * std::sin(2 * std::numbers::pi * 26 * (k - 1) / N)));
}

// A record with a few tones and a little deterministic roughness.
int fixtureSample(int k)
{
    const double n = k - 1;
    const double v = 128 + 40 * std::sin(2 * std::numbers::pi * 5 * n / N)
                     + 20 * std::cos(2 * std::numbers::pi * 40 * n / N + 0.3) + 3 * ((k * 37) % 11 - 5);
    return static_cast<int>(std::lround(v));
}

// Rounds a count to a whole count, halves to even, as every store does.
long long evenRound(double counts)
{
    const double f = std::floor(counts);
    const double diff = counts - f;
    if (diff > 0.5)
        return static_cast<long long>(f) + 1;
    if (diff < 0.5)
        return static_cast<long long>(f);
    return static_cast<long long>(f) + (static_cast<long long>(f) % 2 != 0 ? 1 : 0);
}

// The spectrum by a plain double-precision DFT, with the same angle constant,
// constant-term replacement, normalisation and scaling, rounded at the end.
struct Reference
{
    std::vector<std::complex<double>> bins; // after the constant term is replaced
    std::vector<long long> magnitudes;      // rows 1..256, counts
    long long meanDeviation = 0;            // counts
};

Reference reference(const std::vector<int> &samples)
{
    Reference ref;
    long long sum = 0;
    for (int s : samples)
        sum += s * 10000LL;
    const long long mean = evenRound(double(sum) / N);
    long long dev = 0;
    for (int s : samples)
        dev += std::llabs(mean - s * 10000LL);
    ref.meanDeviation = std::max<long long>(evenRound(double(dev) / N), 10000);

    const double pi = 3.14159265;
    ref.bins.resize(N);
    for (int k = 0; k < N; ++k) {
        std::complex<double> x;
        for (int n = 0; n < N; ++n)
            x += double(samples[n]) * std::polar(1.0, -2 * pi * double((long long)k * n % N) / N);
        ref.bins[k] = x;
    }
    ref.bins[0] = ref.bins[1] / 2.0;
    double top = 0.01;
    for (int k = 0; k < 256; ++k)
        top = std::max(top, std::abs(ref.bins[k]));
    for (int k = 0; k < 256; ++k) {
        const long long normalised = evenRound(150 * std::abs(ref.bins[k]) / top * 10000);
        ref.magnitudes.push_back(evenRound(normalised * (ref.meanDeviation / 10000.0)));
    }
    return ref;
}

QColor pixel(const TestSpectrum &s, double x, double y)
{
    const QPointF p = s.picture().toPixel(x, y);
    return s.picture().image().pixelColor(int(p.x()), std::min(int(p.y()), s.picture().image().height() - 1));
}

} // namespace

class TestTestSpectrum : public QObject
{
    Q_OBJECT

    ScaleSettings state;

private Q_SLOTS:
    void constantRecordIsAllZero()
    {
        TestSpectrum spectrum(state);
        spectrum.showRecordSpectrum(recordOf([](int) { return 128; }, [](int) { return 77; }), true);
        for (int row = 1; row <= 256; ++row) {
            QCOMPARE(spectrum.data().spectrumMagnitudes(row, 1), 0);
            QCOMPARE(spectrum.data().spectrumMagnitudes(row, 2), 0);
        }
        QCOMPARE(spectrum.data().meanDeviation, 10000);
        // Zero bars: the picture above the bottom edge is black apart from the caption.
        QCOMPARE(pixel(spectrum, 11 * 27, 4.5), QColor(Qt::black));
    }

    void sineOf26PeriodsPeaksAtRow27InLightGreen()
    {
        TestSpectrum spectrum(state);
        spectrum.showRecordSpectrum(recordOf(sine26, [](int) { return 128; }), true);
        const SpectrumData &d = spectrum.data();
        int peak = 1;
        for (int row = 1; row <= 256; ++row) {
            if (d.spectrumMagnitudes(row, 1) > d.spectrumMagnitudes(peak, 1))
                peak = row;
        }
        QCOMPARE(peak, 27);
        // The marea column was constant: zero, and its deviation raised to 1.
        QCOMPARE(d.spectrumMagnitudes(27, 2), 0);
        QCOMPARE(d.meanDeviation, 10000);

        // The tallest bar is clipped to the full height, at x = 11 x 27.
        const QColor lightGreen(0, 255, 0);
        QCOMPARE(pixel(spectrum, 11 * 27, 5.1), lightGreen);
        QCOMPARE(pixel(spectrum, 11 * 27, 0.02), lightGreen);
        QCOMPARE(pixel(spectrum, 11 * 20, 2.0), QColor(Qt::black)); // a low bar leaves the top black
    }

    // Broadband readings: every bar stands, in the colour of its band, at x = 11 k.
    void barsTakeTheirBandColours()
    {
        TestSpectrum spectrum(state);
        spectrum.showRecordSpectrum(recordOf([](int k) { return 128 + (k * 7919) % 121 - 60; }, sine26), true);
        const QColor white(255, 255, 255), red(255, 0, 0), lightGreen(0, 255, 0), lightMagenta(255, 0, 255),
            green(0, 128, 0);
        const std::vector<std::pair<int, QColor>> bars{{1, white},   {13, white},        {14, red},
                                                       {26, red},    {27, lightGreen},   {42, lightGreen},
                                                       {43, lightMagenta}, {80, lightMagenta}, {81, green},
                                                       {93, green}};
        for (const auto &[row, colour] : bars) {
            QVERIFY2(spectrum.data().spectrumMagnitudes(row, 1) > 20000, qPrintable(QString::number(row)));
            QCOMPARE(pixel(spectrum, 11 * row, 5.16), colour);
        }
        // Between two bars the picture stays black.
        QCOMPARE(pixel(spectrum, 11 * 30 + 5, 5.16), QColor(Qt::black));
    }

    // Hand-computed: an impulse of 1000 at the first position gives exactly
    // 1000 in every bin; the constant term becomes 500; the mean 1.953125
    // rounds to 1.9531, the deviation (998.0469 + 511 x 1.9531) / 512 =
    // 3.898595... rounds to 3.8986.
    void impulseByHand()
    {
        SpectrumData d;
        d.spectrumSamples(1, 1) = toFixed(1000);
        d.spectrumSamples(1, 2) = toFixed(1000);
        computeSpectrum(d);
        QCOMPARE(d.meanDeviation, 38986);
        QCOMPARE(d.spectrumMagnitudes(1, 1), 2923950);   // 75 x 3.8986
        QCOMPARE(d.spectrumMagnitudes(2, 1), 5847900);   // 150 x 3.8986
        QCOMPARE(d.spectrumMagnitudes(256, 2), 5847900);
        QCOMPARE(d.fftRe(1), 5000000);
        QCOMPARE(d.fftIm(1), 0);
        QCOMPARE(d.fftRe(200), 10000000);
        QCOMPARE(d.fftIm(200), 0);
    }

    void matchesAPlainTransform()
    {
        std::vector<int> incr;
        std::vector<int> marea;
        for (int k = 1; k <= N; ++k) {
            incr.push_back(fixtureSample(k));
            marea.push_back(sine26(k));
        }
        TestSpectrum spectrum(state);
        spectrum.showRecordSpectrum(recordOf(fixtureSample, sine26), true);
        const SpectrumData &d = spectrum.data();

        // The bins of the column transformed last, before the scaling: only
        // the roundings of nine stages apart (at most a few ten-thousandths).
        const Reference refMarea = reference(marea);
        QCOMPARE(d.meanDeviation, refMarea.meanDeviation);
        for (int k = 0; k < N; ++k) {
            QVERIFY2(std::abs(d.fftRe(k + 1) - refMarea.bins[k].real() * 10000) <= 50, qPrintable(QString::number(k)));
            QVERIFY2(std::abs(d.fftIm(k + 1) - refMarea.bins[k].imag() * 10000) <= 50, qPrintable(QString::number(k)));
        }

        // Scaled magnitudes: one count of the normalised value, times the deviation.
        for (const auto &[column, samples] : {std::pair{1, incr}, std::pair{2, marea}}) {
            const Reference ref = reference(samples);
            const long long slack = ref.meanDeviation / 10000 + 2;
            for (int row = 1; row <= 256; ++row) {
                QVERIFY2(std::llabs(d.spectrumMagnitudes(row, column) - ref.magnitudes[row - 1]) <= slack,
                         qPrintable(QStringLiteral("column %1 row %2: %3 vs %4")
                                        .arg(column)
                                        .arg(row)
                                        .arg(d.spectrumMagnitudes(row, column))
                                        .arg(ref.magnitudes[row - 1])));
            }
        }
        // The fixture's tones: 5 and 40 periods, rows 6 and 41; the taller is
        // exactly 150 times the deviation.
        QCOMPARE(d.spectrumMagnitudes(6, 1), 150 * reference(incr).meanDeviation);
        QVERIFY(d.spectrumMagnitudes(41, 1) > d.spectrumMagnitudes(40, 1) * 10);
    }

    // The playback start refreshes the increspature column only.
    void increspatureOnlyKeepsMarea()
    {
        TestSpectrum spectrum(state);
        spectrum.showRecordSpectrum(recordOf([](int) { return 128; }, sine26), true);
        spectrum.showRecordSpectrum(recordOf(sine26, [](int) { return 1; }), false);
        QCOMPARE(spectrum.data().spectrumSamples(2, 2), toFixed(sine26(2)));
        QCOMPARE(spectrum.data().spectrumSamples(2, 1), toFixed(sine26(2)));
        QCOMPARE(spectrum.data().spectrumSamples(513, 1), 0);
    }

    void barWidthSteps()
    {
        TestSpectrum spectrum(state);
        QCOMPARE(spectrum.spectrumBarWidth(), 1);
        for (int i = 0; i < 5; ++i)
            spectrum.widenBars();
        QCOMPARE(spectrum.spectrumBarWidth(), 4);
        for (int i = 0; i < 5; ++i)
            spectrum.narrowBars();
        QCOMPARE(spectrum.spectrumBarWidth(), 1);
    }

    void bandColours()
    {
        QCOMPARE(bandColourNumber(13, 0), 15);
        QCOMPARE(bandColourNumber(14, 0), 12);
        QCOMPARE(bandColourNumber(27, 0), 10);
        QCOMPARE(bandColourNumber(100, 0), 2);
        QCOMPARE(bandColourNumber(256, 0), 9);
        QCOMPARE(bandColourNumber(13.5, 7), 7); // between two bands: the colour stays
        QCOMPARE(bandColourNumber(0.4, 5), 5);
        QCOMPARE(paletteValue(10), 0x0000FF00u);
    }

    // More readings a second than rows: the bars stop at the last row.
    void fastRatesDrawTheRowsThereAre()
    {
        ScaleSettings fast;
        fast.nsampleSec = 1000;
        TestSpectrum spectrum(fast);
        spectrum.showRecordSpectrum(recordOf(sine26, sine26), true);
        QCOMPARE(pixel(spectrum, 11 * 27, 5.1), QColor(0, 255, 0));
    }

    void resetClearsToGrey()
    {
        TestSpectrum spectrum(state);
        spectrum.showRecordSpectrum(recordOf(sine26, sine26), true);
        spectrum.resetPicture();
        QCOMPARE(spectrum.picture().scaleWidth(), 1024.0);
        QCOMPARE(pixel(spectrum, 11 * 27, 5.1), QColor(0x80, 0x80, 0x80));
    }

    void complexFftMatchesTheDefinition()
    {
        std::vector<double> data(2 * N);
        for (int i = 0; i < N; ++i) {
            data[2 * i] = std::sin(i * 0.37) * 50 + (i % 7);
            data[2 * i + 1] = std::cos(i * 0.11) * 3;
        }
        const std::vector<double> input = data;
        QVERIFY(complexFftInPlace(data.data(), N));
        for (int k : {0, 1, 26, 255, 256, 511}) {
            std::complex<double> x;
            for (int n = 0; n < N; ++n)
                x += std::complex<double>(input[2 * n], input[2 * n + 1])
                     * std::polar(1.0, -2 * std::numbers::pi * double((long long)k * n % N) / N);
            QVERIFY(std::abs(data[2 * k] - x.real()) < 1e-8);
            QVERIFY(std::abs(data[2 * k + 1] - x.imag()) < 1e-8);
        }
        QVERIFY(!complexFftInPlace(data.data(), 500));
    }

    void hiddenPanelSeesTheSine()
    {
        TestSpectrum spectrum(state);
        spectrum.showRecordSpectrum(recordOf(sine26, sine26), true);
        // Twice the bin's size over the point count: the amplitude.
        QVERIFY(std::abs(spectrum.hiddenPanel().magnitudes()[26] - 50) < 0.5);
    }
};

QTEST_MAIN(TestTestSpectrum)
#include "tst_testspectrum.moc"
