#pragma once

#include "engine/MainState.h"
#include "platform/ChartSurface.h"

namespace zelvane {

// The four pictures the traces are drawn on: the main chart and its black
// frame, and the same pair in the separate tide chart window.
struct ChartSurfaces
{
    ChartSurface *chart = nullptr;     // Picture1 of Form1, 12000 x 6000
    ChartSurface *frame = nullptr;     // Picture2 of Form1, 12600 x 3780
    ChartSurface *tideChart = nullptr; // Picture1 of Form2
    ChartSurface *tideFrame = nullptr; // Picture2 of Form2
};

inline constexpr double kChartWidth = 12000;
inline constexpr double kChartHeight = 6000;
inline constexpr double kFrameWidth = 12600;
inline constexpr double kFrameHeight = 3780;
inline constexpr double kSquare = 600;
inline constexpr std::uint32_t kOrange = 33023;        // red 255, green 128, blue 0
inline constexpr std::uint32_t kChartBackColour = 16384; // dark green: red 0, green 64, blue 0

// The strip chart: grid, the per-reading plot of both traces, and the alert
// lamps that the increspature trace lights. Shared by the live session, the
// scheduled session and playback.
class LiveChart
{
public:
    LiveChart(MainState &state, ChartSurfaces surfaces);

    void drawChartGrid();
    void drawTideGrid();
    // Draws the readings now in sampleBuffer and advances x.
    void plotReading();
    // A new sweep: x back to the left edge, starting heights from the readings
    // now in sampleBuffer, so the first segment starts where the trace is.
    void startSweep();
    // Toggles the separate tide chart; true when it is now shown.
    bool toggleTideChart();
    void clearAlertLamps();     // lbl_alert to white
    void clearPermanentLamps(); // lbl_alertPerm to white

    // Height above the bottom edge of a reading 0..255, rounded half to even.
    static std::int32_t heightOf(int reading);
    // A height is beyond n squares when it lies more than n squares from the
    // centre line, above or below.
    bool isBeyond(double height, int squares) const;

    ChartSurfaces &surfaces() { return m_surfaces; }

private:
    void drawGrid(ChartSurface &chart, ChartSurface &frame);
    void lampUpdate(std::int32_t height);

    MainState &m_state;
    ChartSurfaces m_surfaces;
};

} // namespace zelvane
