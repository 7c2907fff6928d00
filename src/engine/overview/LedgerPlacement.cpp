/*
 * Places a recording's ledger lines on its readings. Each line carries only a wall-clock time, so
 * place() pins times to readings through the ledger's record-completion lines and the sample rate.
 * It then splits the lines into environment values, whose names it gathers as quantities, and
 * event texts, both sorted by reading. The free functions supply the texts, flagged values, units
 * and column names shared by place() and the views of the ledger.
 */
#include "engine/overview/LedgerPlacement.h"

#include "platform/Recorder.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>

namespace zelvane {

namespace {

// Record r holds readings (r - 2) × 512 to (r - 2) × 512 + 511, so record 2 starts at reading 0.
constexpr qint64 kReadingsPerRecord = 512;

// Events that mark readings coming again after they had stopped.
bool endsAGap(const QString &event)
{
    // In a record holding one of these events, readings stood still for a while, so counting back
    // from its completion would misplace the earlier lines.
    return event == QLatin1String("resume") || event == QLatin1String("port_back")
           || event == QLatin1String("stall");
}

// A letter followed by up to 15 letters, digits or underscores, 16 characters at most.
const QRegularExpression kName(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,15}$"));

struct Completion
{
    qint64 record;
    qint64 ms; // UTC milliseconds
};

} // namespace

LedgerPlacement LedgerPlacement::place(const LedgerContents &ledger, double rate, qint64 readings)
{
    LedgerPlacement placement;
    placement.hasLedger = ledger.exists;
    // Without a ledger or a positive rate nothing can be placed; hasLedger still tells these two
    // cases apart.
    if (!ledger.exists || rate <= 0)
        return placement;

    std::vector<Completion> completions;
    // The latest time in each record at which readings came again.
    std::map<qint64, qint64> lastGapEnd;
    for (const LedgerEntry &e : ledger.entries) {
        if (e.event == QLatin1String("record"))
            completions.push_back({qint64(e.fields.value(QStringLiteral("record")).toDouble()),
                                   e.time.toMSecsSinceEpoch()});
    }
    // Records are completed in order; a ledger whose lines are not (a clock
    // set back) is still placed, by the order of its lines.
    const auto recordAt = [&](qint64 ms) {
        // The first completion at or after a time is the record being filled then. lower_bound
        // needs the completions in time order.
        return std::lower_bound(completions.begin(), completions.end(), ms,
                                [](const Completion &c, qint64 t) { return c.ms < t; });
    };
    for (const LedgerEntry &e : ledger.entries) {
        if (!endsAGap(e.event))
            continue;
        const auto it = recordAt(e.time.toMSecsSinceEpoch());
        if (it != completions.end())
            lastGapEnd[it->record] = std::max(lastGapEnd[it->record], e.time.toMSecsSinceEpoch());
    }

    const auto readingAt = [&](qint64 ms) -> qint64 {
        const auto it = recordAt(ms);
        // Past the last completion, the position falls at the end of the readings.
        if (it == completions.end())
            return readings;
        const qint64 first = (it->record - 2) * kReadingsPerRecord;
        const qint64 last = first + kReadingsPerRecord - 1;
        qint64 reading;
        const auto gap = lastGapEnd.find(it->record);
        // Before the record's last restart, the count runs forward from the previous completion.
        // For example, at 100 a second, with record 4 done at 10000 ms, record 5 at 20000 ms and a
        // stall ending at 18000 ms, an event at 12000 ms gives 1535 + 200 = 1735, under the cap
        // 2047 - 200 = 1847.
        if (gap != lastGapEnd.end() && ms < gap->second && it != completions.begin()) {
            const Completion &before = *(it - 1);
            reading = (before.record - 1) * kReadingsPerRecord - 1
                      + qint64(std::ceil(double(ms - before.ms) * rate / 1000.0 - 1e-9));
            // Readings stood still until they came again: nothing before
            // that moment lies past the reading it fell on.
            reading = std::min(reading, last - qint64(std::floor(double(it->ms - gap->second) * rate / 1000.0 + 1e-9)));
        } else {
            // The count runs back from the completion: at 100 a second, an event 1000 ms before
            // record 5's completion lands 100 readings before 2047, at 1947. The 1e-9 keeps exact
            // multiples from flooring one short.
            reading = last - qint64(std::floor(double(it->ms - ms) * rate / 1000.0 + 1e-9));
        }
        // The result stays inside its record and never passes the recording's reading count.
        return std::min(std::clamp(reading, first, last), readings);
    };

    for (int i = 0; i < ledger.entries.size(); ++i) {
        const LedgerEntry &e = ledger.entries[i];
        const qint64 ms = e.time.toMSecsSinceEpoch();
        if (e.event == QLatin1String("env")) {
            Environment env{readingAt(ms), {}, i};
            const QJsonObject values = e.fields.value(QStringLiteral("values")).toObject();
            for (auto it = values.begin(); it != values.end(); ++it) {
                // Only names a device may send: they become column and
                // signal names, so nothing else from a file goes there.
                if (!it.value().isDouble() || !kName.match(it.key()).hasMatch())
                    continue;
                env.values.emplace_back(it.key(), it.value().toDouble());
                if (!placement.quantities.contains(it.key()))
                    placement.quantities << it.key();
            }
            const qint64 reading = env.reading;
            // An env line whose values were all rejected adds no environment row, but its flagged
            // text may still become an event.
            if (!env.values.empty())
                placement.environment.push_back(std::move(env));
            const QString text = ledgerEventText(e);
            if (!text.isEmpty())
                placement.events.push_back({reading, text});
            continue;
        }
        const QString text = ledgerEventText(e);
        if (!text.isEmpty())
            placement.events.push_back({readingAt(ms), text, i});
    }
    // Temperature, humidity and light first, as a device sends them; others
    // after, in the order they came.
    const QStringList known{QStringLiteral("T"), QStringLiteral("H"), QStringLiteral("L")};
    // The sort is stable, so names other than T, H and L keep their first-seen order.
    std::stable_sort(placement.quantities.begin(), placement.quantities.end(), [&](const QString &a, const QString &b) {
        const auto rank = [&](const QString &n) { return known.contains(n) ? known.indexOf(n) : 3; };
        return rank(a) < rank(b);
    });
    const auto byReading = [](const auto &a, const auto &b) { return a.reading < b.reading; };
    std::stable_sort(placement.events.begin(), placement.events.end(), byReading);
    std::stable_sort(placement.environment.begin(), placement.environment.end(), byReading);
    return placement;
}

QStringList flaggedEnvironment(const LedgerEntry &e)
{
    QStringList flagged;
    if (e.event != QLatin1String("env"))
        return flagged;
    QStringList listed;
    for (const QJsonValue &name : e.fields.value(QStringLiteral("flagged")).toArray())
        listed << name.toString();
    const QJsonObject values = e.fields.value(QStringLiteral("values")).toObject();
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (!it.value().isDouble() || !kName.match(it.key()).hasMatch())
            continue;
        // Flagged by the session, or by the same rule when it did not say.
        const double value = it.value().toDouble();
        // Listed names and implausible values are both reported, written with ten significant
        // digits.
        if (listed.contains(it.key()) || !plausibleEnvironmentValue(it.key(), value))
            flagged << it.key() + u'=' + QString::number(value, 'g', 10);
    }
    return flagged;
}

