#pragma once

#include "engine/live/ChartTrace.h"
#include "platform/ChartSurface.h"

namespace zelvane {

// The four pictures the traces are drawn on: the main chart and its black
// frame, and the same pair in the separate tide chart window.
struct ChartSurfaces
{
    ChartSurface *chart = nullptr;     // the main window's chart, 12000 x 6000
    ChartSurface *frame = nullptr;     // the black frame around it, 12600 x 3780
    ChartSurface *tideChart = nullptr; // the separate tide chart
    ChartSurface *tideFrame = nullptr; // the frame around the tide chart
};

// The strip chart on screen: draws what the sessions and playback queued on
// their ChartTrace. The window calls drawPending() once per step, before it
// repaints the pictures.
class LiveChart
{
public:
    // Asks `trace` to keep its strokes for this chart.
    LiveChart(ChartTrace &trace, ChartSurfaces surfaces);

    // Draws every stroke queued since the last call.
    void drawPending();

    ChartSurfaces &surfaces() { return m_surfaces; }

private:
    void drawGrid(ChartSurface &chart, ChartSurface &frame);

    ChartTrace &m_trace;
    ChartSurfaces m_surfaces;
};

} // namespace zelvane
