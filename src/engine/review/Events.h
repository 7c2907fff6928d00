#pragma once

#include "engine/export/RecordingExport.h"
#include "engine/overview/RecordingOverview.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace zelvane {

// What counts as an event: a channel beyond a threshold, given in squares
// of the chart (the rule of the peak search, 0..4) or in volts away from the
// centre line (a reading v stands for fullScaleVolt / 256 x v volts, the
// centre line for 128 of them).
struct EventRule
{
    RecordingOverview::Channel channel = RecordingOverview::Increspatura;
    std::optional<int> squares;
    std::optional<double> volts;
    double fullScaleVolt = 6;
    double minDuration = 0; // seconds; shorter events are left out
    double join = 0;        // seconds; excursions of one sign this close are one event

    bool isBeyond(std::uint8_t reading) const;
};

// One excursion beyond the threshold. Positions count readings along the
// signal (pauses take none); times are of the plain clock of the stamps.
struct OverviewEvent
{
    int channel = 0;
    qint64 firstReading = 0; // the first reading beyond
    qint64 endReading = 0;   // one past the last reading beyond
    qint64 record = 0;       // holding the first reading
    int position = 0;        // of the first reading in it, 1..512
    qint64 startMs = 0;      // when the first reading was taken
    qint64 endMs = 0;        // when the reading after the last one was due
    std::uint8_t extreme = 128; // the reading farthest from the centre line
    int sign = 1;               // +1 above the centre line, -1 below

    double seconds(double rate) const { return double(endReading - firstReading) / rate; }
    double extremeVolts(double fullScaleVolt) const { return fullScaleVolt / 256.0 * (int(extreme) - 128); }
};

// Finds events record by record; memory stays that of one event. Feed the
// records of one scan in order, then call finish().
class EventDetector
{
public:
    using Sink = std::function<void(const OverviewEvent &)>;
    EventDetector(const EventRule &rule, double rate, Sink sink);

    void add(const RecordingRecord &record, qint64 recordNumber, const RecordingTimeline &timeline,
             bool startsPause);
    void finish();

private:
    void emitCurrent();
    void settleEnd(const RecordingTimeline &timeline);

    EventRule m_rule;
    double m_rate;
    Sink m_sink;
    std::array<signed char, 256> m_side{};    // +1, -1 or 0 per stored byte
    std::array<std::uint8_t, 256> m_reading{}; // the reading per stored byte
    qint64 m_joinReadings = 0;
    bool m_open = false;    // an event is being followed
    bool m_inside = false;  // and the readings are beyond now
    OverviewEvent m_event;
    int m_extremeDistance = -1;
    int m_lastBeyond = -1; // position of the event's last reading in the record being read
};

// Every event of a recording, passed to `sink` as it is found; false with a
// one-line reason. *warning says where a damaged recording stopped.
bool findEvents(const QString &path, const EventRule &rule, const EventDetector::Sink &sink, double *rate,
                QString *error, QString *warning = nullptr);

// "dd/mm/yyyy hh:mm:ss.zzz" of a clock time, the form the events are listed in.
QString eventTimeText(qint64 clockMs);
// "yyyy-mm-dd hh:mm:ss.zzz", the form files for other programs hold, as the
// research CSV export does.
QString eventFileTimeText(qint64 clockMs);
// The events as a CSV file: comma-separated, "." decimals, ISO times, UTF-8,
// LF, one header line.
QByteArray eventsCsv(const std::vector<OverviewEvent> &events, double rate, double fullScaleVolt);
// The channel's name as the command line and the files write it.
QString channelName(int channel);
// The events as EDF+ annotations: "evento <channel> <signed extreme> V",
// lasting as long as they do.
std::vector<ExportEvent> exportEvents(const std::vector<OverviewEvent> &events, double fullScaleVolt);

} // namespace zelvane
