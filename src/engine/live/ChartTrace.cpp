/*
 * Works out the strip chart's geometry and queues what to draw, without drawing it. Each plotted
 * reading adds one line segment per enabled channel, from the previous x and heights to the
 * current ones, then moves x right by the step. m_readingsLeft counts the readings down, and
 * sweepEnded() reports the end of the sweep so the session can queue a new grid and call
 * startSweep(). Strokes are queued only after keepStrokes(), and a queued grid drops the lines
 * already queued for the same chart. Increspature heights also light the alert lamps.
 */
#include "engine/live/ChartTrace.h"

#include "core/Numbers.h"
#include "core/PeakSearch.h"
#include "engine/live/TimeScale.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zelvane {

namespace {
constexpr std::uint32_t kMarkRed = 255;
} // namespace

ChartTrace::ChartTrace(TimeScale &scale)
    : m_scale(scale)
{
}

std::int32_t ChartTrace::heightOf(int reading)
{
    // Each reading unit is 6000 / 256 = 23.4375 high, so reading 128 gives exactly 3000 and
    // reading 255 gives 5976.5625, which rounds to 5977.
    return static_cast<std::int32_t>(roundHalfEven(kChartHeight / 256.0 * reading));
}

void ChartTrace::add(const ChartStroke &stroke)
{
    // Until a chart calls keepStrokes(), every stroke is dropped here.
    if (!m_keep)
        return;
    // A grid clears its chart: the lines queued for that chart would never show.
    if (stroke.kind == ChartStroke::Kind::Grid)
        std::erase_if(m_strokes, [&stroke](const ChartStroke &s) {
            // Only lines of the same chart go, matched by the tide flag. Older grids stay, and so
            // do lines of the other chart.
            return s.kind == ChartStroke::Kind::Line && s.tide == stroke.tide;
        });
    m_strokes.push_back(stroke);
}

std::vector<ChartStroke> ChartTrace::takeStrokes()
{
    // Hands over the queue and leaves it empty, so each stroke is taken once.
    return std::exchange(m_strokes, {});
}

void ChartTrace::drawChartGrid()
{
    // The tide grid is queued first, then the main one, and the time scale's captions follow the
    // new grid.
    if (m_separateTideChart)
        drawTideGrid();
    add({ChartStroke::Kind::Grid, false});
    m_scale.captionUpdate();
}

void ChartTrace::drawTideGrid()
{
    if (m_hasTideChart)
        add({ChartStroke::Kind::Grid, true});
}

std::int64_t ChartTrace::readingsPerScreen(double readingsPerSecond, double secondsPerScreen)
{
    const std::int16_t step = xStepFor(kChartWidth, readingsPerSecond, secondsPerScreen);
    if (step <= 0)
        return 0;
    // With a step of 6, this gives 12000 / 6 + 1 = 2001.
    return static_cast<std::int64_t>(kChartWidth) / step + 1;
}

std::int64_t ChartTrace::readingsLeftFrom(double xNext) const
{
    // The reading plotted at x ends the sweep when x lies beyond the right edge.
    if (xNext > kChartWidth)
        return 1;
    // With a step of 0 the count stays at kNoEnd, so only endSweep() can end the sweep.
    if (m_sweep.xStep <= 0)
        return kNoEnd;
    // With the next x at 6 and a step of 6: floor(11994 / 6) + 2 = 2001. That is the 2000 readings
    // from x 6 to 12000, plus the one beyond the edge.
    return static_cast<std::int64_t>(std::floor((kChartWidth - xNext) / m_sweep.xStep)) + 2;
}

void ChartTrace::setXStep(std::int16_t step)
{
    if (step == m_sweep.xStep)
        return;
    m_sweep.xStep = step;
    // The next reading still lands where the old step put it.
    if (m_readingsLeft != 0)
        m_readingsLeft = readingsLeftFrom(m_sweep.xCurrent);
}

