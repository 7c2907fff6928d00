#pragma once

// Reading recordings for the export of several on one time axis; not for use
// elsewhere.

#include "core/Ledger.h"
#include "engine/export/AlignedExport.h"
#include "engine/overview/LedgerPlacement.h"
#include "engine/export/RecordingExport.h"
#include "engine/overview/RecordingScan.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelvane::aligned {

inline bool endsAGap(const QString &event)
{
    return event == QLatin1String("resume") || event == QLatin1String("port_back")
           || event == QLatin1String("stall");
}

// A name fit for a column: letters, digits, "-", "_" and ".".
inline QString columnName(QString name)
{
    static const QRegularExpression other(QStringLiteral("[^A-Za-z0-9_.-]"));
    name.replace(other, QStringLiteral("_"));
    return name.isEmpty() ? QStringLiteral("registratore") : name.left(40);
}

// One recording read in file order, each reading with its host time.
class Stream
{
public:
    bool open(const QString &path, AlignedSource &source, QString *error)
    {
        if (!m_scan.open(path, error))
            return false;
        const LedgerContents ledger = readLedger(ledgerPathFor(path));
        if (!ledger.error.isEmpty()) {
            *error = ledger.error;
            return false;
        }
        source.path = path;
        source.rate = m_scan.rate();
        source.ledger = ledger.exists;
        QString name = QFileInfo(path).completeBaseName();
        double rateSum = 0;
        int rates = 0;
        for (const LedgerEntry &e : ledger.entries) {
            const qint64 ms = e.time.toMSecsSinceEpoch();
            if (e.event == QLatin1String("start")) {
                QString recorder = e.fields.value(QStringLiteral("recorder")).toString();
                if (recorder.isEmpty())
                    recorder = e.fields.value(QStringLiteral("identity")).toString();
                if (recorder.startsWith(QLatin1String("id:")))
                    recorder = recorder.mid(3);
                if (!recorder.isEmpty())
                    name = recorder;
            } else if (e.event == QLatin1String("pause")) {
                m_events.push_back({ms, QStringLiteral("pausa")});
            } else if (e.event == QLatin1String("record")) {
                m_completed[qint64(e.fields.value(QStringLiteral("record")).toDouble())] = ms;
            } else if (e.event == QLatin1String("rate")) {
                // A measurement far from the rate set is no device running a
                // little fast or slow but a damaged line: it is left out.
                const double measured = e.fields.value(QStringLiteral("lines_per_s")).toDouble();
                if (std::abs(measured - m_scan.rate()) <= 0.05 * m_scan.rate()) {
                    rateSum += measured;
                    ++rates;
                }
            }
        }
        for (const LedgerEntry &e : ledger.entries) {
            const QString text = ledgerEventText(e);
            if (!text.isEmpty())
                m_events.push_back({e.time.toMSecsSinceEpoch(), text});
        }
        for (const LedgerEntry &e : ledger.entries) {
            if (!endsAGap(e.event))
                continue;
            const qint64 ms = e.time.toMSecsSinceEpoch();
            for (const auto &[record, completed] : m_completed)
                if (completed >= ms) {
                    m_gapEnd[record] = std::max(m_gapEnd[record], ms);
                    break;
                }
        }
        source.name = columnName(name);
        source.measuredRate = rates > 0 ? rateSum / rates : source.rate;
        m_msPerReading = 1000.0 / source.measuredRate;
        steadyCompletions();
        // Environment values are placed on readings like the single export's.
        qint64 records = 0;
        {
            RecordingScan count;
            RecordingRecord record;
            if (!count.open(path, error))
                return false;
            for (;;) {
                const RecordingScan::Step step = count.next(record, error);
                if (step == RecordingScan::Step::Failed)
                    return false;
                if (step == RecordingScan::Step::End)
                    break;
            }
            records = count.dataRecords();
        }
        if (records == 0) {
            *error = QCoreApplication::translate("zelvane::RecordingExport", "La registrazione %1 non contiene letture.")
                         .arg(QDir::toNativeSeparators(path));
            return false;
        }
        source.readings = records * kSamplesPerRecord;
        m_placement = LedgerPlacement::place(ledger, source.rate, source.readings);
        source.environment = m_placement.quantities;
        m_held.assign(std::size_t(m_placement.quantities.size()), std::string());
        m_heldValues.assign(std::size_t(m_placement.quantities.size()), std::nullopt);
        std::stable_sort(m_events.begin(), m_events.end(),
                         [](const LedgerEvent &a, const LedgerEvent &b) { return a.ms < b.ms; });
        return load(error);
    }

