/*
 * A chart surface for tests that records each line with its colour and width, and each text
 * string, until clear() empties both lists and bumps the `clears` count. The scale is kept, while
 * points and background colour are dropped, so tests read `lines`, `texts`, `clears` or linesIn()
 * after drawing.
 */
#pragma once

#include "platform/ChartSurface.h"

#include <QList>
#include <QLineF>

namespace zelvane::test {

// A chart surface that remembers what was drawn on it since the last clear.
class CountingSurface : public ChartSurface
{
public:
    struct Line
    {
        QLineF line;
        QColor colour;
        int width;
    };

    CountingSurface(double w = 12000, double h = 6000) : m_w(w), m_h(h) {}

    void setScale(double w, double h) override { m_w = w; m_h = h; }
    double scaleWidth() const override { return m_w; }
    double scaleHeight() const override { return m_h; }
    void setBackColour(const QColor &) override {}
    // Counting clears lets a test tell how many redraws happened, since the lists only hold the
    // latest one.
    void clear() override
    {
        lines.clear();
        texts.clear();
        ++clears;
    }
    void line(double x1, double y1, double x2, double y2, const QColor &c, int width) override
    {
        lines.append({QLineF(x1, y1, x2, y2), c, width});
    }
    void point(double, double, const QColor &) override {}
    void text(double, double, const QString &t, const QColor &, const QFont &) override { texts << t; }

    // Lines drawn in one colour, e.g. a trace.
    QList<QLineF> linesIn(const QColor &c) const
    {
        QList<QLineF> out;
        // Exact colour match, kept in drawing order.
        for (const Line &l : lines)
            if (l.colour == c)
                out << l.line;
        return out;
    }

    QList<Line> lines;
    QStringList texts;
    int clears = 0;

private:
    double m_w;
    double m_h;
};

} // namespace zelvane::test
