/*
 * Tests spectrum analysis and its plot. analyse is compared with a direct transform, and a 440 Hz
 * sine must peak where the axis puts 440. Further tests check that noteReadout maps an axis
 * position to a frequency and note, that analysisLength picks the frame count, that rulerMarks
 * places the ruler, and that all-zero input still draws. The axis is logarithmic: 440 Hz sits at
 * 15900, with 150 per semitone and 1800 per octave.
 */
#include "core/Spectrum.h"
#include "render/SpectrumPlot.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <numbers>

using namespace zelvane;

class TestSpectrum : public QObject
{
    Q_OBJECT

private slots:
    void matchesDirectTransform_data();
    void matchesDirectTransform();
    void sineAt440PeaksAt15900();
    void readout_data();
    void readout();
    void analysisLength_data();
    void analysisLength();
    void rulerMarks();
    void allZeroInputDrawsFlat();
};

// Signals: seeded noise, a constant, and values alternating +30/-30, whose only content lies at
// the half rate.
void TestSpectrum::matchesDirectTransform_data()
{
    QTest::addColumn<QString>("signal");
    QTest::addColumn<int>("frames");
    QTest::newRow("noise 32") << "noise" << 32;
    QTest::newRow("noise 1024") << "noise" << 1024;
    QTest::newRow("dc 64") << "dc" << 64;
    QTest::newRow("half rate 64") << "nyquist" << 64;
}

void TestSpectrum::matchesDirectTransform()
{
    QFETCH(QString, signal);
    QFETCH(int, frames);
    QRandomGenerator rng(7);
    std::vector<double> x(static_cast<size_t>(frames));
    for (int j = 0; j < frames; ++j) {
        if (signal == "noise")
            x[size_t(j)] = rng.bounded(256) - 128;
        else if (signal == "dc")
            x[size_t(j)] = 50;
        else
            x[size_t(j)] = j % 2 ? -30 : 30;
    }
    // analyse returns n = frames/2 entries in packed form.
    const Spectrum s = analyse(x, 8000, "1");
    const int n = frames / 2;
    QCOMPARE(s.n, n);
    double scale = 0;
    for (double v : x)
        scale += std::abs(v);
    // Sum of x_j e^{+2 pi i jk/N}, in long double.
    const auto direct = [&](int k, bool imaginary) {
        long double sum = 0;
        for (int j = 0; j < frames; ++j) {
            const long double a = 2.0L * std::numbers::pi_v<long double> * j * k / frames;
            sum += x[size_t(j)] * (imaginary ? std::sin(a) : std::cos(a));
        }
        return double(sum);
    };
    // The tolerance grows with the sum of |x|, so the 1024-frame noise row allows more absolute
    // error than the short rows.
    const double tolerance = 1e-6 * scale + 1e-9;
    // Entry 1 holds the zero-frequency term and the half-rate term.
    QVERIFY(std::abs(s.re[1] - direct(0, false)) < tolerance);
    // For the 64-frame half-rate row the direct sum is 64 * 30 = 1920, all of it in im[1], while
    // re[1] is 0.
    QVERIFY(std::abs(s.im[1] - direct(n, false)) < tolerance);
    // Bin k, for 1 ≤ k < n, sits at index k + 1, with the + sign in the exponent.
    for (int k = 1; k < n; ++k) {
        QVERIFY2(std::abs(s.re[size_t(k) + 1] - direct(k, false)) < tolerance, qPrintable(QString::number(k)));
        QVERIFY2(std::abs(s.im[size_t(k) + 1] - direct(k, true)) < tolerance, qPrintable(QString::number(k)));
    }
}