    bool atEnd() const { return m_position >= kSamplesPerRecord && m_done; }
    double time() const { return m_times[std::size_t(m_position)]; }
    bool byStamps() const { return m_byStamps; }
    int increspatura() const { return quint8(m_record.field(fieldIncrespature)[m_position]); }
    int marea() const { return quint8(m_record.field(fieldMarea)[m_position]); }
    const std::vector<std::string> &environment() const { return m_held; }
    // The same values as numbers, nothing before a quantity's first.
    const std::vector<std::optional<double>> &environmentValues() const { return m_heldValues; }
    const LedgerPlacement &placement() const { return m_placement; }

    // Losses, stalls, reconnections and pauses at the ledger's times.
    struct LedgerEvent
    {
        qint64 ms; // UTC
        QString text;
    };
    const std::vector<LedgerEvent> &events() const { return m_events; }

    // Moves to the next reading, loading records as needed.
    bool advance(QString *error)
    {
        ++m_position;
        ++m_reading;
        if (m_position < kSamplesPerRecord)
            return takeEnvironment(), true;
        return load(error);
    }

private:
    // A completion time is when the host saw the record's last line, a few
    // milliseconds after the device sent it, by a delay that varies from
    // record to record. Counted along the readings at the measured rate, the
    // records of a stretch without a stop lie on one line, and the earliest
    // of the neighbours is the nearest to the sending: each record takes the
    // least offset from that line among the records within kSteadyRecords of
    // it. A stop (a gap's end in the record, or an offset that jumps by more
    // than kStepMs) starts a new stretch.
    void steadyCompletions()
    {
        constexpr int kSteadyRecords = 8;
        constexpr double kStepMs = 50.0;
        std::vector<std::pair<qint64, double>> offsets; // record, ms
        for (const auto &[record, ms] : m_completed)
            offsets.emplace_back(record, double(ms) - double((record - 1) * kSamplesPerRecord) * m_msPerReading);
        std::vector<int> stretch(offsets.size(), 0);
        for (std::size_t i = 1; i < offsets.size(); ++i) {
            const bool stop = offsets[i].first != offsets[i - 1].first + 1
                              || m_gapEnd.count(offsets[i].first) != 0
                              || std::abs(offsets[i].second - offsets[i - 1].second) > kStepMs;
            stretch[i] = stretch[i - 1] + (stop ? 1 : 0);
        }
        for (std::size_t i = 0; i < offsets.size(); ++i) {
            // A record with a stop keeps its own time: its last readings
            // came after the stop.
            if (m_gapEnd.count(offsets[i].first) != 0)
                continue;
            double least = offsets[i].second;
            for (std::size_t j = i >= kSteadyRecords ? i - kSteadyRecords : 0;
                 j < std::min(offsets.size(), i + kSteadyRecords + 1); ++j)
                if (stretch[j] == stretch[i] && m_gapEnd.count(offsets[j].first) == 0)
                    least = std::min(least, offsets[j].second);
            m_completed[offsets[i].first] =
                qint64(std::llround(least + double((offsets[i].first - 1) * kSamplesPerRecord) * m_msPerReading));
        }
    }

