/*
 * Works out the strip chart's drawing as a queue of ChartStroke values instead of drawing. It
 * reads and updates sweep positions, previous heights, lamps and colours in the shared MainState.
 * startSweep resets x and the starting heights. Each plotReading then adds one segment per enabled
 * channel and moves x on by xStep. Grids, marks and tide toggles add strokes through add, which
 * keeps nothing until keepStrokes has run. The chart collects the queue with takeStrokes.
 */
#include "engine/ChartTrace.h"

#include "core/Numbers.h"
#include "core/PeakSearch.h"
#include "engine/TimeScale.h"

#include <algorithm>
#include <utility>

namespace zelvane {

namespace {
constexpr std::uint32_t kMarkRed = 255;
} // namespace

ChartTrace::ChartTrace(MainState &state)
    : m_state(state)
{
}

std::int32_t ChartTrace::heightOf(int reading)
{
    // Scales 0..255 onto 0..6000 at 23.4375 per step: a reading of 128 gives 3000, and 255 gives
    // 5976.5625, which becomes 5977.
    return static_cast<std::int32_t>(roundHalfEven(kChartHeight / 256.0 * reading));
}

void ChartTrace::add(const ChartStroke &stroke)
{
    // Strokes are dropped until a chart calls keepStrokes, so an unwatched session never grows the
    // queue.
    if (!m_keep)
        return;
    // A grid clears its chart: the lines queued for that chart would never show.
    if (stroke.kind == ChartStroke::Kind::Grid)
        std::erase_if(m_strokes, [&stroke](const ChartStroke &s) {
            return s.kind == ChartStroke::Kind::Line && s.tide == stroke.tide;
        });
    m_strokes.push_back(stroke);
}

std::vector<ChartStroke> ChartTrace::takeStrokes()
{
    // Leaves the queue empty, so each stroke is handed over exactly once.
    return std::exchange(m_strokes, {});
}

void ChartTrace::drawChartGrid()
{
    // The tide grid is queued first, and only while the tide chart is shown separately.
    if (m_state.separateTideChart)
        drawTideGrid();
    add({ChartStroke::Kind::Grid, false});
    captionUpdate(m_state);
}

void ChartTrace::drawTideGrid()
{
    if (m_hasTideChart)
        add({ChartStroke::Kind::Grid, true});
}

void ChartTrace::startSweep()
{
    MainState &s = m_state;
    s.xPrev = 0;
    s.xCurrent = s.xStep;
    // Chart y counts down from the top edge, so a height is subtracted from kChartHeight.
    s.yPrevIncrespature = kChartHeight - heightOf(s.sampleBuffer[s.idxIncrespature]);
    s.yPrevMarea = kChartHeight - heightOf(s.sampleBuffer[s.idxMarea]);
}

void ChartTrace::lampUpdate(std::int32_t height)
{
    for (int n = 0; n <= 4; ++n) {
        if (isBeyondSquares(height, n)) {
            // Index 4 - n maps n = 0 to lamp 4 and n = 4 to lamp 0. The held lamp is lit with the
            // transient one and is cleared only by clearPermanentLamps.
            m_state.alertLit[4 - n] = true;
            m_state.alertPermLit[4 - n] = true;
        }
    }
}

void ChartTrace::plotReading()
{
    MainState &s = m_state;
    const double h = kChartHeight;

    if (s.channelEnabled[0]) {
        const std::int32_t y = heightOf(s.sampleBuffer[s.idxIncrespature]);
        lampUpdate(y);
        s.yIncrespature = static_cast<std::int32_t>(h) - y;
        // For readings 0..255 y stays within 23..6000, so 0 means no previous height yet; the
        // first segment is then drawn flat.
        if (s.yPrevIncrespature == 0)
            s.yPrevIncrespature = s.yIncrespature;
        // The segment turns orange when the trigger is on with a positive square count and the
        // point passes that count.
        const bool trigger = s.triggerEnabled && s.triggerSquares > 0 && isBeyondSquares(s.yIncrespature, s.triggerSquares);
        add({ChartStroke::Kind::Line, false, s.xPrev, s.yPrevIncrespature, s.xCurrent, double(s.yIncrespature),
             trigger ? kOrange : s.colourIncrespature});
    }

    if (s.channelEnabled[1]) {
        s.yMarea = static_cast<std::int32_t>(h) - heightOf(s.sampleBuffer[s.idxMarea]);
        if (s.yPrevMarea == 0)
            s.yPrevMarea = s.yMarea;
        // The tide line goes to its own chart only when that chart is both shown and exists;
        // otherwise it lands on the main chart.
        add({ChartStroke::Kind::Line, s.separateTideChart && m_hasTideChart, s.xPrev, s.yPrevMarea, s.xCurrent, double(s.yMarea),
             s.colourMarea});
    }

    // These update even for a disabled channel, carrying its last y forward.
    s.yPrevIncrespature = s.yIncrespature;
    s.yPrevMarea = s.yMarea;
    s.xPrev = s.xCurrent;
    s.xCurrent = s.xCurrent + s.xStep;
}

bool ChartTrace::toggleTideChart()
{
    if (m_state.separateTideChart) {
        m_state.separateTideChart = false;
        return false;
    }
    m_state.separateTideChart = true;
    // Showing the tide chart queues its grid, so it starts clean; hiding it queues nothing.
    drawTideGrid();
    return true;
}

void ChartTrace::clearAlertLamps()
{
    m_state.alertLit.fill(false);
}

void ChartTrace::clearPermanentLamps()
{
    m_state.alertPermLit.fill(false);
}

void ChartTrace::markLine()
{
    const double middle = kChartWidth / 2;
    // A vertical line at x 6000, from the bottom edge (6000) to the top (0).
    add({ChartStroke::Kind::Line, false, middle, kChartHeight, middle, 0, kMarkRed});
}

} // namespace zelvane
