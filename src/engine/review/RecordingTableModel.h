#pragma once

#include "core/RecordingFile.h"
#include "engine/overview/RecordingLedger.h"

#include <QAbstractTableModel>

#include <array>
#include <map>
#include <vector>

namespace zelvane {

// The samples of a recording file as the viewer lists them: for each data
// record (record 2 up to the last whole record) the first 100 sample
// positions, one row each, numbered 1, 2, 3 ... across the file. Rows are
// computed from the file when the view asks for them, so a recording of two
// days opens at once; the file stays open until another is opened or the
// model goes. Any file is read as 2052-byte records: nothing about its
// content is checked.
class RecordingTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int kRowsPerRecord = 100;
    enum Column { Numero, ValoreIncrespatura, VoltIncrespatura, ValoreMarea, VoltMarea, Tempo, ColumnCount };
    // A row where the recording's ledger tells of readings lost or a stall
    // gives its LedgerMark::Kind under this role (a loss before a stall),
    // and what happened there as its tool tip.
    static constexpr int MarkRole = Qt::UserRole + 1;

    explicit RecordingTableModel(QObject *parent = nullptr);

    // Opens `path` and lists its rows, volts as fullScaleVolt / 256 x value.
    // On failure the list is empty and `error` says why.
    bool open(const QString &path, double fullScaleVolt, QString *error = nullptr);
    // Removes every row and closes the file.
    void clear();

    // The volt text of a reading, and the longest one any reading can have
    // (for a column wide enough to show every one).
    static QString voltText(double fullScaleVolt, int value);
    static QString longestVoltText(double fullScaleVolt);

    // The viewer's header text: fieldHeaderInfo + CR LF + fieldComment + CR
    // LF, both fields whole, padding included.
    const QString &headerText() const { return m_headerText; }
    // The ledger beside the file, placed on its readings (empty without one).
    const RecordingLedger &ledger() const { return m_ledger; }
    // The row a reading's mark goes on: its own when it is listed, else the
    // last listed row of its record (the first 100 of 512 are listed); a
    // place past the end goes on the last row. -1 when there are no rows.
    static int rowOfReading(qint64 reading, int rows);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // The record holding `row`, read through a small cache: a view asks for
    // each row's six cells in turn, and for neighbouring rows together.
    const RecordingRecord *recordFor(int row) const;

    QString markText(int row) const;

    mutable RecordingFileReader m_reader;
    RecordingLedger m_ledger;
    std::map<int, std::vector<std::size_t>> m_markRows; // row -> marks of the ledger
    double m_fullScaleVolt = 6;
    int m_rows = 0;
    QString m_headerText;

    struct Cached
    {
        qint64 number = 0; // 0: empty slot
        RecordingRecord record;
    };
    mutable std::array<Cached, 4> m_cache;
    mutable std::size_t m_nextSlot = 0;
};

} // namespace zelvane
