/*
 * Computes a spectrum for each record and draws it as bars. fillSpectrumSamples copies samples
 * into m_data as fixed-point values. showSpectrumSamples then runs computeSpectrum, draws the
 * increspature bars into the image surface, clears two boxes of the hidden panel, runs the panel,
 * and emits pictureChanged. A bar width set by widenBars or narrowBars takes effect at the next
 * drawing.
 */
#include "render/TestSpectrum.h"

#include "platform/Colours.h"
#include "core/Numbers.h"
#include "render/SpectrumBands.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>

namespace zelvane {

TestSpectrum::TestSpectrum(const ScaleSettings &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_picture(kPicturePixels, kPictureWidth, kPictureHeight, colourFromValue(kPictureGrey))
{
}

void TestSpectrum::fillSpectrumSamples(const RecordingRecord &record, bool withMarea)
{
    // Samples are 1-based, running from 1 to kSamplesPerRecord.
    for (int k = 1; k <= kSamplesPerRecord; ++k) {
        m_data.spectrumSamples(k, 1) = toFixed(record.sample(fieldIncrespature, k));
        if (withMarea)
            m_data.spectrumSamples(k, 2) = toFixed(record.sample(fieldMarea, k));
    }
}

void TestSpectrum::showRecordSpectrum(const RecordingRecord &record, bool withMarea)
{
    fillSpectrumSamples(record, withMarea);
    showSpectrumSamples();
}

void TestSpectrum::showSpectrumSamples()
{
    // Must run first, because drawBars and the hidden panel both read the magnitudes it fills.
    computeSpectrum(m_data);
    drawBars();
    // Only boxes 1 and 0 are cleared, and box 2 keeps its drawing.
    m_hidden.clearPlotBox(1);
    m_hidden.clearPlotBox(0);
    m_hidden.run(m_data);
    Q_EMIT pictureChanged();
}

void TestSpectrum::drawBars()
{
    ImageChartSurface &pic = m_picture;
    const double h = pic.scaleHeight();
    const Fixed4 hCounts = toFixed(h);

    // The picture is cleared while the back colour is colourFromValue(0), and the grey back colour
    // is restored afterwards.
    pic.setBackColour(colourFromValue(0));
    pic.clear();
    pic.setBackColour(colourFromValue(kPictureGrey));
    QFont font;
    font.setPointSize(8);
    pic.text(pic.scaleWidth() * 2 / 3, h / 2, QCoreApplication::translate("zelvane::TestSpectrum", "Increspature"), paletteColour(14), font);

    // One bar per reading of a second; the table has 256 rows, and a faster
    // rate draws no more than those.
    const int bars = static_cast<int>(std::clamp(std::floor(m_settings.nsampleSec), 0.0, double(SpectrumData::kBins)));
    double x0 = 0;
    int colour = 0;
    for (int k = 1; k <= bars; ++k) {
        // The bar's top is the height in fixed counts minus the magnitude / 20, rounded half-even
        // and held at 0 or above.
        Fixed4 top = roundHalfEven(static_cast<double>(hCounts) - m_data.spectrumMagnitudes(k, 1) / 20.0);
        if (top < 0)
            top = 0;
        // The band rows 1-256 cover every bar row without a gap, so the previous colour is never
        // used.
        colour = bandColourNumber(k, colour);
        // x0 grows by 10 for each bar, and adding k places bar k at x = 11k: 11, 22, 33 and so on.
        x0 += 10;
        // A bar taller than one unit is raised another 5% of its top. For example, a top of 2000
        // counts becomes 1900.
        if (hCounts - top > toFixed(1))
            top = roundHalfEven(static_cast<double>(top) - static_cast<double>(top) * 5 / 100);
        pic.line(x0 + k, h, x0 + k, fromFixed(top), paletteColour(colour), m_barWidth);
    }
}

void TestSpectrum::widenBars()
{
    if (m_barWidth < kMaxBarWidth)
        ++m_barWidth;
}

void TestSpectrum::narrowBars()
{
    if (m_barWidth > 1)
        --m_barWidth;
}

void TestSpectrum::resetPicture()
{
    // Only the width is reset, and the current scale height is kept.
    m_picture.setScale(kPictureWidth, m_picture.scaleHeight());
    m_picture.clear();
    Q_EMIT pictureChanged();
}

} // namespace zelvane
