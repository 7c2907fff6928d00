/*
 * Maps a range of readings onto pixel columns for the overview strip. It builds views (whole,
 * zoomed, or followed as the recording grows), fills each column with per-channel spans from a
 * RecordingOverview, and places clock-time marks within each stretch between pauses.
 * overviewColumns may load detail from the file first, so it takes the overview as mutable and can
 * fail.
 */
#include "engine/overview/OverviewView.h"

#include <QDateTime>

#include <algorithm>
#include <array>
#include <cmath>

namespace zelvane {

OverviewView OverviewView::whole(const RecordingOverview &overview)
{
    // Even an empty or shorter recording gets a view one record wide, so span() is never zero.
    return {0, double(std::max<qint64>(overview.readings(), kSamplesPerRecord))};
}

qint64 OverviewView::recordAt(const RecordingOverview &overview, double x, int width) const
{
    // x is kept just below width, so a click on the right edge lands on a reading inside the view
    // rather than on the exclusive end.
    return overview.recordAt(readingAt(std::clamp(x, 0.0, double(width) - 1e-9), width));
}

OverviewView OverviewView::zoomed(const RecordingOverview &overview, double x, int width, double factor) const
{
    const double total = std::max<double>(double(overview.readings()), kSamplesPerRecord);
    const double span = std::clamp(this->span() * factor, double(kSamplesPerRecord), total);
    const double anchor = readingAt(x, width);
    // Solving readingAt(x) = anchor for the new span keeps the pointed reading fixed. For example,
    // with from 0, span 1000 and width 100, x = 50 gives anchor 500; a factor of 0.5 then gives
    // span 500 and from 500 - 250 = 250.
    double from = anchor - x * span / width;
    from = std::clamp(from, 0.0, total - span);
    return {from, from + span};
}

OverviewView OverviewView::followed(qint64 oldReadings, const RecordingOverview &overview) const
{
    const double total = double(overview.readings());
    // Only a view that starts at 0 and reached the old end follows the growth; a zoomed or
    // scrolled view stays put.
    if (m_from == 0 && m_to >= double(oldReadings))
        return {0, std::max(total, double(kSamplesPerRecord))};
    return *this;
}

bool overviewColumns(RecordingOverview &overview, const OverviewView &view, int width,
                     std::vector<OverviewColumn> &columns, QString *error)
{
    columns.assign(std::size_t(std::max(width, 0)), OverviewColumn{});
    const qint64 total = overview.readings();
    if (total == 0 || width <= 0)
        return true;
    const double perColumn = view.span() / width;
    if (perColumn < RecordingOverview::kBlock) {
        // to is exclusive, so to - 1 is the last reading whose record must be in detail.
        const qint64 first = overview.recordAt(view.from());
        const qint64 last = overview.recordAt(view.to() - 1);
        if (!overview.loadDetail(first, last, error))
            return false;
    }
    for (int c = 0; c < width; ++c) {
        const double start = view.from() + c * perColumn;
        const double end = start + perColumn;
        if (start >= double(total))
            break;
        qint64 first = qint64(std::floor(start));
        // A column covers [floor(start), ceil(end)), at least one reading. With 2.5 readings per
        // column, column 1 covers readings 2 to 4, so neighbouring columns can share a border
        // reading.
        qint64 last = std::max(qint64(std::ceil(end)), first + 1);
        // A column narrower than a reading shows the reading under it.
        last = std::min(last, total);
        for (int ch = 0; ch < 2; ++ch)
            columns[std::size_t(c)].channel[ch] =
                overview.span(RecordingOverview::Channel(ch), first, last);
    }
    return true;
}

QString OverviewTick::label() const
{
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(clockMs, Qt::UTC);
    if (showsDate)
        return t.toString(QStringLiteral("dd/MM/yyyy"));
    return t.toString(stepMs < 60000 ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
}

std::vector<OverviewTick> overviewTicks(const RecordingOverview &overview, const OverviewView &view, int width,
                                        double minSpacing)
{
    std::vector<OverviewTick> ticks;
    if (overview.readings() == 0 || width <= 0)
        return ticks;
    static constexpr std::array<qint64, 19> kSteps = {
        1000,        2000,        5000,        10000,       15000,        30000,   60000,
        120000,      300000,      600000,      900000,      1800000,      3600000, 2 * 3600000,
        3 * 3600000, 6 * 3600000, 12 * 3600000, 24 * 3600000, 7 * 24 * 3600000LL};
    // For example, 6000 readings over 600 px at 100 readings/s is 100 ms per pixel; with 70 px
    // spacing the first step of at least 7000 ms, 10000, is chosen, and the week step is used when
    // none fits.
    const double msPerPixel = view.span() / width * 1000.0 / overview.rate();
    qint64 step = kSteps.back();
    for (qint64 s : kSteps) {
        if (double(s) / msPerPixel >= minSpacing) {
            step = s;
            break;
        }
    }
    const auto &stretches = overview.stretches();
    const double rate = overview.rate();
    qint64 previousDay = std::numeric_limits<qint64>::min();
    for (std::size_t i = 0; i < stretches.size(); ++i) {
        const qint64 first = stretches[i].firstReading;
        const qint64 end = i + 1 < stretches.size() ? stretches[i + 1].firstReading : overview.readings();
        const double lo = std::max(double(first), view.from());
        const double hi = std::min(double(end), view.to());
        if (lo >= hi)
            continue;
        const auto clockOf = [&](double reading) {
            return double(stretches[i].clockMs) + (reading - double(first)) * 1000.0 / rate;
        };
        // Each stretch maps readings to time from its own clockMs, so marks fall on whole
        // multiples of step in epoch ms even after a pause shifts the clock.
        qint64 t = qint64(std::ceil(clockOf(lo) / double(step))) * step;
        for (; double(t) < clockOf(hi); t += step) {
            const double reading = double(first) + (double(t) - double(stretches[i].clockMs)) * rate / 1000.0;
            OverviewTick tick;
            tick.x = view.xOf(reading, width);
            tick.clockMs = t;
            tick.stepMs = step;
            // previousDay carries across stretches, so the date shows at the first mark and at the
            // first mark of each new UTC day.
            const qint64 day = t / (24 * 3600000LL);
            tick.showsDate = day != previousDay;
            previousDay = day;
            ticks.push_back(tick);
        }
    }
    return ticks;
}

} // namespace zelvane
