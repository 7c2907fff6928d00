#pragma once

#include "engine/overview/OverviewView.h"
#include "engine/overview/RecordingLedger.h"

#include <QColor>
#include <QImage>
#include <QRect>

#include <optional>
#include <vector>

class QFontMetrics;
class QPainter;

namespace zelvane {

// How the strip looks: the chart's background and trace colours, the
// database marks of the recording and the record on screen.
struct OverviewStyle
{
    QColor background{0, 64, 0};             // the chart's dark green
    QColor increspatura{255, 255, 0};        // colours file, line 1
    QColor marea{255, 255, 255};             // colours file, line 2
    QColor centreLine{0, 0, 255};
    QColor databaseMark{255, 0, 0};          // marks of the database: ticks from the top
    QColor recordedMark{255, 128, 0};        // mark flags in the file: ticks from the lanes' foot
    QColor pause{160, 160, 160};             // a pause: a grey break across both lanes
    QColor cursor{0, 255, 255};
    QColor axis{0, 0, 0};
    QColor axisText{0, 255, 0};
    QColor loss{255, 0, 255};                // readings lost (ledger): a line with a square on the lanes' border
    QColor stall{120, 170, 255};             // the reading path stood still (ledger): a dashed line
    // The surroundings' traces: temperature, humidity, light, and any other quantity.
    QColor temperature{255, 120, 80};
    QColor humidity{80, 200, 255};
    QColor light{255, 230, 120};
    QColor otherQuantity{200, 160, 255};
    QColor environmentColour(const QString &name) const;
    std::vector<qint64> databaseMarks;       // record numbers
};

// Where things go in a picture of `size`: the increspatura lane on top, the
// marea lane below it, then one lane per quantity of the surroundings (two
// fifths of the height between them), the time axis at the foot
// (kAxisHeight pixels).
struct OverviewLayout
{
    static constexpr int kAxisHeight = 18;
    explicit OverviewLayout(QSize size, int environmentLanes = 0);
    QRect lane[2];
    std::vector<QRect> environment;
    QRect axis;
    int signalBottom() const { return lane[1].bottom(); }
    // The row of reading v (0..255) in a lane: 255 at the top row, 0 at the bottom one.
    int yOf(int lane, int v) const;
};

// A time label along the bottom: its text and where it starts.
struct OverviewLabel
{
    int left = 0;
    int width = 0;
    QString text;
};
// The labels of `ticks` in a strip `width` pixels wide, each just right of
// its tick. A label that would run past the right edge ends at the edge; one
// that would touch the label before it (ticks close together on either side
// of a pause) is left out, and a date it would have shown goes to the next.
std::vector<OverviewLabel> overviewLabels(const std::vector<OverviewTick> &ticks, int width,
                                          const QFontMetrics &metrics);

// Marks are ticks 3 pixels wide, so the 1-pixel cursor never hides one.
inline constexpr int kOverviewMarkWidth = 3;

// Draws the strip of `view` into `image` (its size is the picture's; an
// image not in Format_RGB32 is replaced by one that is), with the losses,
// stalls and surroundings of `ledger` when given.
// False only when the readings in view could not be read from the file.
bool drawOverview(QImage &image, RecordingOverview &overview, const OverviewView &view, const OverviewStyle &style,
                  QString *error = nullptr, const RecordingLedger *ledger = nullptr);
// The label of a surroundings lane: "T 18.5 - 24 °C".
QString environmentRangeText(const EnvironmentTrace &trace);
// The value of `trace` held at `reading`; nullopt before its first one.
std::optional<double> environmentValueAt(const EnvironmentTrace &trace, double reading);
// The record on screen as a line across both lanes; nothing when it is out of view.
void drawOverviewCursor(QPainter &painter, QSize size, const OverviewView &view, qint64 record,
                        const OverviewStyle &style);

} // namespace zelvane