void ChartTrace::startSweep(const Reading &reading)
{
    m_newScreenAsked = false;
    m_sweep.xPrev = 0;
    // The first segment runs from the left edge to one step in.
    m_sweep.xCurrent = m_sweep.xStep;
    m_readingsLeft = readingsLeftFrom(m_sweep.xCurrent);
    // The chart's y grows downward, so a height is stored as its distance from the top.
    m_sweep.yPrevIncrespature = kChartHeight - heightOf(reading[0]);
    m_sweep.yPrevMarea = kChartHeight - heightOf(reading[1]);
}

void ChartTrace::restartSweep(double xFrom)
{
    m_newScreenAsked = false;
    m_sweep.xPrev = xFrom;
    m_sweep.xCurrent = m_sweep.xStep;
    m_readingsLeft = readingsLeftFrom(m_sweep.xCurrent);
    // A height of 0 makes the first reading start its own segment.
    m_sweep.yPrevIncrespature = 0;
    m_sweep.yPrevMarea = 0;
}

void ChartTrace::lampUpdate(std::int32_t height)
{
    // Both lamp sets get lamp 4 - n for each square count n from 0 to 4 that the height passes, so
    // n = 4 lights the top lamp.
    for (int n = 0; n <= 4; ++n) {
        if (isBeyondSquares(height, n)) {
            m_alertLit[4 - n] = true;
            m_alertPermLit[4 - n] = true;
        }
    }
}

void ChartTrace::plotReading(const Reading &reading)
{
    const ChartLook &look = m_look;
    Sweep &w = m_sweep;
    const double h = kChartHeight;

    // A channel switched off keeps its last height, so the trace goes on
    // from there when it is switched on again.
    if (look.channelEnabled[0]) {
        const std::int32_t y = heightOf(reading[0]);
        lampUpdate(y);
        m_yIncrespature = static_cast<std::int32_t>(h) - y;
        if (w.yPrevIncrespature == 0)
            w.yPrevIncrespature = m_yIncrespature;
        // A square count of 0 means none was chosen, so it turns the orange trigger colour off.
        const bool trigger = look.triggerEnabled && look.triggerSquares > 0 && isBeyondSquares(m_yIncrespature, look.triggerSquares);
        add({ChartStroke::Kind::Line, false, w.xPrev, w.yPrevIncrespature, w.xCurrent, double(m_yIncrespature),
             trigger ? kOrange : look.colourIncrespature});
    }

    if (look.channelEnabled[1]) {
        m_yMarea = static_cast<std::int32_t>(h) - heightOf(reading[1]);
        if (w.yPrevMarea == 0)
            w.yPrevMarea = m_yMarea;
        // The marea segment goes to the tide chart only while that chart is both shown and
        // present. Otherwise it is drawn on the main chart.
        add({ChartStroke::Kind::Line, m_separateTideChart && m_hasTideChart, w.xPrev, w.yPrevMarea, w.xCurrent, double(m_yMarea),
             look.colourMarea});
    }

    w.yPrevIncrespature = m_yIncrespature;
    w.yPrevMarea = m_yMarea;
    w.xPrev = w.xCurrent;
    w.xCurrent = w.xCurrent + w.xStep;
    // The count stops at 0, and kNoEnd (-1) is never counted down.
    if (m_readingsLeft > 0)
        --m_readingsLeft;
}

void ChartTrace::plotTaken(const Reading &reading)
{
    const ScaleSettings &s = m_scale.settings();
    // The step is worked out again for every reading, and setXStep() ignores a step that has not
    // changed.
    setXStep(xStepFor(kChartWidth, s.nsampleSec, s.secondsPerScreen));
    plotReading(reading);
}

bool ChartTrace::toggleTideChart()
{
    // Hiding the tide chart queues nothing. Showing it queues a fresh tide grid.
    if (m_separateTideChart) {
        m_separateTideChart = false;
        return false;
    }
    m_separateTideChart = true;
    drawTideGrid();
    return true;
}

void ChartTrace::clearAlertLamps()
{
    m_alertLit.fill(false);
}

void ChartTrace::clearPermanentLamps()
{
    m_alertPermLit.fill(false);
}

void ChartTrace::markLine()
{
    const double middle = kChartWidth / 2;
    // A vertical line from the bottom edge to the top at x 6000, always on the main chart.
    add({ChartStroke::Kind::Line, false, middle, kChartHeight, middle, 0, kMarkRed});
}

} // namespace zelvane
