/*
 * Fills two off-screen boxes. Box 1 gets a line of FFT magnitudes and a marker whose colour comes
 * from the bands. Box 2 gets bars scaled from those magnitudes. run() loads spectrum samples,
 * transforms them, fills the frequency and magnitude vectors, and then paints both boxes through
 * toPixel. The painting maps the boxes' own unit scale onto fixed-size images.
 */
#include "render/HiddenFftPanel.h"

#include "core/ComplexFft.h"
#include "render/SpectrumBands.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zelvane {

namespace {

constexpr int kPoints = 512;
constexpr QSize kBoxPixels(200, 133);

// A point of the box's own scale in pixels. The painter draws untransformed,
// which keeps its quick path for thin lines.
QPointF toPixel(const QImage &box, double x, double y)
{
    return {x * box.width() / HiddenFftPanel::kBoxWidth, y * box.height() / HiddenFftPanel::kBoxHeight};
}

} // namespace

// m_data holds interleaved real and imaginary parts for kPoints + 1 complex values.
HiddenFftPanel::HiddenFftPanel()
    : m_data(2 * (kPoints + 1))
    , m_freq(kPoints)
    , m_mag(kPoints)
{
    for (QImage &box : m_boxes) {
        box = QImage(kBoxPixels, QImage::Format_RGB32);
        box.fill(paletteColour(7));
    }
}

void HiddenFftPanel::clearPlotBox(int box)
{
    m_boxes[box].fill(paletteColour(7));
}

void HiddenFftPanel::run(const SpectrumData &d)
{
    clearPlotBox(1);
    for (int i = 0; i <= kPoints; ++i) {
        // Real parts come from the fixed-point spectrum samples; every imaginary part is zero.
        m_data[2 * i] = fromFixed(d.spectrumSamples(i + 1, 1));
        m_data[2 * i + 1] = 0;
    }
    complexFftInPlace(m_data.data(), kPoints);
    for (int i = 0; i < kPoints; ++i) {
        // Frequency in radians per sample, from 0 up to just under 2π. Plotting only the first
        // kPoints / 2 points keeps 0 to π.
        m_freq[i] = i * 2 * 3.1415927 / kPoints;
        // Magnitude scaled by 2 / kPoints, so a bin's height is in the input's amplitude units
        // rather than growing with the transform length.
        m_mag[i] = 2 * std::sqrt(m_data[2 * i] * m_data[2 * i] + m_data[2 * i + 1] * m_data[2 * i + 1]) / kPoints;
    }
    plot(1, kPoints / 2, m_freq, m_mag);
    clearPlotBox(2);

    const double h = kBoxHeight;
    double x = 50;
    QPainter p(&m_boxes[2]);
    p.setPen(QPen(paletteColour(9), 2));
    for (int i = 0; i < kPoints; ++i) {
        const double prev = m_cur;
        m_cur = 4 * m_mag[i];
        // A drop of more than 1 from the previous bar is cut by a further 20%: prev 5, new 3 gives
        // 2.4.
        if (prev - m_cur > 1)
            m_cur = m_cur - m_cur * 20 / 100;
        // The bars step 51 units apart: all but the first few fall outside the box.
        if (x + i <= kBoxWidth)
            p.drawLine(toPixel(m_boxes[2], x + i, h), toPixel(m_boxes[2], x + i, h - m_cur));
        // The colour number carries from one magnitude to the next; the last one colours the
        // marker in box 1.
        m_colour = bandColourNumber(m_mag[i], m_colour);
        x += 50;
    }
    p.end();

    p.begin(&m_boxes[1]);
    p.setPen(QPen(paletteColour(m_colour), 1));
    p.drawLine(toPixel(m_boxes[1], 100, 10), toPixel(m_boxes[1], 100, 1800));
}

void HiddenFftPanel::plot(int box, int points, const std::vector<double> &x, const std::vector<double> &y)
{
    const double width = kBoxWidth;
    const double height = kBoxHeight;
    double minX = 999999999, maxX = -999999999, minY = 999999999, maxY = -999999999;
    for (int i = 0; i < points; ++i) {
        minX = std::min(minX, x[i]);
        maxX = std::max(maxX, x[i]);
        minY = std::min(minY, y[i]);
        maxY = std::max(maxY, y[i]);
    }
    // Equal x values would divide by zero, so width / 100 stands in as the scale.
    m_xFactor = maxX - minX > 0 ? width / (maxX - minX) : width / 100;
    const double yRange = maxY - minY > 0 ? maxY - minY : 100;
    // The y range spans half the box height, centred on the middle line, with larger y drawn
    // higher.
    m_yHalfFactor = 0.5 * height / yRange;

    QImage &image = m_boxes[box];
    QPainter p(&image);
    p.setPen(QPen(paletteColour(0), 1));
    // Ten tick marks on the left edge at each tenth of the height, each 2% of the width long.
    for (int f = 1; f <= 10; ++f)
        p.drawLine(toPixel(image, 0, f / 10.0 * height), toPixel(image, 0.02 * width, f / 10.0 * height));
    std::vector<QPointF> line(points);
    for (int i = 0; i < points; ++i)
        line[i] = toPixel(image, x[i] * m_xFactor, height / 2 - y[i] * m_yHalfFactor);
    p.drawPolyline(line.data(), points);
}

} // namespace zelvane