QString ledgerEventText(const LedgerEntry &e)
{
    const QJsonObject &f = e.fields;
    if (e.event == QLatin1String("env")) {
        const QStringList flagged = flaggedEnvironment(e);
        return flagged.isEmpty() ? QString() : QStringLiteral("fuori scala: ") + flagged.join(u' ');
    }
    if (e.event == QLatin1String("jump")) {
        const double lost = f.value(QStringLiteral("lost")).toDouble();
        // A negative count means the number of lost readings is unknown.
        return lost < 0 ? QStringLiteral("letture perse: ?")
                        : QStringLiteral("letture perse: %1").arg(qint64(lost));
    }
    if (e.event == QLatin1String("stall"))
        return QStringLiteral("stallo %1 ms").arg(qint64(std::llround(f.value(QStringLiteral("ms")).toDouble())));
    if (e.event == QLatin1String("port_lost"))
        return QStringLiteral("registratore perso");
    if (e.event == QLatin1String("port_back"))
        return QStringLiteral("registratore ritrovato");
    // record, resume and any other event give no text, so place() lists no event for them.
    return {};
}

QString environmentUnit(const QString &name)
{
    if (name == QLatin1String("T"))
        return QStringLiteral("degC");
    if (name == QLatin1String("H"))
        return QStringLiteral("%");
    if (name == QLatin1String("L"))
        return QStringLiteral("lx");
    return {};
}

QString environmentColumn(const QString &name)
{
    // H gets its own column name instead of a % suffix. T becomes T_degC, and names without a unit
    // stay bare.
    if (name == QLatin1String("H"))
        return QStringLiteral("H_pct");
    const QString unit = environmentUnit(name);
    return unit.isEmpty() ? name : name + u'_' + unit;
}

} // namespace zelvane
