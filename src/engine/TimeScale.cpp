/*
 * Holds the time-scale settings of MainState and the buttons that step through them. Each table
 * keeps in its first entry the highest index its "+"/"in" button may reach, and the values sit
 * from index 1 on. After any change of seconds per screen or zoom, captionUpdate recomputes
 * seconds per square and both captions from what the chart can actually show. It uses xStepFor for
 * this, the same step the chart draws with.
 */
#include "engine/TimeScale.h"

#include "engine/ChartTrace.h"

#include "core/Numbers.h"

#include <cmath>
#include <limits>

#include <QCoreApplication>

namespace zelvane {

void applyDefaults(MainState &s)
{
    s.samplesPerRecord = 512;

    s.secondsTable.fill(0);
    // Entry 0 (11) is the highest index freqPlus can reach, not a number of seconds.
    const double seconds[] = {11, 0.1, 0.2, 0.4, 1, 2, 4, 10, 20, 40, 100, 200, 400};
    for (int i = 0; i < 13; ++i)
        s.secondsTable[i] = seconds[i];

    s.idxZoom = 2;
    s.zoomTable.fill(0);
    // Entry 0 (17) is the highest index zoomIn can reach.
    const double zooms[] = {17, 0.5, 1, 2, 4, 6, 8, 10, 14, 20, 30, 40, 100, 200, 400, 600, 800, 1000};
    for (int i = 0; i < 18; ++i)
        s.zoomTable[i] = zooms[i];
    s.xZoom = s.zoomTable[s.idxZoom];

    // Index 8 is 20 s per screen, and zoom index 2 is a factor of 1, so the default square is 1 s.
    s.idxSeconds = 8;
    s.playbackSpeed = 4;
    s.secondsPerScreen = s.secondsTable[s.idxSeconds];
    s.secondsPerSquare = s.secondsPerScreen / 20;
    s.fullScaleVolt = 6;
    s.nsampleSec = 100;
    s.markPending = false;
}

void captionUpdate(MainState &s)
{
    // The chart steps by whole twips, so a screen may hold more than was
    // asked for (at 100 readings a second, 120 s for 100 or 200): the
    // captions say what it really holds.
    const std::int16_t step = xStepFor(kChartWidth, s.nsampleSec, s.secondsPerScreen);
    // At 100 readings a second and 100 s per screen, the step is round(12000/10000) = 1, so the
    // screen holds 12000/100 = 120 s. A zero step keeps the requested seconds.
    const double held = step > 0 ? kChartWidth / (double(step) * s.nsampleSec) : s.secondsPerScreen;
    QString screen;
    // With a zoom factor of 2, 20 s held shows "40" per screen and 2 s per square; a zero or
    // negative factor is left out.
    if (s.xZoom > 0) {
        s.secondsPerSquare = held / 20 * s.xZoom;
        screen = formatNumber(held * s.xZoom);
    } else {
        s.secondsPerSquare = held / 20;
        screen = formatNumber(held);
    }
    s.captionScreen = screen + QCoreApplication::translate("zelvane::TimeScale", " Secondi per grafico");
    s.captionSquare = formatNumber(s.secondsPerSquare) + QCoreApplication::translate("zelvane::TimeScale", " Secondi per quadretto");
}

void freqMinus(MainState &s)
{
    // Index 1 is the first value, so it can go no lower.
    if (s.idxSeconds <= 1)
        return;
    s.idxSeconds -= 1;
    s.secondsPerScreen = s.secondsTable[static_cast<std::size_t>(s.idxSeconds)];
    captionUpdate(s);
}

void freqPlus(MainState &s)
{
    if (s.idxSeconds >= s.secondsTable[0] || s.idxSeconds < 0)
        return;
    s.idxSeconds += 1;
    s.secondsPerScreen = s.secondsTable[static_cast<std::size_t>(s.idxSeconds)];
    captionUpdate(s);
}

void zoomOut(MainState &s)
{
    // The index never goes below 1, and an index outside the table is left as it is. The captions
    // are rewritten either way.
    if (s.idxZoom > 1 && s.idxZoom < static_cast<int>(s.zoomTable.size())) {
        s.idxZoom -= 1;
        s.xZoom = s.zoomTable[static_cast<std::size_t>(s.idxZoom)];
    }
    captionUpdate(s);
}

void zoomIn(MainState &s)
{
    if (s.idxZoom < s.zoomTable[0] && s.idxZoom >= 0) {
        s.idxZoom += 1;
        s.xZoom = s.zoomTable[static_cast<std::size_t>(s.idxZoom)];
    }
    captionUpdate(s);
}

void speedSlower(MainState &s)
{
    // Values run from 0 to 8, where a larger value is slower.
    if (s.playbackSpeed < 8)
        s.playbackSpeed += 1;
}

void speedFaster(MainState &s)
{
    if (s.playbackSpeed >= 1)
        s.playbackSpeed -= 1;
}

std::int16_t xStepFor(double scaleWidth, double readingsPerSecond, double secondsPerScreen)
{
    // Both 12000/(100×20) = 6 and a division by zero land here. A zero rate or a zero screen gives
    // infinity and so 0, and so does a negative quotient.
    const double q = scaleWidth / (readingsPerSecond * secondsPerScreen);
    if (!std::isfinite(q) || q <= 0)
        return 0;
    // Quotients that would not fit in a short are held at its maximum instead of wrapping.
    if (q > std::numeric_limits<std::int16_t>::max())
        return std::numeric_limits<std::int16_t>::max();
    return static_cast<std::int16_t>(roundHalfEven(q));
}

} // namespace zelvane
