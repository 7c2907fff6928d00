#pragma once

#include "core/RecordingFile.h"

#include <QAbstractTableModel>

#include <array>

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

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // The record holding `row`, read through a small cache: a view asks for
    // each row's six cells in turn, and for neighbouring rows together.
    const RecordingRecord *recordFor(int row) const;

    mutable RecordingFileReader m_reader;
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
