/*
 * Draws charts into an RGB32 image in the caller's units. Each call maps its coordinates through
 * the scale to pixels, paints, and bumps m_revision so a viewer can tell that the image has
 * changed.
 */
#include "platform/ChartSurface.h"

#include <QPainter>

namespace zelvane {

ImageChartSurface::ImageChartSurface(QSize pixelSize, double scaleWidth, double scaleHeight, const QColor &back)
    : m_image(pixelSize, QImage::Format_RGB32)
    , m_scaleWidth(scaleWidth)
    , m_scaleHeight(scaleHeight)
    , m_back(back)
{
    m_image.fill(back);
}

void ImageChartSurface::setScale(double width, double height)
{
    m_scaleWidth = width;
    m_scaleHeight = height;
}

void ImageChartSurface::copyFrom(const ImageChartSurface &other)
{
    m_image = other.m_image;
    m_scaleWidth = other.m_scaleWidth;
    m_scaleHeight = other.m_scaleHeight;
    m_back = other.m_back;
    ++m_revision;
}

QPointF ImageChartSurface::toPixel(double x, double y) const
{
    // x * width / scaleWidth: with an 800-pixel-wide image and a scale width of 100, x = 25 lands
    // at pixel 200.
    return {x * m_image.width() / m_scaleWidth, y * m_image.height() / m_scaleHeight};
}

void ImageChartSurface::clear()
{
    m_image.fill(m_back);
    ++m_revision;
}

void ImageChartSurface::line(double x1, double y1, double x2, double y2, const QColor &colour, int width)
{
    QPainter p(&m_image);
    QPen pen(colour, width);
    // Flat caps end the stroke exactly at the end points instead of half a pen width beyond them.
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.drawLine(toPixel(x1, y1), toPixel(x2, y2));
    ++m_revision;
}

void ImageChartSurface::point(double x, double y, const QColor &colour)
{
    const QPointF px = toPixel(x, y);
    // Coordinates are truncated toward zero, and points off the image draw nothing.
    const int ix = static_cast<int>(px.x());
    const int iy = static_cast<int>(px.y());
    if (m_image.rect().contains(ix, iy))
        m_image.setPixelColor(ix, iy, colour);
    ++m_revision;
}

void ImageChartSurface::text(double x, double y, const QString &text, const QColor &colour, const QFont &font)
{
    QPainter p(&m_image);
    p.setPen(colour);
    p.setFont(font);
    const QPointF px = toPixel(x, y);
    // The point is the top-left corner of the layout box.
    p.drawText(QRectF(px, QSizeF(m_image.width(), m_image.height())), Qt::AlignLeft | Qt::AlignTop, text);
    ++m_revision;
}

} // namespace zelvane
