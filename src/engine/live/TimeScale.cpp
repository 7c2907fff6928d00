/*
 * Holds the chart's time-scale settings together with the two step tables and the indices the
 * buttons walk, and rebuilds the seconds per square and the captions from them. applyDefaults
 * fills the tables, each with its top reachable index in entry 0, and starts at seconds index 8
 * (20 s) and zoom index 2 (factor 1). The frequency and zoom steps each change one setting and
 * then call captionUpdate, which uses xStepFor to learn how many seconds the chart really shows.
 */
#include "engine/live/TimeScale.h"

#include "engine/live/ChartTrace.h"

#include "core/Numbers.h"

#include <cmath>
#include <limits>

#include <QCoreApplication>

namespace zelvane {

void TimeScale::applyDefaults()
{
    ScaleSettings &s = m_settings;
    m_secondsTable.fill(0);
    // Entry 0 is the cap freqPlus compares against, so the buttons step from index 1 (0.1 s) to
    // index 11 (200 s).
    const double seconds[] = {11, 0.1, 0.2, 0.4, 1, 2, 4, 10, 20, 40, 100, 200, 400};
    for (int i = 0; i < 13; ++i)
        m_secondsTable[i] = seconds[i];

    m_idxZoom = 2;
    m_zoomTable.fill(0);
    const double zooms[] = {17, 0.5, 1, 2, 4, 6, 8, 10, 14, 20, 30, 40, 100, 200, 400, 600, 800, 1000};
    for (int i = 0; i < 18; ++i)
        m_zoomTable[i] = zooms[i];
    s.xZoom = m_zoomTable[m_idxZoom];

    m_idxSeconds = 8;
    s.playbackSpeed = 4;
    s.secondsPerScreen = m_secondsTable[m_idxSeconds];
    // Twenty squares span a screen, so 20 s gives 1 s per square.
    m_secondsPerSquare = s.secondsPerScreen / 20;
    s.nsampleSec = 100;
}

void TimeScale::captionUpdate()
{
    const ScaleSettings &s = m_settings;
    // The chart steps by whole twips, so a screen may hold more than was
    // asked for (at 100 readings a second, 120 s for 100 or 200): the
    // captions say what it really holds.
    const std::int16_t step = xStepFor(kChartWidth, s.nsampleSec, s.secondsPerScreen);
    // A step of 0 keeps the asked seconds. For example, at 100 readings a second on the 12000-wide
    // chart, 200 s gives 12000 / 20000 = 0.6, which rounds to step 1, so 120 s are held.
    const double held = step > 0 ? kChartWidth / (double(step) * s.nsampleSec) : s.secondsPerScreen;
    QString screen;
    if (s.xZoom > 0) {
        // Zoom scales both values: 20 s held at zoom 2 captions 40 s and 2 s per square. A zoom
        // typed as 0 or less counts as 1.
        m_secondsPerSquare = held / 20 * s.xZoom;
        screen = formatNumber(held * s.xZoom);
    } else {
        m_secondsPerSquare = held / 20;
        screen = formatNumber(held);
    }
    m_captionScreen = screen + QCoreApplication::translate("zelvane::TimeScale", " Secondi per grafico");
    m_captionSquare = formatNumber(m_secondsPerSquare) + QCoreApplication::translate("zelvane::TimeScale", " Secondi per quadretto");
}

void TimeScale::freqMinus()
{
    // The index stops at 1, the 0.1 s entry.
    if (m_idxSeconds <= 1)
        return;
    m_idxSeconds -= 1;
    m_settings.secondsPerScreen = m_secondsTable[static_cast<std::size_t>(m_idxSeconds)];
    captionUpdate();
}

void TimeScale::freqPlus()
{
    // The index stops at entry 0's value, so the last press lands on index 11.
    if (m_idxSeconds >= m_secondsTable[0] || m_idxSeconds < 0)
        return;
    m_idxSeconds += 1;
    m_settings.secondsPerScreen = m_secondsTable[static_cast<std::size_t>(m_idxSeconds)];
    captionUpdate();
}

void TimeScale::zoomOut()
{
    // The index stops at 1, and the captions are rebuilt even when no step was taken.
    if (m_idxZoom > 1 && m_idxZoom < static_cast<int>(m_zoomTable.size())) {
        m_idxZoom -= 1;
        m_settings.xZoom = m_zoomTable[static_cast<std::size_t>(m_idxZoom)];
    }
    captionUpdate();
}

void TimeScale::zoomIn()
{
    if (m_idxZoom < m_zoomTable[0] && m_idxZoom >= 0) {
        m_idxZoom += 1;
        m_settings.xZoom = m_zoomTable[static_cast<std::size_t>(m_idxZoom)];
    }
    captionUpdate();
}

void TimeScale::speedSlower()
{
    if (m_settings.playbackSpeed < 8)
        m_settings.playbackSpeed += 1;
}

void TimeScale::speedFaster()
{
    // The delay reaches 0 from 1; a typed value below 1 is left as it is.
    if (m_settings.playbackSpeed >= 1)
        m_settings.playbackSpeed -= 1;
}

std::int16_t xStepFor(double scaleWidth, double readingsPerSecond, double secondsPerScreen)
{
    const double q = scaleWidth / (readingsPerSecond * secondsPerScreen);
    // A zero rate or zero seconds gives infinity or NaN here, and the result is 0.
    if (!std::isfinite(q) || q <= 0)
        return 0;
    // Clamping before the cast keeps huge quotients at the int16 maximum.
    if (q > std::numeric_limits<std::int16_t>::max())
        return std::numeric_limits<std::int16_t>::max();
    // Halves round to even: 0.5 gives 0, which callers treat as no step, and 2.5 gives 2.
    return static_cast<std::int16_t>(roundHalfEven(q));
}

} // namespace zelvane
