#pragma once

#include "engine/overview/RecordingLedger.h"

#include <QAbstractTableModel>

#include <vector>

namespace zelvane {

// What a recording's ledger tells of it, as rows of the "Eventi" window:
// readings lost, the recorder gone and back, stalls of the reading path and
// light steps, in the order they happened. Qt::DisplayRole gives the texts,
// Qt::UserRole the numbers to sort by.
class LedgerEventTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Ora, Evento, Record, ColumnCount };
    struct Row
    {
        qint64 clockMs = 0; // local time on the plain clock, as the stamps and the events are
        QString text;
        qint64 record = 0;  // holding the reading it fell on
    };

    explicit LedgerEventTableModel(QObject *parent = nullptr);

    void setLedger(const RecordingLedger &ledger);
    const std::vector<Row> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // "luce accesa: 3 → 820 lx", "luce spenta: 820 → 2 lx".
    static QString lightStepText(const LightStep &step);
    // A UTC time on the plain clock of the local time, as the stamps read.
    static qint64 plainClockMs(const QDateTime &utc);

private:
    std::vector<Row> m_rows;
};

} // namespace zelvane
