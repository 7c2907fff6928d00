#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>

namespace zelvane {

// A picture that keeps its drawing between repaints, drawn in a logical scale
// (x to the right, y downward from 0 at the top edge). Line widths are pixels.
class ChartSurface
{
public:
    virtual ~ChartSurface() = default;

    virtual void setScale(double width, double height) = 0;
    virtual double scaleWidth() const = 0;
    virtual double scaleHeight() const = 0;
    virtual void setBackColour(const QColor &colour) = 0;

    virtual void clear() = 0;
    virtual void line(double x1, double y1, double x2, double y2, const QColor &colour, int width = 1) = 0;
    virtual void point(double x, double y, const QColor &colour) = 0;
    // Text with its top-left corner at (x, y).
    virtual void text(double x, double y, const QString &text, const QColor &colour, const QFont &font) = 0;
};

// The real surface: a QImage of the on-screen pixel size, with a world transform
// from the logical scale to pixels.
class ImageChartSurface : public ChartSurface
{
public:
    ImageChartSurface(QSize pixelSize, double scaleWidth, double scaleHeight, const QColor &back);

    void setScale(double width, double height) override;
    double scaleWidth() const override { return m_scaleWidth; }
    double scaleHeight() const override { return m_scaleHeight; }
    void setBackColour(const QColor &colour) override { m_back = colour; }

    void clear() override;
    void line(double x1, double y1, double x2, double y2, const QColor &colour, int width = 1) override;
    void point(double x, double y, const QColor &colour) override;
    void text(double x, double y, const QString &text, const QColor &colour, const QFont &font) override;

    const QImage &image() const { return m_image; }
    // Shows what `other` shows now (a picture drawn elsewhere, e.g. another
    // recorder's chart); the pixels are shared until either is drawn on.
    void copyFrom(const ImageChartSurface &other);
    QPointF toPixel(double x, double y) const;
    // Counts every drawing call since the last clear; lets views skip idle repaints.
    quint64 revision() const { return m_revision; }

private:
    QImage m_image;
    double m_scaleWidth;
    double m_scaleHeight;
    QColor m_back;
    quint64 m_revision = 0;
};

} // namespace zelvane
