/*
 * Renders a recording's overview strip into an image. The top two lanes hold the increspatura and
 * marea envelopes, one vertical span per pixel column, with optional lanes for the surroundings
 * below them and a time axis at the foot. OverviewLayout divides the height. drawOverview fetches
 * the columns through overviewColumns and paints the background with a QPainter. It then ends the
 * painter, writes the envelopes straight into the pixels, and begins painting again for the
 * pauses, ledger marks, mark ticks and axis labels. Record numbers become x through xOfRecord,
 * where record 2 is reading 0. drawOverviewCursor draws on the caller's painter.
 */
#include "render/OverviewPicture.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include "core/Numbers.h"

#include <algorithm>

#include <cmath>

namespace zelvane {

OverviewLayout::OverviewLayout(QSize size, int environmentLanes)
{
    // Lanes are the rows above the axis, never fewer than 2. The surroundings lanes share two
    // fifths of those rows equally, by integer division, and the signal lanes take the rest, with
    // the upper lane getting the smaller half. Example: height 218 with 2 surroundings lanes gives
    // 200 lane rows and 40 rows each. That leaves signal 120: increspatura at rows 0-59, marea at
    // 60-119, surroundings at 120 and 160, and the axis at row 200, 18 rows high.
    const int lanes = std::max(size.height() - kAxisHeight, 2);
    const int each = environmentLanes > 0 ? lanes * 2 / 5 / environmentLanes : 0;
    const int signal = lanes - each * std::max(environmentLanes, 0);
    const int top = signal / 2;
    lane[0] = QRect(0, 0, size.width(), top);
    lane[1] = QRect(0, top, size.width(), signal - top);
    for (int i = 0; i < environmentLanes; ++i)
        environment.emplace_back(0, signal + i * each, size.width(), each);
    axis = QRect(0, lanes, size.width(), size.height() - lanes);
}

QColor OverviewStyle::environmentColour(const QString &name) const
{
    // Names are matched exactly, so anything other than "T", "H" or "L" gets otherQuantity.
    if (name == QLatin1String("T"))
        return temperature;
    if (name == QLatin1String("H"))
        return humidity;
    if (name == QLatin1String("L"))
        return light;
    return otherQuantity;
}

QString environmentRangeText(const EnvironmentTrace &trace)
{
    // Each value is rounded to two decimals before formatNumber sees it, so 18.504 is formatted as
    // 18.5. A trace whose lowest and highest are equal shows just one value, and the unit is added
    // only when it is not empty.
    const auto shown = [](double v) { return formatNumber(std::round(v * 100.0) / 100.0); };
    const QString unit = environmentDisplayUnit(trace.name);
    QString text = trace.lowest == trace.highest ? trace.name + u' ' + shown(trace.lowest)
                                                 : trace.name + u' ' + shown(trace.lowest) + QStringLiteral(" - ")
                                                       + shown(trace.highest);
    return unit.isEmpty() ? text : text + u' ' + unit;
}

std::optional<double> environmentValueAt(const EnvironmentTrace &trace, double reading)
{
    // Requires trace.points sorted by reading. upper_bound finds the first point after `reading`,
    // and the one before it is the last point at or before it. With points at readings 10 and 20,
    // reading 15 gives the value at 10, reading 20 gives the value at 20, and reading 5 gives
    // nullopt.
    const auto after = std::upper_bound(trace.points.begin(), trace.points.end(), reading,
                                        [](double r, const std::pair<qint64, double> &p) { return r < double(p.first); });
    if (after == trace.points.begin())
        return std::nullopt;
    return std::prev(after)->second;
}

int OverviewLayout::yOf(int which, int v) const
{
    const QRect &r = lane[which];
    // Linear from 0..255 onto the lane's rows. In a 60-row lane, v 128 gives round(127 * 59 / 255)
    // = 29, which is row top + 29. Values outside 0..255 land outside the lane.
    return r.top() + int(std::lround(double(255 - v) * (r.height() - 1) / 255.0));
}

namespace {

double xOfRecord(const OverviewView &view, qint64 record, int width)
{
    // Record 2 maps to reading 0, and each later record adds kSamplesPerRecord readings.
    return view.xOf(double((record - 2) * kSamplesPerRecord), width);
}

} // namespace

std::vector<OverviewLabel> overviewLabels(const std::vector<OverviewTick> &ticks, int width,
                                          const QFontMetrics &metrics)
{
    static constexpr int kGap = 6;
    std::vector<OverviewLabel> labels;
    bool dateOwed = false;
    for (const OverviewTick &tick : ticks) {
        OverviewTick shown = tick;
        shown.showsDate = tick.showsDate || dateOwed;
        OverviewLabel label;
        label.text = shown.label();
        label.width = metrics.horizontalAdvance(label.text);
        // Each label starts 2 pixels right of its tick but is pulled left so that it ends one
        // pixel before the right edge.
        label.left = std::min(int(std::floor(tick.x)) + 2, width - label.width - 1);
        // A label whose left edge falls within kGap of the end of the last kept label is dropped.
        // Example: the previous label at 100 is 40 wide and ends at 140, so a new one starting at
        // 145 is dropped because it is below 146. The dropped label's date flag moves on to the
        // next tick and is cleared once a label is kept.
        if (!labels.empty() && label.left < labels.back().left + labels.back().width + kGap) {
            dateOwed = shown.showsDate;
            continue;
        }
        dateOwed = false;
        labels.push_back(label);
    }
    return labels;
}

namespace {

// One quantity in its lane, scaled from its lowest to its highest value: per
// pixel column a line through the values in it and the one held from before.
void drawEnvironment(QPainter &p, const QRect &lane, const EnvironmentTrace &trace, const OverviewView &view,
                     qint64 readings, const QColor &colour, const QColor &border, const QColor &background,
                     const QFont &font)
{
    // The lane's border line is drawn even when the trace has no points.
    p.setPen(border);
    p.drawLine(lane.left(), lane.top(), lane.right(), lane.top());
    const int top = lane.top() + 2;
    const int bottom = lane.bottom() - 1;
    // A lane too short to draw in, or a trace without points, gets neither a trace nor a label.
    if (bottom <= top || trace.points.empty())
        return;
    const double spread = trace.highest - trace.lowest;
    // The lowest value maps to the bottom row and the highest to the top row. A trace with no
    // spread sits in the middle row.
    const auto yOf = [&](double v) {
        if (spread <= 0)
            return (top + bottom) / 2;
        return bottom - int(std::lround((v - trace.lowest) / spread * (bottom - top)));
    };
    const int width = lane.width();
    // `next` walks the points only once across all columns, which relies on them being sorted by
    // reading. `held` is the last value seen before the current column.
    std::size_t next = 0;
    std::optional<double> held;
    p.setPen(colour);
    for (int c = 0; c < width; ++c) {
        const double first = view.readingAt(c, width);
        const double end = view.readingAt(c + 1, width);
        // Columns past the recording's last reading are left empty.
        if (first >= double(readings))
            break;
        while (next < trace.points.size() && double(trace.points[next].first) < first)
            held = trace.points[next++].second;
        // Starting from the held value joins each column's line to the previous column's. Before
        // the first point nothing is held, so nothing is drawn.
        std::optional<double> lo = held, hi = held;
        while (next < trace.points.size() && double(trace.points[next].first) < end) {
            const double v = trace.points[next++].second;
            lo = lo ? std::min(*lo, v) : v;
            hi = hi ? std::max(*hi, v) : v;
            held = v;
        }
        if (lo)
            p.drawLine(c, yOf(*hi), c, yOf(*lo));
    }
    // On a patch of the background, so the trace under it does not run through the text.
    p.setFont(font);
    const QString label = environmentRangeText(trace);
    const QFontMetrics metrics = p.fontMetrics();
    const QRect text(lane.left() + 3, lane.top() + 1, metrics.horizontalAdvance(label), metrics.height());
    // The patch is clipped to the lane without its top row, so the border line stays visible.
    p.fillRect(text.adjusted(-2, 0, 2, 0) & lane.adjusted(0, 1, 0, 0), background);
    p.drawText(text, Qt::AlignLeft | Qt::AlignTop, label);
}

} // namespace

bool drawOverview(QImage &image, RecordingOverview &overview, const OverviewView &view, const OverviewStyle &style,
                  QString *error, const RecordingLedger *ledger)
{
    // The direct pixel writes below treat each pixel as one 32-bit QRgb, so they need
    // Format_RGB32.
    if (image.format() != QImage::Format_RGB32)
        image = QImage(image.size(), QImage::Format_RGB32);
    const int width = image.width();
    const int environmentLanes = ledger ? int(ledger->environment().size()) : 0;
    const OverviewLayout layout(image.size(), environmentLanes);
    std::vector<OverviewColumn> columns;
    // A failed read does not stop the drawing. Its result is only returned at the end, so the
    // caller still gets a picture. The envelope loop below reads columns[c] for every c below
    // width.
    const bool read = overviewColumns(overview, view, width, columns, error);

    image.fill(style.background);
    QPainter p(&image);
    p.fillRect(layout.axis, style.axis);
    for (int lane = 0; lane < 2; ++lane) {
        p.setPen(style.centreLine);
        const int centre = layout.yOf(lane, 128);
        p.drawLine(0, centre, width - 1, centre);
    }
    p.setPen(style.axis);
    // A black line at the marea lane's top row separates the two lanes.
    p.drawLine(0, layout.lane[1].top(), width - 1, layout.lane[1].top());

    // The envelopes: one vertical line per column and channel, from the
    // lowest to the highest reading, written straight into the pixels.
    p.end();
    // Row y starts at bits + y * stride, and pixel c is the c-th QRgb of that row.
    uchar *bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (int lane = 0; lane < 2; ++lane) {
        const QRgb colour = (lane == 0 ? style.increspatura : style.marea).rgb();
        for (int c = 0; c < width; ++c) {
            const RecordingOverview::Span &s = columns[std::size_t(c)].channel[lane];
            if (s.empty())
                continue;
            // yOf puts high values higher, so the span runs from the row of hi down to the row of
            // lo, both included.
            for (int y = layout.yOf(lane, s.hi), bottom = layout.yOf(lane, s.lo); y <= bottom; ++y)
                reinterpret_cast<QRgb *>(bits + y * stride)[c] = colour;
        }
    }
    p.begin(&image);

    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    // environmentLanes is 0 without a ledger, so the ledger is only dereferenced when one was
    // given. Lanes and ledger traces are paired by index.
    for (int i = 0; i < environmentLanes; ++i)
        drawEnvironment(p, layout.environment[std::size_t(i)], ledger->environment()[std::size_t(i)], view,
                        overview.readings(), style.environmentColour(ledger->environment()[std::size_t(i)].name),
                        style.axis, style.background, font);

    const int lanesBottom = layout.signalBottom();
    for (const RecordingOverview::Pause &pause : overview.pauses()) {
        const double x = xOfRecord(view, pause.record, width);
        if (x < 0 || x >= width)
            continue;
        // A pause is a band 3 pixels wide, centred on its record. It runs from the top through the
        // last row of the marea lane.
        p.fillRect(QRectF(x - 1, 0, 3, lanesBottom + 1), style.pause);
    }
    // Losses and stalls from the ledger, at the reading they fell on.
    if (ledger) {
        for (const LedgerMark &mark : ledger->marks()) {
            // Ledger marks are placed by reading, not by record.
            const int x = int(std::floor(view.xOf(double(mark.reading), width)));
            if (x < 0 || x >= width)
                continue;
            if (mark.kind == LedgerMark::Loss) {
                p.setPen(style.loss);
                p.drawLine(x, 0, x, lanesBottom);
                // A 5x5 square centred on the line and straddling the border between the lanes.
                p.fillRect(x - 2, layout.lane[1].top() - 2, 5, 5, style.loss);
            } else {
                // A stall of over a second leaves a gap in the stamps too:
                // the triangle tells it from the pause drawn there.
                p.setPen(QPen(style.stall, 1, Qt::DashLine));
                p.drawLine(x, 0, x, lanesBottom);
                p.setPen(Qt::NoPen);
                p.setBrush(style.stall);
                const int border = layout.lane[1].top();
                // The downward triangle's tip rests just below the border between the lanes.
                p.drawPolygon(QPolygon({QPoint(x - 4, border - 4), QPoint(x + 4, border - 4), QPoint(x, border + 1)}));
                p.setBrush(Qt::NoBrush);
            }
        }
        p.setPen(Qt::NoPen);
    }
    const auto markTick = [&](int x, int top, const QColor &colour) {
        // Ticks are 9 rows high and centred on x.
        p.fillRect(x - kOverviewMarkWidth / 2, top, kOverviewMarkWidth, 9, colour);
    };
    for (qint64 record : overview.markedRecords()) {
        const int x = int(std::floor(xOfRecord(view, record, width)));
        if (x >= 0 && x < width)
            markTick(x, lanesBottom - 8, style.recordedMark);
    }
    for (qint64 record : style.databaseMarks) {
        // A mark on a session's first screen is tied to the header record.
        const int x = int(std::floor(xOfRecord(view, std::max<qint64>(record, 2), width)));
        // Marks for records after the recording's last one are not drawn.
        if (x >= 0 && x < width && record <= overview.lastRecord())
            markTick(x, 0, style.databaseMark);
    }

    p.setFont(font);
    p.setPen(style.axisText);
    const std::vector<OverviewTick> ticks = overviewTicks(overview, view, width);
    for (const OverviewTick &tick : ticks) {
        const int x = int(std::floor(tick.x));
        // Each tick reaches 4 rows into the axis.
        p.drawLine(x, layout.axis.top(), x, layout.axis.top() + 3);
    }
    // The metrics are taken for the image as paint device, so measured widths match the drawn
    // text. The text box is one pixel wider than the measured width.
    for (const OverviewLabel &label : overviewLabels(ticks, width, QFontMetrics(font, &image)))
        p.drawText(QRect(label.left, layout.axis.top() + 2, label.width + 1, layout.axis.height() - 2),
                   Qt::AlignLeft | Qt::AlignVCenter, label.text);
    return read;
}

void drawOverviewCursor(QPainter &painter, QSize size, const OverviewView &view, qint64 record,
                        const OverviewStyle &style)
{
    // Records before 2 have no reading in the strip.
    if (record < 2)
        return;
    // The axis top depends only on the height, so a layout without surroundings lanes places the
    // cursor line the same as drawOverview's does, ending one row above the axis.
    const OverviewLayout layout(size);
    const int x = int(std::floor(xOfRecord(view, record, size.width())));
    if (x < 0 || x >= size.width())
        return;
    painter.setPen(style.cursor);
    painter.drawLine(x, 0, x, layout.axis.top() - 1);
}

} // namespace zelvane
