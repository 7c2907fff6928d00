/*
 * Draws the frequency analyser's plot into a pixel image. The painter is scaled by 1/15, so all
 * coordinates are twips: a baseline, the spectrum as a green polyline on a logarithmic frequency
 * axis, a second ruler line, and the marks and labels from rulerMarks.
 */
#include "render/SpectrumPlot.h"

#include <QPainter>
#include <QPolygonF>

#include <cmath>

namespace zelvane {

QImage drawSpectrumPlot(const Spectrum *spectrum)
{
    // 29500 / 15 and 4960 / 15 truncate to an image of 1966 by 330 pixels.
    QImage image(kPlotWidth / kPlotTwipsPerPixel, kPlotHeight / kPlotTwipsPerPixel, QImage::Format_RGB32);
    image.fill(kPlotBackground);
    QPainter p(&image);
    p.scale(1.0 / kPlotTwipsPerPixel, 1.0 / kPlotTwipsPerPixel);
    // y0 is 2 * 4960 / 3 - 500, about 2806.7 twips. The margin is 620, and the largest magnitude
    // is scaled to reach that far from the top.
    const double y0 = 2.0 * kPlotHeight / 3.0 - 500.0;
    const double margin = kPlotHeight / 8.0;

    p.setPen(QPen(Qt::black, 0));
    p.drawLine(QPointF(0, y0), QPointF(kPlotWidth, y0));

    if (spectrum && spectrum->n > 1) {
        // An all-zero input has no largest magnitude: draw it flat on the baseline.
        const double s = spectrum->largest > 0.0 ? (y0 - margin) / spectrum->largest : 0.0;
        const double seconds = double(spectrum->frames()) / spectrum->sampleRate;
        const double kx = axisScale();
        QPolygonF line;
        line.reserve(spectrum->n);
        // Bin k goes at ln(k / (seconds * kF0)) times axisScale, using magnitude[k + 1].
        // magnitude[1] appears only as the starting point at x 0.
        line << QPointF(0, y0 - spectrum->magnitude[1] * s);
        for (int k = 1; k < spectrum->n; ++k)
            line << QPointF(std::log(k / (seconds * kF0)) * kx, y0 - spectrum->magnitude[size_t(k) + 1] * s);
        // Pen width 0 makes a cosmetic line one pixel wide, whatever the painter's scale.
        p.setPen(QPen(QColor(0, 255, 0), 0));
        p.drawPolyline(line);
    }

    p.setPen(QPen(kPlotInk, 0));
    const double y1 = y0 + 200.0;
    p.drawLine(QPointF(0, y1), QPointF(kPlotWidth, y1));
    QFont font = p.font();
    // Multiplied by 15 so that, after the 1/15 scale, the text is 11 pixels high.
    font.setPixelSize(11 * kPlotTwipsPerPixel);
    p.setFont(font);
    for (const RulerMark &m : rulerMarks()) {
        p.drawLine(QPointF(m.x, y1), QPointF(m.x, y1 + m.length));
        if (m.circle)
            p.drawEllipse(QPointF(m.x, y1 + m.length), 20, 20);
        if (!m.label.isEmpty())
            p.drawText(QRectF(m.x + m.labelDx, y0 + m.labelDy, 2000, 300), Qt::AlignLeft | Qt::AlignTop, m.label);
    }
    return image;
}

} // namespace zelvane
