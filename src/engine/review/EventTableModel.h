#pragma once

#include "engine/review/Events.h"

#include <QAbstractTableModel>

#include <vector>

namespace zelvane {

// The events of a recording as rows of the "Eventi" window. Qt::DisplayRole
// gives the texts shown, Qt::UserRole the numbers to sort by.
class EventTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Canale, Inizio, Fine, Durata, Estremo, Segno, Record, ColumnCount };

    explicit EventTableModel(QObject *parent = nullptr);

    void setEvents(std::vector<OverviewEvent> events, double rate, double fullScaleVolt);
    const std::vector<OverviewEvent> &events() const { return m_events; }
    double rate() const { return m_rate; }
    double fullScaleVolt() const { return m_fullScaleVolt; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<OverviewEvent> m_events;
    double m_rate = 100;
    double m_fullScaleVolt = 6;
};

} // namespace zelvane
