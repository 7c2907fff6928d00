#pragma once

#include "core/Channels.h"

#include <cstdint>
#include <array>
#include <vector>

namespace zelvane {

class TimeScale;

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

// How the traces look, as the window's check boxes, colour dialogs and
// peak list set them; read at every reading plotted.
struct ChartLook
{
    std::uint32_t colourIncrespature = kChannels[0].defaultColour;
    std::uint32_t colourMarea = kChannels[1].defaultColour;
    std::array<bool, 2> channelEnabled{true, true}; // increspature, marea drawn
    bool triggerEnabled = false;                    // "attiva trig": peaks drawn in orange
    int triggerSquares = 3;                         // squares a peak must pass, 0 when none is chosen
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
    explicit ChartTrace(TimeScale &scale);

    void drawChartGrid();
    void drawTideGrid();
    // Plots `reading` and advances x.
    void plotReading(const Reading &reading);
    // A reading a live session took: plotted at the x step the time scale's
    // rate and seconds per screen give now.
    void plotTaken(const Reading &reading);
    // A new sweep: x back to the left edge, starting heights from the readings
    // of `reading`, so the first segment starts where the trace is.
    void startSweep(const Reading &reading);
    // A new sweep of a playback: the first segment starts at `xFrom` and at
    // the height of the first reading plotted.
    void restartSweep(double xFrom);
    // The horizontal distance between two readings, from the time scale.
    // A step changed part way through a sweep counts the readings left from
    // where the trace is, so the sweep still ends at the right edge.
    void setXStep(std::int16_t step);
    std::int16_t xStep() const { return m_sweep.xStep; }
    // The sweep holds all its readings, or a new screen was asked for: the
    // next reading begins a new screen.
    bool sweepEnded() const { return m_newScreenAsked || m_readingsLeft == 0; }
    // Readings one screen holds at `readingsPerSecond` and `secondsPerScreen`:
    // one per x step across the width, and the one drawn beyond the right
    // edge that ends the sweep (2001 at 100 per second and 20 s). The step is
    // a whole number, so a screen may hold more than rate x seconds. 0 when
    // the step comes out as 0: the trace stands still and never wraps.
    static std::int64_t readingsPerScreen(double readingsPerSecond, double secondsPerScreen);
    // Asks for a new screen before the next reading (a jump to another place
    // of a recording).
    void endSweep() { m_newScreenAsked = true; }
    // Toggles the separate tide chart; true when it is now shown.
    bool toggleTideChart();
    bool separateTideChart() const { return m_separateTideChart; }
    ChartLook &look() { return m_look; }
    const ChartLook &look() const { return m_look; }
    // The alert lamps, index 0 the top lamp: lit on the screen now drawn,
    // and held since they were last cleared.
    const std::array<bool, 5> &alertLit() const { return m_alertLit; }
    const std::array<bool, 5> &alertPermLit() const { return m_alertPermLit; }
    // The record whose readings began the screen now drawn, whichever
    // activity draws it: marks set on the chart go onto it.
    std::int32_t displayedRecord() const { return m_displayedRecord; }
    void setDisplayedRecord(std::int32_t record) { m_displayedRecord = record; }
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
    // The readings still to plot, from the next one's x, until the sweep is full.
    std::int64_t readingsLeftFrom(double xNext) const;
    void lampUpdate(std::int32_t height);

    // Where the last segment ended and the next one ends, in the chart's scale.
    struct Sweep
    {
        std::int16_t xStep = 6;
        double xCurrent = 0;
        double xPrev = 0;
        double yPrevIncrespature = 0;
        double yPrevMarea = 0;
    };

    TimeScale &m_scale; // its captions follow every grid
    ChartLook m_look;
    bool m_separateTideChart = false;
    std::array<bool, 5> m_alertLit{};
    std::array<bool, 5> m_alertPermLit{};
    std::int32_t m_displayedRecord = 0;
    Sweep m_sweep;
    bool m_newScreenAsked = false;
    // Counted down by every reading plotted; kNoEnd while the step is 0.
    static constexpr std::int64_t kNoEnd = -1;
    std::int64_t m_readingsLeft = kNoEnd;
    // The last heights plotted; a channel switched off keeps its own.
    std::int32_t m_yIncrespature = 0;
    std::int32_t m_yMarea = 0;
    bool m_keep = false;
    bool m_hasTideChart = false;
    std::vector<ChartStroke> m_strokes;
};

} // namespace zelvane