    bool load(QString *error)
    {
        const RecordingScan::Step step = m_scan.next(m_record, error);
        if (step == RecordingScan::Step::Failed)
            return false;
        if (step == RecordingScan::Step::End) {
            m_done = true;
            m_position = kSamplesPerRecord;
            return true;
        }
        const qint64 n = m_scan.recordNumber();
        const auto completed = m_completed.find(n);
        if (completed == m_completed.end()) {
            // The stamps are the recording machine's local time.
            m_byStamps = true;
            const RecordingTimeline &timeline = m_scan.timeline();
            const qint64 plain = timeline.clockMs(0);
            const QDateTime utc = QDateTime::fromMSecsSinceEpoch(plain, Qt::UTC);
            const qint64 offset = QDateTime(utc.date(), utc.time(), Qt::LocalTime).toMSecsSinceEpoch() - plain;
            for (int k = 0; k < kSamplesPerRecord; ++k)
                m_times[std::size_t(k)] = double(timeline.clockMs(k) + offset);
        } else {
            const double end = double(completed->second);
            const auto before = m_completed.find(n - 1);
            const auto gap = m_gapEnd.find(n);
            for (int k = 0; k < kSamplesPerRecord; ++k) {
                double t = end - (kSamplesPerRecord - 1 - k) * m_msPerReading;
                if (gap != m_gapEnd.end() && t < double(gap->second) && before != m_completed.end())
                    t = double(before->second) + (k + 1) * m_msPerReading;
                m_times[std::size_t(k)] = t;
            }
        }
        // Never back in time, so that the rows can follow each stream.
        for (double &t : m_times) {
            t = std::max(t, m_lastTime);
            m_lastTime = t;
        }
        m_position = 0;
        takeEnvironment();
        return true;
    }

    void takeEnvironment()
    {
        const auto &placed = m_placement.environment;
        for (; m_nextEnvironment < placed.size() && placed[m_nextEnvironment].reading <= m_reading; ++m_nextEnvironment)
            for (const auto &[name, value] : placed[m_nextEnvironment].values) {
                char text[400];
                char *end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr;
                const auto q = std::size_t(m_placement.quantities.indexOf(name));
                m_held[q].assign(text, end);
                m_heldValues[q] = value;
            }
    }

    RecordingScan m_scan;
    RecordingRecord m_record;
    std::map<qint64, qint64> m_completed; // record -> UTC ms
    std::map<qint64, qint64> m_gapEnd;
    LedgerPlacement m_placement;
    std::size_t m_nextEnvironment = 0;
    std::vector<std::string> m_held;
    std::vector<std::optional<double>> m_heldValues;
    std::vector<LedgerEvent> m_events;
    std::array<double, kSamplesPerRecord> m_times{};
    double m_msPerReading = 10.0;
    double m_lastTime = -1e300;
    int m_position = 0;
    qint64 m_reading = 0;
    bool m_done = false;
    bool m_byStamps = false;
};


// Every recording opened, each named uniquely (a second "serra" becomes
// "serra_2"), in the order given.
inline bool openStreams(const QStringList &recordings, QList<AlignedSource> &sources,
                        std::vector<std::unique_ptr<Stream>> &streams, QString *error)
{
    sources.clear();
    streams.clear();
    for (const QString &recording : recordings) {
        AlignedSource source;
        auto stream = std::make_unique<Stream>();
        if (!stream->open(recording, source, error))
            return false;
        QString name = source.name;
        for (int k = 2; std::any_of(sources.begin(), sources.end(),
                                    [&](const AlignedSource &s) { return s.name == name; });
             ++k)
            name = source.name + u'_' + QString::number(k);
        source.name = name;
        sources << source;
        streams.push_back(std::move(stream));
    }
    return true;
}

// The EDF+ file of the recordings on one time axis.
bool exportEdf(const QStringList &recordings, const QString &out, double fullScaleVolt, AlignedSummary *summary,
               QString *error);

} // namespace zelvane::aligned
