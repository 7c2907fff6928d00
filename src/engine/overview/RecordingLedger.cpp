/*
 * Keeps the windows' picture of a recording's ledger current. update resets the state when the
 * recording changes, reads only the lines added since the saved offset, and places everything
 * again when the ledger grew or the rate or reading count changed. place turns the placed events
 * into loss and stall marks, the environment values into one trace per quantity, and the light
 * steps into readings. The counting methods read only the marks, so they reflect the last place().
 */
#include "engine/overview/RecordingLedger.h"

#include "core/Numbers.h"
#include "core/RecordingFile.h"
#include "engine/overview/LedgerPlacement.h"
#include "platform/FileIO.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <map>

namespace zelvane {

QString LedgerMark::text() const
{
    // Marks carry only jump, stall, port_lost and port_back, so past the first three checks the
    // mark is a port_back: with lost > 0 its absence was timed, otherwise only the reconnection is
    // told.
    if (event == QLatin1String("jump"))
        return lost < 0 ? QCoreApplication::translate("zelvane::RecordingLedger",
                                                      "numerazione tornata indietro: letture perse non note")
                        : QCoreApplication::translate("zelvane::RecordingLedger", "letture perse: %1").arg(lost);
    if (event == QLatin1String("stall"))
        return QCoreApplication::translate("zelvane::RecordingLedger", "stallo della lettura: %1 s")
            .arg(formatNumber(double(ms) / 1000.0));
    if (event == QLatin1String("port_lost"))
        return QCoreApplication::translate("zelvane::RecordingLedger", "registratore perso");
    if (lost > 0)
        return QCoreApplication::translate("zelvane::RecordingLedger",
                                           "registratore ritrovato dopo %1 s: circa %2 letture mancanti")
            .arg(formatNumber(double(ms) / 1000.0))
            .arg(lost);
    return QCoreApplication::translate("zelvane::RecordingLedger", "registratore ritrovato");
}

QString environmentDisplayUnit(const QString &name)
{
    if (name == QLatin1String("T"))
        return QStringLiteral("°C");
    if (name == QLatin1String("H"))
        return QStringLiteral("%");
    if (name == QLatin1String("L"))
        return QStringLiteral("lx");
    return {};
}

QString environmentValueText(const QString &name, double value)
{
    // Sensors give a decimal or two; more would be the double's noise.
    const QString number = formatNumber(std::round(value * 100.0) / 100.0);
    const QString unit = environmentDisplayUnit(name);
    return unit.isEmpty() ? name + u' ' + number : name + u' ' + number + u' ' + unit;
}

bool RecordingLedger::update(const QString &recordingPath, double rate, qint64 readings)
{
    // A new path drops the offset, line count, stop flag and entries, so the new ledger is read
    // from its start.
    if (recordingPath != m_path) {
        *this = RecordingLedger{};
        m_path = recordingPath;
    }
    const bool grew = readMore();
    // m_readings starts at -1, so a first call with any count of 0 or more places even when
    // nothing was read.
    if (!grew && rate == m_rate && readings == m_readings)
        return false;
    m_rate = rate;
    m_readings = readings;
    place();
    return true;
}

bool RecordingLedger::updateFromFile(const QString &recordingPath, QString *error)
{
    RecordingFileReader reader;
    RecordingRecord header;
    if (!reader.open(recordingPath, error))
        return false;
    if (!reader.read(1, header)) {
        if (error)
            *error = QCoreApplication::translate("zelvane::RecordingLedger", "il file %1 è vuoto").arg(recordingPath);
        return false;
    }
    const std::optional<double> rate = decodeHeader(header).readingsPerSecond;
    if (!rate || *rate <= 0) {
        if (error)
            *error = QCoreApplication::translate("zelvane::RecordingLedger",
                                                 "il file %1 non dice a quante letture al secondo fu registrato")
                         .arg(recordingPath);
        return false;
    }
    // Record 1 is the header, so data records are recordCount() - 1; a file holding only a header
    // gives 0 readings.
    update(recordingPath, *rate, std::max<qint64>(0, reader.recordCount() - 1) * kSamplesPerRecord);
    return true;
}

bool RecordingLedger::readMore()
{
    const QString path = ledgerPathFor(m_path);
    // Once stopped by an open failure or a damaged line, later calls read nothing and report no
    // change.
    if (m_stopped || !QFileInfo::exists(path))
        return false;
    // The first time the file is seen counts as a change even when it holds no lines, so exists()
    // turning true reaches the windows.
    const bool first = !m_contents.exists;
    m_contents.exists = true;
    QFile file;
    if (!openRegularFile(path, file, &m_contents.error)) {
        // The open failure stays in the contents' error and is reported once as a change.
        m_stopped = true;
        return true;
    }
    if (file.size() <= m_offset || !file.seek(m_offset))
        return first;
    bool added = first;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine(1 << 16);
        // A last line without its line end is still being written: read
        // again from its start next time.
        if (!line.endsWith('\n'))
            break;
        ++m_lines;
        // The offset moves only past whole lines, so the next call seeks to the first line not yet
        // read.
        m_offset += line.size();
        const std::optional<LedgerEntry> entry = parseLedgerLine(line.trimmed());
        if (!entry) {
            // m_lines counts from 1 over the whole file, so damagedLine is the number of the
            // failing line; the entries before it stay.
            m_contents.damagedLine = m_lines;
            m_stopped = true;
            return true;
        }
        m_contents.entries << *entry;
        added = true;
    }
    return added;
}

