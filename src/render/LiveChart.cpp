#include "render/LiveChart.h"

#include "engine/TimeScale.h"
#include "platform/Colours.h"
#include "core/Numbers.h"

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

LiveChart::LiveChart(MainState &state, ChartSurfaces surfaces)
    : m_state(state)
    , m_surfaces(surfaces)
{
}

std::int32_t LiveChart::heightOf(int reading)
{
    return static_cast<std::int32_t>(roundHalfEven(kChartHeight / 256.0 * reading));
}

bool LiveChart::isBeyond(double height, int squares) const
{
    if (squares < 0 || squares > 5)
        return false;
    const double t = m_state.peakThresholds[squares];
    return height > t || height < kChartHeight - t;
}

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

void LiveChart::drawChartGrid()
{
    if (m_state.separateTideChart)
        drawTideGrid();
    drawGrid(*m_surfaces.chart, *m_surfaces.frame);

    const double fh = m_surfaces.frame->scaleHeight();
    m_surfaces.frame->line(30, fh - 400, 630, fh - 400, kRed, 1);
    m_surfaces.frame->line(30, fh - 350, 30, fh - 450, kRed, 1);
    m_surfaces.frame->line(630, fh - 350, 630, fh - 450, kRed, 1);

    captionUpdate(m_state);
}

void LiveChart::drawTideGrid()
{
    if (m_surfaces.tideChart && m_surfaces.tideFrame)
        drawGrid(*m_surfaces.tideChart, *m_surfaces.tideFrame);
}

void LiveChart::startSweep()
{
    MainState &s = m_state;
    s.xPrev = 0;
    s.xCurrent = s.xStep;
    s.yPrevIncrespature = kChartHeight - heightOf(s.sampleBuffer[s.idxIncrespature]);
    s.yPrevMarea = kChartHeight - heightOf(s.sampleBuffer[s.idxMarea]);
}

void LiveChart::lampUpdate(std::int32_t height)
{
    for (int n = 0; n <= 4; ++n) {
        if (isBeyond(height, n)) {
            m_state.alertLit[4 - n] = true;
            m_state.alertPermLit[4 - n] = true;
        }
    }
}

void LiveChart::plotReading()
{
    MainState &s = m_state;
    const double h = kChartHeight;

    if (s.channelEnabled[0]) {
        const std::int32_t y = heightOf(s.sampleBuffer[s.idxIncrespature]);
        lampUpdate(y);
        s.yIncrespature = static_cast<std::int32_t>(h) - y;
        if (s.yPrevIncrespature == 0)
            s.yPrevIncrespature = s.yIncrespature;
        const bool trigger = s.triggerEnabled && s.triggerSquares > 0 && isBeyond(s.yIncrespature, s.triggerSquares);
        const QColor colour = colourFromValue(trigger ? kOrange : s.colourIncrespature);
        m_surfaces.chart->line(s.xPrev, s.yPrevIncrespature, s.xCurrent, s.yIncrespature, colour, 1);
    }

    if (s.channelEnabled[1]) {
        s.yMarea = static_cast<std::int32_t>(h) - heightOf(s.sampleBuffer[s.idxMarea]);
        if (s.yPrevMarea == 0)
            s.yPrevMarea = s.yMarea;
        ChartSurface *target = (s.separateTideChart && m_surfaces.tideChart) ? m_surfaces.tideChart : m_surfaces.chart;
        target->line(s.xPrev, s.yPrevMarea, s.xCurrent, s.yMarea, colourFromValue(s.colourMarea), 1);
    }

    s.yPrevIncrespature = s.yIncrespature;
    s.yPrevMarea = s.yMarea;
    s.xPrev = s.xCurrent;
    s.xCurrent = s.xCurrent + s.xStep;
}

bool LiveChart::toggleTideChart()
{
    if (m_state.separateTideChart) {
        m_state.separateTideChart = false;
        return false;
    }
    m_state.separateTideChart = true;
    drawTideGrid();
    return true;
}

void LiveChart::clearAlertLamps()
{
    m_state.alertLit.fill(false);
}

void LiveChart::clearPermanentLamps()
{
    m_state.alertPermLit.fill(false);
}

} // namespace zelvane
