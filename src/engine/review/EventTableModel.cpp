/*
 * Presents a list of events as a flat Qt table. setEvents replaces the whole list inside a model
 * reset, together with the rate and full-scale voltage that data uses to work out durations and
 * volts. data gives formatted text under Qt::DisplayRole and raw numbers under Qt::UserRole for
 * sorting.
 */
#include "engine/review/EventTableModel.h"

#include "core/Numbers.h"
#include "platform/Language.h"

namespace zelvane {

EventTableModel::EventTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void EventTableModel::setEvents(std::vector<OverviewEvent> events, double rate, double fullScaleVolt)
{
    // The reset makes attached views drop the old rows before the list is replaced.
    beginResetModel();
    m_events = std::move(events);
    m_rate = rate;
    m_fullScaleVolt = fullScaleVolt;
    endResetModel();
}

int EventTableModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invalid root index has rows.
    return parent.isValid() ? 0 : int(m_events.size());
}

int EventTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant EventTableModel::data(const QModelIndex &index, int role) const
{
    // Indexes past the end of the list give an empty QVariant.
    if (!index.isValid() || index.row() >= int(m_events.size()))
        return {};
    const OverviewEvent &e = m_events[std::size_t(index.row())];
    if (role == Qt::TextAlignmentRole)
        return index.column() == Canale ? QVariant() : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::UserRole) {
        switch (index.column()) {
        // The channel and the sign sort as their integer values, not as their text.
        case Canale: return e.channel;
        case Inizio: return e.startMs;
        case Fine: return e.endMs;
        case Durata: return e.seconds(m_rate);
        case Estremo: return e.extremeVolts(m_fullScaleVolt);
        case Segno: return e.sign;
        case Record: return e.record;
        }
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Canale: return translatedText(channelName(e.channel));
    case Inizio: return eventTimeText(e.startMs);
    case Fine: return eventTimeText(e.endMs);
    case Durata: return formatNumber(e.seconds(m_rate)) + QStringLiteral(" s");
    case Estremo:
        return QStringLiteral("%1 (%2 V)").arg(e.extreme).arg(formatNumber(e.extremeVolts(m_fullScaleVolt)));
    // Only a positive sign shows "+"; any other value shows "-".
    case Segno: return e.sign > 0 ? QStringLiteral("+") : QStringLiteral("-");
    case Record: return QString::number(e.record);
    }
    return {};
}

QVariant EventTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // QT_TR_NOOP only marks the titles for extraction. tr translates them on each call, so the
    // current language applies.
    static const char *const kTitles[ColumnCount] = {QT_TR_NOOP("Canale"), QT_TR_NOOP("Inizio"), QT_TR_NOOP("Fine"),
                                                     QT_TR_NOOP("Durata"), QT_TR_NOOP("Estremo"),
                                                     QT_TR_NOOP("Segno"), QT_TR_NOOP("Record")};
    // Sections outside the column range give an empty QVariant.
    return section >= 0 && section < ColumnCount ? tr(kTitles[section]) : QVariant();
}

} // namespace zelvane
