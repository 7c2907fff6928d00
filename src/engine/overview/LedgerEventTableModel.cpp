/*
 * Turns a recording ledger's marks and light steps into a three-column table model. setLedger
 * rebuilds all rows inside a model reset, giving each row a wall-clock time, a text and the record
 * holding its reading, and then orders the rows by time. data() serves formatted text for display
 * and raw numbers under Qt::UserRole.
 */
#include "engine/overview/LedgerEventTableModel.h"

#include "core/Numbers.h"
#include "core/RecordingFile.h"
#include "engine/review/Events.h"

#include <algorithm>

namespace zelvane {

LedgerEventTableModel::LedgerEventTableModel(QObject *parent) : QAbstractTableModel(parent) {}

qint64 LedgerEventTableModel::plainClockMs(const QDateTime &utc)
{
    // Reading the local date and time back as UTC gives milliseconds that show local wall time
    // without a zone offset, so they compare with the plainly stamped times.
    const QDateTime local = utc.toLocalTime();
    return QDateTime(local.date(), local.time(), Qt::UTC).toMSecsSinceEpoch();
}

QString LedgerEventTableModel::lightStepText(const LightStep &step)
{
    return (step.on ? tr("luce accesa: %1 → %2 lx") : tr("luce spenta: %1 → %2 lx"))
        .arg(formatNumber(step.fromLux), formatNumber(step.toLux));
}

void LedgerEventTableModel::setLedger(const RecordingLedger &ledger)
{
    beginResetModel();
    m_rows.clear();
    const qint64 readings = ledger.readings();
    const auto recordOf = [&](qint64 reading) {
        // Readings outside the recording are clamped into it, and an empty recording counts as
        // reading 0. Records are numbered from 2, so reading 0 lies in record 2.
        return std::clamp<qint64>(reading, 0, std::max<qint64>(readings - 1, 0)) / kSamplesPerRecord + 2;
    };
    for (const LedgerMark &m : ledger.marks())
        m_rows.push_back({plainClockMs(m.time), m.text(), recordOf(m.reading)});
    for (const RecordingLedger::PlacedLightStep &s : ledger.lightSteps())
        m_rows.push_back({plainClockMs(s.step.time), lightStepText(s.step), recordOf(s.reading)});
    // The sort is stable, so at equal times marks stay ahead of light steps and each keeps its
    // ledger order.
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const Row &a, const Row &b) { return a.clockMs < b.clockMs; });
    endResetModel();
}

int LedgerEventTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int LedgerEventTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant LedgerEventTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row &r = m_rows[std::size_t(index.row())];
    if (role == Qt::TextAlignmentRole)
        return index.column() == Record ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    // UserRole gives the raw time and record number, which sort correctly where the display texts
    // would sort as strings.
    if (role == Qt::UserRole) {
        switch (index.column()) {
        case Ora: return r.clockMs;
        case Evento: return r.text;
        case Record: return r.record;
        }
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Ora: return eventTimeText(r.clockMs);
    case Evento: return r.text;
    case Record: return QString::number(r.record);
    }
    return {};
}

QVariant LedgerEventTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // QT_TR_NOOP only marks the titles for extraction; tr() translates them on each call.
    static const char *const kTitles[ColumnCount] = {QT_TR_NOOP("Ora"), QT_TR_NOOP("Evento"), QT_TR_NOOP("Record")};
    return section >= 0 && section < ColumnCount ? tr(kTitles[section]) : QVariant();
}

} // namespace zelvane
