#pragma once

#include "engine/overview/RecordingOverview.h"

#include <QString>

#include <vector>

namespace zelvane {

// Which part of a recording the strip shows, in readings along the signal
// [from, to), and how it maps onto `width` pixel columns: column c shows
// readings from + c x (to - from) / width on. Zooming keeps at least one
// record in view and never more than the recording.
class OverviewView
{
public:
    OverviewView() = default;
    OverviewView(double from, double to) : m_from(from), m_to(to) {}
    static OverviewView whole(const RecordingOverview &overview);

    double from() const { return m_from; }
    double to() const { return m_to; }
    double span() const { return m_to - m_from; }

    double readingAt(double x, int width) const { return m_from + x * span() / width; }
    double xOf(double reading, int width) const { return (reading - m_from) * width / span(); }
    // The record a click at x goes to, within the recording.
    qint64 recordAt(const RecordingOverview &overview, double x, int width) const;

    // `factor` < 1 zooms in, > 1 out, keeping the reading under x in place;
    // clamped to [one record, the whole recording] and to the recording's ends.
    OverviewView zoomed(const RecordingOverview &overview, double x, int width, double factor) const;
    // The view grown to the end of a recording that grew, when it showed its end.
    OverviewView followed(qint64 oldReadings, const RecordingOverview &overview) const;

private:
    double m_from = 0;
    double m_to = 1;
};

// The lowest and highest reading of each channel in each pixel column.
struct OverviewColumn
{
    RecordingOverview::Span channel[2];
};
// Reads the records in view from the file when a column holds fewer than
// 32 readings; false only when that read fails.
bool overviewColumns(RecordingOverview &overview, const OverviewView &view, int width,
                     std::vector<OverviewColumn> &columns, QString *error = nullptr);

// A time mark along the bottom: at x, the clock time it names; the date is
// shown at the first mark and wherever the day changes.
struct OverviewTick
{
    double x = 0;
    qint64 clockMs = 0;
    bool showsDate = false;
    QString label() const; // "hh:mm", "hh:mm:ss" for steps under a minute, or "dd/mm/yyyy"
    qint64 stepMs = 0;
};
// Marks at whole steps of the clock (1 s .. 1 day, the smallest that leaves
// `minSpacing` pixels between marks), within each stretch between pauses.
std::vector<OverviewTick> overviewTicks(const RecordingOverview &overview, const OverviewView &view, int width,
                                        double minSpacing = 70);

} // namespace zelvane
