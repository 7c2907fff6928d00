/*
 * Presents a recording file as a read-only table of 100 sample rows per data record, plus a header
 * text. open resets the model, reads record 1 for the header text and derives the row count from
 * the number of records. data maps each row to its record through recordFor, which keeps the last
 * four records read in a small round-robin cache. The row's position in the record picks the
 * sample, shown either as a raw value or in volts.
 */
#include "engine/RecordingTableModel.h"

#include "core/Numbers.h"

#include <algorithm>
#include <limits>

#include <QCoreApplication>

namespace zelvane {

RecordingTableModel::RecordingTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

bool RecordingTableModel::open(const QString &path, double fullScaleVolt, QString *error)
{
    // Everything changes inside the reset, so views drop old rows. The cache is emptied so no
    // record of the previous file is served.
    beginResetModel();
    m_reader.close();
    m_cache = {};
    m_rows = 0;
    m_headerText.clear();
    m_fullScaleVolt = fullScaleVolt;

    RecordingRecord header;
    // The header is record 1; reading stops early when the file does not open.
    const bool ok = m_reader.open(path, error) && m_reader.read(1, header);
    if (ok) {
        m_headerText = header.fieldText(fieldHeaderInfo) + QStringLiteral("\r\n") + header.fieldText(fieldComment)
            + QStringLiteral("\r\n");
        // A view counts rows in int: a file past two billion rows (some
        // 40 GB) lists its first two billion.
        const qint64 rows = std::max<qint64>(0, m_reader.recordCount() - 1) * kRowsPerRecord;
        m_rows = static_cast<int>(std::min<qint64>(rows, std::numeric_limits<int>::max()));
    } else {
        // "Empty" is reported only when the file opened but record 1 could not be read; a failed
        // open leaves open's own error.
        if (m_reader.isOpen() && error)
            *error = QCoreApplication::translate("zelvane::RecordingTableModel", "il file è vuoto");
        m_reader.close();
    }
    endResetModel();
    return ok;
}

void RecordingTableModel::clear()
{
    beginResetModel();
    m_reader.close();
    m_cache = {};
    m_rows = 0;
    m_headerText.clear();
    endResetModel();
}

int RecordingTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int RecordingTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

const RecordingRecord *RecordingTableModel::recordFor(int row) const
{
    // Row 250 falls in data record 2 + 250 / 100 = 4.
    const qint64 number = 2 + row / kRowsPerRecord;
    for (const Cached &c : m_cache)
        if (c.number == number)
            return &c.record;
    // On a miss the slots are reused in turn, oldest filled first; the slot index moves on even
    // when the read fails.
    Cached &slot = m_cache[m_nextSlot];
    m_nextSlot = (m_nextSlot + 1) % m_cache.size();
    if (!m_reader.read(number, slot.record)) {
        // A failed slot is marked empty so a later lookup cannot match stale content.
        slot.number = 0;
        return nullptr;
    }
    slot.number = number;
    return &slot.record;
}

QVariant RecordingTableModel::data(const QModelIndex &index, int role) const
{
    // A row past m_rows gets no data, even if the view asks.
    if (!index.isValid() || index.row() >= m_rows)
        return {};
    if (role == Qt::TextAlignmentRole)
        return index.column() == Tempo ? QVariant() : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    const int row = index.row();
    switch (index.column()) {
    case Numero:
        // Rows are numbered from 1 across the whole file, not per record.
        return QString::number(row + 1);
    case Tempo:
        return QString();
    default:
        break;
    }
    const RecordingRecord *record = recordFor(row);
    if (!record)
        return {};
    // Row 250 reads position 250 % 100 + 1 = 51 of its record; only positions 1..100 are shown.
    const int position = row % kRowsPerRecord + 1;
    const bool increspature = index.column() == ValoreIncrespatura || index.column() == VoltIncrespatura;
    const int value = record->sample(increspature ? fieldIncrespature : fieldMarea, position);
    if (index.column() == ValoreIncrespatura || index.column() == ValoreMarea)
        return QString::number(value);
    return voltText(m_fullScaleVolt, value);
}

QString RecordingTableModel::voltText(double fullScaleVolt, int value)
{
    // With 6 V full scale a value of 128 gives 6 / 256 x 128 = 3.
    return formatNumber(fullScaleVolt / 256 * value);
}

QString RecordingTableModel::longestVoltText(double fullScaleVolt)
{
    QString longest;
    // All 256 values are tried, since text length does not grow with the value. On equal length
    // the first one found is kept.
    for (int value = 0; value < 256; ++value)
        if (const QString text = voltText(fullScaleVolt, value); text.size() > longest.size())
            longest = text;
    return longest;
}

QVariant RecordingTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const std::array<const char *, ColumnCount> kTitles = {
        QT_TRANSLATE_NOOP("zelvane::RecordingTableModel", "Numero"),
        QT_TRANSLATE_NOOP("zelvane::RecordingTableModel", "Valore Increspatura"),
        QT_TRANSLATE_NOOP("zelvane::RecordingTableModel", "Volt Increspatura"),
        QT_TRANSLATE_NOOP("zelvane::RecordingTableModel", "Valore Marea"),
        QT_TRANSLATE_NOOP("zelvane::RecordingTableModel", "Volt Marea"),
        QT_TRANSLATE_NOOP("zelvane::RecordingTableModel", "Tempo")};
    // Out-of-range sections get no title rather than indexing past the table.
    if (section < 0 || section >= ColumnCount)
        return {};
    return QCoreApplication::translate("zelvane::RecordingTableModel", kTitles[static_cast<std::size_t>(section)]);
}

} // namespace zelvane
