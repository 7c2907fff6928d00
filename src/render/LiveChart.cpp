/*
 * Draws the strokes that sessions and playback queue on a ChartTrace onto the main chart or the
 * tide chart. The constructor tells the trace whether both tide surfaces were given. Each
 * drawPending call takes every queued stroke in order. A grid stroke clears a chart and its frame
 * and redraws the grid. A line stroke goes onto the main or the tide chart, chosen by its tide
 * flag. Because strokes are handled in queue order, a grid stroke wipes whatever earlier strokes
 * of the same step drew on those surfaces.
 */
#include "render/LiveChart.h"

#include "platform/Colours.h"

namespace zelvane {

namespace {
const QColor kGridColour = colourFromValue(8414037);
const QColor kRed = colourFromValue(255);
const QColor kBlue = colourFromValue(16711680);
const QColor kGreen(0, 255, 0);

QFont labelFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(8);
    return f;
}
} // namespace

LiveChart::LiveChart(ChartTrace &trace, ChartSurfaces surfaces)
    : m_trace(trace)
    , m_surfaces(surfaces)
{
    // The flag is true only when both tideChart and tideFrame are non-null.
    m_trace.keepStrokes(m_surfaces.tideChart && m_surfaces.tideFrame);
}

// Clears both surfaces, then draws grid lines every kSquare units, from 0 up to and including the
// scale width and height. Red ticks 200 units tall rise from the bottom edge at each quarter of
// the width, for example at 3000, 6000, 9000 and 12000 when w is 12000. A blue centre line, the +1
// and -1 labels on the frame past the chart's right edge, and a blue border follow.
void LiveChart::drawGrid(ChartSurface &chart, ChartSurface &frame)
{
    const double w = chart.scaleWidth();
    const double h = chart.scaleHeight();
    chart.clear();
    frame.clear();

    for (double x = 0; x <= w; x += kSquare)
        chart.line(x, 0, x, h, kGridColour, 1);
    for (double y = 0; y <= h; y += kSquare)
        chart.line(0, y, w, y, kGridColour, 1);

    for (int q = 1; q <= 4; ++q) {
        const double x = w * q / 4;
        chart.line(x, h, x, h - 200, kRed, 1);
    }

    chart.line(0, h / 2, w, h / 2, kBlue, 2);

    frame.text(w + 200, 30, QStringLiteral("+1"), kGreen, labelFont());
    frame.text(w + 150, h / 2 + 300, QStringLiteral(" -1"), kGreen, labelFont());

    chart.line(1, 1, 1, h, kBlue, 2);
    chart.line(w, 1, w, h, kBlue, 2);
    chart.line(1, 1, w, 1, kBlue, 2);
    chart.line(1, h, w, h, kBlue, 2);
}

void LiveChart::drawPending()
{
    for (const ChartStroke &stroke : m_trace.takeStrokes()) {
        if (stroke.kind == ChartStroke::Kind::Grid) {
            if (stroke.tide) {
                drawGrid(*m_surfaces.tideChart, *m_surfaces.tideFrame);
                continue;
            }
            // The main grid also puts a red bracket on its frame: a line from x 30 to 630, 400
            // units above the frame's foot, with an end tick reaching 50 units above and below it.
            // When fh is 3780, the line sits at 3380 and the ticks span 3330 to 3430.
            drawGrid(*m_surfaces.chart, *m_surfaces.frame);
            const double fh = m_surfaces.frame->scaleHeight();
            m_surfaces.frame->line(30, fh - 400, 630, fh - 400, kRed, 1);
            m_surfaces.frame->line(30, fh - 350, 30, fh - 450, kRed, 1);
            m_surfaces.frame->line(630, fh - 350, 630, fh - 450, kRed, 1);
            continue;
        }
        // A line stroke is always drawn 1 unit wide, in the colour converted from its stored
        // value.
        ChartSurface *target = stroke.tide ? m_surfaces.tideChart : m_surfaces.chart;
        target->line(stroke.x1, stroke.y1, stroke.x2, stroke.y2, colourFromValue(stroke.colour), 1);
    }
}

} // namespace zelvane
