#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace zelvane {

// The numbers of the boxes that running loops read on every pass. The window
// writes them as the user types (text that is not a number counts as 0), so
// a number changed between two passes applies from the next one.
struct ScaleSettings
{
    double nsampleSec = 100;      // readings per second
    double secondsPerScreen = 20; // width of the chart in seconds
    double xZoom = 1;             // horizontal zoom factor
    double playbackSpeed = 4;     // playback delay, 0 (fastest) to 8
    bool durationEnabled = false; // the session ends after durationMinutes
    double durationMinutes = 0;
};

// The chart's time scale: the tables the buttons of the frames " Frequenza"
// and "Velocità " step through, the numbers they set and the captions that
// say what a screen and a grid square span. The window owns it; the engines
// read its settings.
class TimeScale
{
public:
    TimeScale() { applyDefaults(); }

    // The defaults procedure: tables, indices, time scale, rate.
    void applyDefaults();

    // Writes the seconds per square and the two chart captions from the
    // seconds per screen and the zoom factor. Run by every grid redraw and
    // by the time-scale buttons.
    void captionUpdate();

    // The indices step through the tables and are not kept in step with
    // what is typed into the boxes: the next press steps from the index.
    void freqMinus();   // "-": fewer seconds per screen
    void freqPlus();    // "+": more seconds per screen
    void zoomOut();     // "out"
    void zoomIn();      // "in"
    void speedSlower(); // "-": a longer delay, up to 8
    void speedFaster(); // "+": a shorter delay, down to 0

    ScaleSettings &settings() { return m_settings; }
    const ScaleSettings &settings() const { return m_settings; }

    double secondsPerSquare() const { return m_secondsPerSquare; }
    const QString &captionScreen() const { return m_captionScreen; } // "20 Secondi per grafico"
    const QString &captionSquare() const { return m_captionSquare; } // "1 Secondi per quadretto"

    // Entry 0 of each table holds the highest index the buttons reach.
    using Table = std::array<double, 21>;
    const Table &secondsTable() const { return m_secondsTable; }
    const Table &zoomTable() const { return m_zoomTable; }
    int secondsIndex() const { return m_idxSeconds; }
    int zoomIndex() const { return m_idxZoom; }

private:
    ScaleSettings m_settings;
    Table m_secondsTable{};
    std::int16_t m_idxSeconds = 8;
    Table m_zoomTable{};
    std::int16_t m_idxZoom = 2;
    double m_secondsPerSquare = 1;
    QString m_captionScreen;
    QString m_captionSquare;
};

// Chart x advance per drawn point: round(12000 / (rate x seconds per screen)),
// 0 when either is 0 or the quotient is not a number.
std::int16_t xStepFor(double scaleWidth, double readingsPerSecond, double secondsPerScreen);

} // namespace zelvane
