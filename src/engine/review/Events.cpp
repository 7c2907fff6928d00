/*
 * Finds events, which are runs of readings of one channel beyond a threshold, across a whole
 * recording. findEvents opens a RecordingScan and passes each record, with its timeline and pause
 * flag, to an EventDetector; at the end, finish closes the last open event. The detector looks up
 * each stored byte in tables that give its decoded reading and its side. It joins runs of the same
 * sign separated by no more than the join length, closes any event at a pause, and passes to the
 * sink only events that last at least the minimum duration. The remaining functions format times,
 * channel names, CSV text and export entries.
 */
#include "engine/review/Events.h"

#include "core/Numbers.h"
#include "core/PeakSearch.h"

#include <QDateTime>

#include <cmath>

namespace zelvane {

bool EventRule::isBeyond(std::uint8_t reading) const
{
    // The squares rule takes precedence over volts. With neither set, no reading is beyond.
    if (squares)
        return isPeakSample(reading, *squares);
    if (volts)
        return std::abs(fullScaleVolt / 256.0 * (int(reading) - 128)) > *volts;
    return false;
}

EventDetector::EventDetector(const EventRule &rule, double rate, Sink sink)
    : m_rule(rule)
    , m_rate(rate)
    , m_sink(std::move(sink))
{
    // Both tables cover every byte value, so the loop over readings does only lookups. The side is
    // +1 at 128 and above and -1 below.
    for (int b = 0; b < 256; ++b) {
        const std::uint8_t v = storedReading(b);
        m_reading[std::size_t(b)] = v;
        m_side[std::size_t(b)] = m_rule.isBeyond(v) ? (v >= 128 ? 1 : -1) : 0;
    }
    // The epsilon lets a product that floating point leaves just below a whole number still floor
    // to that number.
    m_joinReadings = qint64(std::floor(rule.join * rate + 1e-9));
}

void EventDetector::emitCurrent()
{
    // The event is closed whether or not it is long enough to be emitted.
    if (m_open && m_event.seconds(m_rate) + 1e-9 >= m_rule.minDuration)
        m_sink(m_event);
    m_open = false;
    m_inside = false;
}

// The end time is worked out once per record, not at every reading of an
// event: the timeline still describes the record the event last grew in.
void EventDetector::settleEnd(const RecordingTimeline &timeline)
{
    if (m_open && m_lastBeyond >= 0)
        m_event.endMs = timeline.clockMs(m_lastBeyond + 1);
    m_lastBeyond = -1;
}

void EventDetector::add(const RecordingRecord &record, qint64 recordNumber, const RecordingTimeline &timeline,
                        bool startsPause)
{
    // The value is reset for every record, so settleEnd only ever uses a position in the current
    // timeline record.
    m_lastBeyond = -1;
    // The signal is not continuous across a pause: no event spans one.
    if (startsPause)
        emitCurrent();
    const int field = m_rule.channel == RecordingOverview::Marea ? fieldMarea : fieldIncrespature;
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(record.field(field));
    const qint64 base = (recordNumber - 2) * kSamplesPerRecord;
    for (int p = 0; p < kSamplesPerRecord; ++p) {
        const int side = m_side[bytes[p]];
        const qint64 k = base + p;
        if (side == 0) {
            m_inside = false;
            // The event closes once the gap since its last beyond reading reaches the join length.
            // For example, with a join of 5 and endReading 100, it closes at k 105.
            if (m_open && k - m_event.endReading >= m_joinReadings) {
                settleEnd(timeline);
                emitCurrent();
            }
            continue;
        }
        // A reading of the opposite sign always starts a new event. A reading of the same sign
        // joins if it is contiguous or within the join gap.
        const bool joins = m_open && m_event.sign == side && (m_inside || k - m_event.endReading <= m_joinReadings);
        if (!joins) {
            settleEnd(timeline);
            emitCurrent();
            m_open = true;
            m_event = OverviewEvent{};
            m_event.channel = m_rule.channel;
            m_event.firstReading = k;
            m_event.record = recordNumber;
            m_event.position = p + 1;
            // clockMs takes 0-based positions, while position is stored 1-based.
            m_event.startMs = timeline.clockMs(p);
            m_event.sign = side;
            // Resetting to -1 lets the first reading set the extreme. Later ties keep the earliest
            // reading.
            m_extremeDistance = -1;
        }
        m_inside = true;
        m_event.endReading = k + 1;
        m_lastBeyond = p;
        const std::uint8_t v = m_reading[bytes[p]];
        const int distance = std::abs(int(v) - 128);
        if (distance > m_extremeDistance) {
            m_extremeDistance = distance;
            m_event.extreme = v;
        }
    }
    // The end must be settled before the timeline moves on to the next record.
    settleEnd(timeline);
}

void EventDetector::finish()
{
    // add has already settled endMs for the last record, so only the duration check remains.
    emitCurrent();
}

bool findEvents(const QString &path, const EventRule &rule, const EventDetector::Sink &sink, double *rate,
                QString *error, QString *warning)
{
    RecordingScan scan;
    if (!scan.open(path, error))
        return false;
    if (rate)
        *rate = scan.rate();
    EventDetector detector(rule, scan.rate(), sink);
    RecordingRecord record;
    for (;;) {
        switch (scan.next(record, error)) {
        case RecordingScan::Step::Failed:
            return false;
        case RecordingScan::Step::End:
            // End also covers a pass stopped at a damaged record, whose reason is handed on as the
            // warning.
            detector.finish();
            if (warning)
                *warning = scan.warning();
            return true;
        case RecordingScan::Step::Record:
            detector.add(record, scan.recordNumber(), scan.timeline(), scan.startsPause());
            break;
        }
    }
}

QString eventTimeText(qint64 clockMs)
{
    // The times are formatted in UTC, so the stamps' plain clock is shown without a local offset.
    return QDateTime::fromMSecsSinceEpoch(clockMs, Qt::UTC).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss.zzz"));
}

QString eventFileTimeText(qint64 clockMs)
{
    return QDateTime::fromMSecsSinceEpoch(clockMs, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QString channelName(int channel)
{
    // Marked for the translation: the event table shows them translated.
    return channel == RecordingOverview::Marea ? QStringLiteral(QT_TRANSLATE_NOOP("zelvane::Texts", "marea"))
                                               : QStringLiteral(QT_TRANSLATE_NOOP("zelvane::Texts", "increspatura"));
}

QByteArray eventsCsv(const std::vector<OverviewEvent> &events, double rate, double fullScaleVolt)
{
    QByteArray out = "canale,inizio,fine,durata_s,estremo,estremo_volt,segno,record,posizione\n";
    for (const OverviewEvent &e : events) {
        // Durations and volts are written with up to 15 significant digits.
        out += channelName(e.channel).toUtf8() + ',' + eventFileTimeText(e.startMs).toUtf8() + ','
               + eventFileTimeText(e.endMs).toUtf8() + ',' + QByteArray::number(e.seconds(rate), 'g', 15) + ','
               + QByteArray::number(e.extreme) + ',' + QByteArray::number(e.extremeVolts(fullScaleVolt), 'g', 15)
               + ',' + (e.sign > 0 ? '+' : '-') + ',' + QByteArray::number(e.record) + ','
               + QByteArray::number(e.position) + '\n';
    }
    return out;
}

std::vector<ExportEvent> exportEvents(const std::vector<OverviewEvent> &events, double fullScaleVolt)
{
    std::vector<ExportEvent> out;
    out.reserve(events.size());
    for (const OverviewEvent &e : events) {
        const double volts = e.extremeVolts(fullScaleVolt);
        // Each entry holds the first reading, the length in readings and a label. A negative
        // voltage carries its own minus sign, so "+" is added only when the value is not negative.
        out.push_back({e.firstReading, e.endReading - e.firstReading,
                       QStringLiteral("evento %1 %2%3 V")
                           .arg(channelName(e.channel), volts >= 0 ? QStringLiteral("+") : QString(),
                                QString::number(volts, 'g', 6))});
    }
    return out;
}

} // namespace zelvane