void TestSpectrum::sineAt440PeaksAt15900()
{
    // 440 Hz at 28160 frames per second over 32768 frames: bin 512.
    const int rate = 28160;
    const int frames = 32768;
    std::vector<double> x(frames);
    for (int j = 0; j < frames; ++j)
        x[size_t(j)] = 1000.0 * std::sin(2.0 * std::numbers::pi * 440.0 * j / rate);
    // 1.164 is the caption's selected length; 32768/28160 is about 1.1636 seconds.
    const Spectrum s = analyse(x, rate, "1.164");
    int peak = 1;
    // The search starts at bin 1, which skips the zero-frequency entry.
    for (int k = 1; k < s.n; ++k) {
        if (s.magnitude[size_t(k) + 1] > s.magnitude[size_t(peak) + 1])
            peak = k;
    }
    QCOMPARE(peak, 512);
    const double seconds = double(frames) / rate;
    // peak / seconds is 512 / 1.1636 = 440 Hz, which the axis must place at 15900.
    QCOMPARE(std::lround(std::log(peak / (seconds * kF0)) * axisScale()), 15900L);
    QCOMPARE(s.caption, QString("Frequency Analysis for first 32768 Samples of 1.164 Selected."));

    // The plot reaches the top margin there: 2h/3 - 500 - (2h/3 - 500 - h/8).
    const QImage plot = drawSpectrumPlot(&s);
    const int column = 15900 / kPlotTwipsPerPixel;
    int top = plot.height();
    // Scans down the column from the top for the first pure green pixel.
    for (int y = 0; y < plot.height(); ++y) {
        if (plot.pixelColor(column, y) == QColor(0, 255, 0)) {
            top = y;
            break;
        }
    }
    QCOMPARE(top, kPlotHeight / 8 / kPlotTwipsPerPixel);
}

void TestSpectrum::readout_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("frequency");
    QTest::addColumn<QString>("note");
    QTest::addColumn<int>("octave");
    QTest::addColumn<bool>("onNote");
    QTest::newRow("A 440") << 15900.0 << "440" << "(A)" << 4 << true;
    QTest::newRow("C above") << 16350.0 << "523.251" << "(C)" << 5 << true;
    QTest::newRow("half a semitone up") << 15975.0 << "452.893" << "(A #)   or   (B b)" << 4 << false;
    QTest::newRow("left end") << 0.0 << "0.965" << "(B)" << -5 << true;
    QTest::newRow("G sharp below") << 15900.0 - 150 << "415.305" << "(G #)   or   (A b)" << 4 << true;
}

void TestSpectrum::readout()
{
    QFETCH(double, x);
    // The C locale keeps the frequency text in plain digits with a point.
    const NoteReadout r = noteReadout(x, QLocale::c());
    QTEST(r.frequency, "frequency");
    QTEST(r.note, "note");
    QTEST(r.octave, "octave");
    QTEST(r.onNote, "onNote");
}

// The length is the largest power of two below the frame count, at least 32 and at most 32768: 64
// gives 32, but 65 gives 64.
void TestSpectrum::analysisLength_data()
{
    QTest::addColumn<qlonglong>("frames");
    QTest::addColumn<int>("length");
    QTest::newRow("1") << 1LL << 32;
    QTest::newRow("32") << 32LL << 32;
    QTest::newRow("33") << 33LL << 32;
    QTest::newRow("40") << 40LL << 32;
    QTest::newRow("64") << 64LL << 32;
    QTest::newRow("65") << 65LL << 64;
    QTest::newRow("32769") << 32769LL << 32768;
    QTest::newRow("100000") << 100000LL << 32768;
}

void TestSpectrum::analysisLength()
{
    QFETCH(qlonglong, frames);
    QTEST(*zelvane::analysisLength(frames), "length");
    // An unknown frame count gives no length.
    QVERIFY(!zelvane::analysisLength(std::nullopt));
}

void TestSpectrum::rulerMarks()
{
    const auto marks = zelvane::rulerMarks();
    const auto at = [&](const QString &label) {
        for (const RulerMark &m : marks) {
            if (m.label == label)
                return m;
        }
        return RulerMark{};
    };
    // ln(f / f0) * 15900 / ln(440 / f0), integer part.
    const double kx = 15900.0 / std::log(440.0 / 0.964615822);
    // kx scales the natural log so that 440 lands on 15900, and each mark's x is that value
    // truncated to int.
    QCOMPARE(at("1").x, int(std::log(1 / 0.964615822) * kx));
    QCOMPARE(at("1 K").x, int(std::log(1000 / 0.964615822) * kx));
    QCOMPARE(at("1 K").labelDx, -180);
    QCOMPARE(at("50 K").length, 160);
    QVERIFY(at("50 K").circle);
    QCOMPARE(at("3").labelDy, 280);
    // An octave is 1800 wide.
    QCOMPARE(at("200").x - at("100").x, 1800);
}

void TestSpectrum::allZeroInputDrawsFlat()
{
    // 64 zero frames give largest 0, and drawing must still yield an image.
    const Spectrum s = analyse(std::vector<double>(64, 0.0), 8000, "0");
    QCOMPARE(s.largest, 0.0);
    const QImage plot = drawSpectrumPlot(&s);
    QVERIFY(!plot.isNull());
}

QTEST_MAIN(TestSpectrum)
#include "tst_spectrum.moc"
