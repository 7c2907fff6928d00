#pragma once

#include "engine/MainState.h"

#include <cstdint>
#include <vector>

namespace zelvane {

inline constexpr double kChartWidth = 12000;
inline constexpr double kChartHeight = 6000;
inline constexpr double kFrameWidth = 12600;
inline constexpr double kFrameHeight = 3780;
inline constexpr double kSquare = 600;
inline constexpr std::uint32_t kOrange = 33023;        // red 255, green 128, blue 0
inline constexpr std::uint32_t kChartBackColour = 16384; // dark green: red 0, green 64, blue 0

// One thing the strip chart must draw, in the chart's logical scale.
struct ChartStroke
{
    enum class Kind {
        Grid, // clear the chart and its frame, then draw the grid
        Line, // a segment of a trace, or the red line of a mark
    };
    Kind kind = Kind::Line;
    // On the separate tide chart and its frame.
    bool tide = false;
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    std::uint32_t colour = 0; // blue * 65536 + green * 256 + red
};

// The strip chart as the live session, the scheduled session and playback
// work it out: the sweeps across the grid, where each reading lands, the
// alert lamps the increspature trace lights and the trigger's colour.
// Nothing is drawn here. Each stroke is queued, and the chart in render/
// draws what has arrived once per step, so drawing never holds up a reading.
// A grid drops the lines queued for its chart before it, so the queue holds
// at most one sweep; strokes are kept only once a chart has asked for
// them (keepStrokes), so a session that nobody watches keeps none.
class ChartTrace
{
public:
    explicit ChartTrace(MainState &state);

    void drawChartGrid();
    void drawTideGrid();
    // Plots the readings now in sampleBuffer and advances x.
    void plotReading();
    // A new sweep: x back to the left edge, starting heights from the readings
    // now in sampleBuffer, so the first segment starts where the trace is.
    void startSweep();
    // Toggles the separate tide chart; true when it is now shown.
    bool toggleTideChart();
    void clearAlertLamps();     // the peak lamps to white
    void clearPermanentLamps(); // the held peak lamps to white
    // The red line a mark leaves across the middle of the chart.
    void markLine();

    // Height above the bottom edge of a reading 0..255, rounded half to even;
    // the lamps and the trigger judge it by the peak rule (isBeyondSquares).
    static std::int32_t heightOf(int reading);

    // A chart asks for the strokes; without a tide chart of its own the
    // tide trace is queued for the main chart.
    void keepStrokes(bool hasTideChart)
    {
        m_keep = true;
        m_hasTideChart = hasTideChart;
    }
    // The strokes queued since the last call, oldest first.
    std::vector<ChartStroke> takeStrokes();

private:
    void add(const ChartStroke &stroke);
    void lampUpdate(std::int32_t height);

    MainState &m_state;
    bool m_keep = false;
    bool m_hasTideChart = false;
    std::vector<ChartStroke> m_strokes;
};

} // namespace zelvane