void RecordingLedger::place()
{
    m_marks.clear();
    m_environment.clear();
    m_lightSteps.clear();
    const LedgerPlacement placement = LedgerPlacement::place(m_contents, m_rate, std::max<qint64>(m_readings, 0));
    QDateTime lostSince;
    for (const LedgerPlacement::Event &placed : placement.events) {
        // An event with no entry index has no ledger line to take fields from.
        if (placed.entry < 0)
            continue;
        const LedgerEntry &e = m_contents.entries[placed.entry];
        // The exports note more than the windows mark: only losses and stalls here.
        if (e.event != QLatin1String("jump") && e.event != QLatin1String("stall")
            && e.event != QLatin1String("port_lost") && e.event != QLatin1String("port_back"))
            continue;
        LedgerMark mark;
        mark.kind = e.event == QLatin1String("stall") ? LedgerMark::Stall : LedgerMark::Loss;
        mark.event = e.event;
        mark.time = e.time;
        mark.reading = placed.reading;
        if (e.event == QLatin1String("jump")) {
            mark.lost = qint64(e.fields.value(QStringLiteral("lost")).toDouble());
        } else if (e.event == QLatin1String("stall")) {
            mark.ms = qint64(std::llround(e.fields.value(QStringLiteral("ms")).toDouble()));
        } else if (e.event == QLatin1String("port_lost")) {
            // A port_lost opens an absence and the next port_back closes it; a port_back without
            // an open absence keeps lost and ms at 0.
            lostSince = e.time;
        } else if (e.event == QLatin1String("port_back") && lostSince.isValid()) {
            // The device sent nothing while it was away: at the rate set,
            // this many readings never came.
            mark.ms = std::max<qint64>(lostSince.msecsTo(e.time), 0);
            // An absence of 2500 ms at 200 readings/s gives 500 missing readings; at 3 readings/s,
            // 7.5 floors to 7.
            mark.lost = qint64(std::floor(double(mark.ms) * m_rate / 1000.0));
            lostSince = {};
        }
        m_marks.push_back(mark);
    }
    // A light step is found at the time of a light value: it falls where that value does.
    std::map<qint64, qint64> readingOfValue; // UTC ms -> reading
    for (const LedgerPlacement::Environment &env : placement.environment)
        if (env.entry >= 0)
            readingOfValue.emplace(m_contents.entries[env.entry].time.toMSecsSinceEpoch(), env.reading);
    for (const LightStep &step : LightStep::find(m_contents)) {
        const auto it = readingOfValue.find(step.time.toMSecsSinceEpoch());
        // A step whose time matches no placed value goes past the last reading; when two values
        // share a time, emplace keeps the first one's reading.
        m_lightSteps.push_back({step, it == readingOfValue.end() ? std::max<qint64>(m_readings, 0) : it->second});
    }
    for (const QString &name : placement.quantities) {
        EnvironmentTrace trace;
        trace.name = name;
        for (const LedgerPlacement::Environment &env : placement.environment)
            for (const auto &[valueName, value] : env.values)
                if (valueName == name && std::isfinite(value))
                    trace.points.emplace_back(env.reading, value);
        if (trace.points.empty())
            continue;
        const auto [lo, hi] = std::minmax_element(trace.points.begin(), trace.points.end(),
                                                  [](const auto &a, const auto &b) { return a.second < b.second; });
        trace.lowest = lo->second;
        trace.highest = hi->second;
        m_environment.push_back(std::move(trace));
    }
}

int RecordingLedger::losses() const
{
    return int(std::count_if(m_marks.begin(), m_marks.end(), [](const LedgerMark &m) {
        // port_back is not counted, so one absence counts once.
        return m.event == QLatin1String("jump") || m.event == QLatin1String("port_lost");
    }));
}

qint64 RecordingLedger::lostReadings() const
{
    qint64 total = 0;
    for (const LedgerMark &m : m_marks)
        if (m.kind == LedgerMark::Loss && m.lost > 0)
            total += m.lost;
    return total;
}

bool RecordingLedger::lostUnknown() const
{
    return std::any_of(m_marks.begin(), m_marks.end(), [](const LedgerMark &m) { return m.lost < 0; });
}

int RecordingLedger::stalls() const
{
    return int(std::count_if(m_marks.begin(), m_marks.end(), [](const LedgerMark &m) { return m.kind == LedgerMark::Stall; }));
}

} // namespace zelvane
