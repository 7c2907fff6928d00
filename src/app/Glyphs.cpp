/*
 * Draws the program's pictures in code with QPainter. A miniature strip chart (chart green, a
 * grid, a blue centre line, a slow white wave and a faster yellow one) is the base of the program
 * picture and of the icon made from it. Two 28-pixel glyphs show the tide chart and the scheduler.
 * The local wave helper builds a sine path inside a rectangle, which the drawing functions stroke.
 */
#include "app/Glyphs.h"

#include "engine/live/ChartTrace.h"
#include "platform/Colours.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace zelvane {

namespace {
const QColor kChartGreen = colourFromValue(kChartBackColour);
const QColor kGrid(85, 99, 128);

// Samples 49 points across r: `cycles` full periods over the width, peaking at `amplitude` times
// half the height. With amplitude 0.6 and a height of 40, the peaks are 12 pixels from the centre
// line.
QPainterPath wave(const QRectF &r, double cycles, double amplitude, double phase)
{
    QPainterPath path;
    const int steps = 48;
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        const QPointF p(r.left() + t * r.width(),
                        r.center().y() - amplitude * r.height() / 2 * std::sin(phase + t * cycles * 2 * M_PI));
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    return path;
}

void drawMiniChart(QPainter &p, const QRectF &r)
{
    p.fillRect(r, kChartGreen);
    p.setPen(QPen(kGrid, 1));
    // Three lines each way split the chart into quarters; the outer edges are not drawn.
    for (int i = 1; i < 4; ++i) {
        const double x = r.left() + r.width() * i / 4;
        const double y = r.top() + r.height() * i / 4;
        p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    }
    // Pen widths grow with the height but never drop below one pixel. At 16 pixels, 16/32 gives
    // 0.5, so the pen is 1.
    p.setPen(QPen(QColor(0, 0, 255), std::max(1.0, r.height() / 32)));
    p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
    // Antialiasing is turned on only after the grid and centre line, so those stay crisp while the
    // waves are smoothed.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, std::max(1.0, r.height() / 24)));
    p.drawPath(wave(r, 0.7, 0.6, 0.5));
    p.setPen(QPen(Qt::yellow, std::max(1.0, r.height() / 24)));
    p.drawPath(wave(r, 4.5, 0.35, 0));
}

QPixmap blank(int w, int h)
{
    QPixmap pm(w, h);
    // The background is transparent, so anything left undrawn stays see-through in the icon.
    pm.fill(Qt::transparent);
    return pm;
}
} // namespace

QPixmap programPicture(int width, int height)
{
    QPixmap pm = blank(width, height);
    QPainter p(&pm);
    drawMiniChart(p, QRectF(0, 0, width, height));
    // The border is drawn without antialiasing, inset by one pixel, so its 2-pixel pen lands
    // inside the pixmap.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(0, 0, 255), 2));
    p.drawRect(QRectF(1, 1, width - 2, height - 2));
    return pm;
}

QIcon programIcon()
{
    QIcon icon;
    // Four square sizes from 16 to 64 go into one icon, and QIcon picks the nearest for each use.
    for (int size : {16, 32, 48, 64})
        icon.addPixmap(programPicture(size, size));
    return icon;
}

QIcon tideChartGlyph()
{
    QPixmap pm = blank(28, 28);
    QPainter p(&pm);
    // A small window whose chart holds only the slow white trace.
    p.fillRect(QRectF(2, 3, 24, 22), QColor(0, 0, 0));
    // A blue strip across the top of the small window plays its title bar.
    p.fillRect(QRectF(2, 3, 24, 4), QColor(40, 70, 160));
    const QRectF chart(4, 9, 20, 14);
    p.fillRect(chart, kChartGreen);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 1.5));
    p.drawPath(wave(chart, 1, 0.7, 0));
    return QIcon(pm);
}

QIcon schedulerGlyph()
{
    QPixmap pm = blank(28, 28);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 160, 0), 2));
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(3, 3, 22, 22));
    p.setPen(QPen(Qt::yellow, 2, Qt::SolidLine, Qt::RoundCap));
    // Two yellow hands from the dial's centre at (14,14), one straight up and one to the lower
    // right.
    p.drawLine(QPointF(14, 14), QPointF(14, 7));
    p.drawLine(QPointF(14, 14), QPointF(19, 16));
    return QIcon(pm);
}

} // namespace zelvane
