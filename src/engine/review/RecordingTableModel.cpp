/*
 * A table model that shows every reading of a recording file, one row per sample position. Record
 * 1 of the file is the header, and the data begins at record 2. Rows are read on demand through a
 * small round-robin cache of records. At open, the marks from the ledger are placed on rows in
 * `m_markRows`, and views read them through the tooltip and `MarkRole`. Both open and clear
 * rebuild all state inside a model reset, so a view never sees the old reader with the new row
 * count.
 */
#include "engine/review/RecordingTableModel.h"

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
    // Everything is cleared before the file is tried, so a failed open leaves an empty model
    // rather than the previous file.
    beginResetModel();
    m_reader.close();
    m_cache = {};
    m_rows = 0;
    m_headerText.clear();
    m_fullScaleVolt = fullScaleVolt;
    m_ledger = {};
    m_markRows.clear();

    RecordingRecord header;
    // A file that opens but has no record 1 fails here and is reported below as empty.
    const bool ok = m_reader.open(path, error) && m_reader.read(1, header);
    if (ok) {
        m_headerText = header.fieldText(fieldHeaderInfo) + QStringLiteral("\r\n") + header.fieldText(fieldComment)
            + QStringLiteral("\r\n");
        // A view counts rows in int: a file past two billion rows (some
        // 40 GB) lists its first two billion.
        const qint64 rows = std::max<qint64>(0, m_reader.recordCount() - 1) * kRowsPerRecord;
        m_rows = static_cast<int>(std::min<qint64>(rows, std::numeric_limits<int>::max()));
        // Readings lost and stalls, from the ledger; a header without its
        // rate cannot place them.
        if (const std::optional<double> rate = decodeHeader(header).readingsPerSecond; rate && *rate > 0) {
            // The ledger is given the number of readings in the data records only; the header
            // record is left out.
            m_ledger.update(path, *rate, std::max<qint64>(0, m_reader.recordCount() - 1) * kSamplesPerRecord);
            for (std::size_t i = 0; i < m_ledger.marks().size(); ++i) {
                // Marks that fall in an empty table get -1 and are dropped. Several marks may
                // share one row.
                const int row = rowOfReading(m_ledger.marks()[i].reading, m_rows);
                if (row >= 0)
                    m_markRows[row].push_back(i);
            }
        }
    } else {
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
    m_ledger = {};
    m_markRows.clear();
    endResetModel();
}

int RecordingTableModel::rowOfReading(qint64 reading, int rows)
{
    if (rows <= 0)
        return -1;
    // For example, the reading kSamplesPerRecord + 3 lies in data record 1 at position 3, so its
    // row is kRowsPerRecord + 3. Positions past the last row of a record, and readings past the
    // table's end, are clamped to the last row that exists.
    const qint64 record = reading / kSamplesPerRecord; // 0 = the first data record
    const qint64 position = std::min<qint64>(reading % kSamplesPerRecord, kRowsPerRecord - 1);
    return int(std::min<qint64>(record * kRowsPerRecord + position, rows - 1));
}

QString RecordingTableModel::markText(int row) const
{
    const auto it = m_markRows.find(row);
    if (it == m_markRows.end())
        return {};
    QStringList lines;
    for (std::size_t i : it->second) {
        const LedgerMark &m = m_ledger.marks()[i];
        // The reading is first clamped to the last listed data record, and then 2 is added to give
        // the file's record number, because the file counts from 1 and record 1 is the header.
        // Reading 0 gives record 2.
        const qint64 record = std::min<qint64>(m.reading, qint64(m_rows / kRowsPerRecord) * kSamplesPerRecord - 1)
                                  / kSamplesPerRecord
                              + 2;
        lines << QCoreApplication::translate("zelvane::RecordingTableModel", "%1 (%2, record %3)")
                     .arg(m.text(), m.time.toLocalTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss.zzz")))
                     .arg(record);
    }
    return lines.join(u'\n');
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
    // Row 0 lies in file record 2. A cache hit returns the stored record without reading the file.
    const qint64 number = 2 + row / kRowsPerRecord;
    for (const Cached &c : m_cache)
        if (c.number == number)
            return &c.record;
    // On a miss the oldest slot in round-robin order is overwritten, even if the read then fails.
    Cached &slot = m_cache[m_nextSlot];
    m_nextSlot = (m_nextSlot + 1) % m_cache.size();
    if (!m_reader.read(number, slot.record)) {
        // A failed slot is marked 0, which no row ever asks for, so it is never taken as a hit.
        slot.number = 0;
        return nullptr;
    }
    slot.number = number;
    return &slot.record;
}

QVariant RecordingTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows)
        return {};
    if (role == Qt::TextAlignmentRole)
        return index.column() == Tempo ? QVariant() : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    const int row = index.row();
    if (role == MarkRole || role == Qt::ToolTipRole) {
        const auto it = m_markRows.find(row);
        if (it == m_markRows.end())
            return {};
        if (role == Qt::ToolTipRole)
            return markText(row);
        // The row shows the smallest kind among its marks, starting from Stall as the upper bound.
        int kind = LedgerMark::Stall;
        for (std::size_t i : it->second)
            kind = std::min<int>(kind, m_ledger.marks()[i].kind);
        return kind;
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Numero:
        // Row numbers are shown from 1; the Tempo column stays blank.
        return QString::number(row + 1);
    case Tempo:
        return QString();
    default:
        break;
    }
    const RecordingRecord *record = recordFor(row);
    if (!record)
        return {};
    // Sample positions inside a record count from 1.
    const int position = row % kRowsPerRecord + 1;
    const bool increspature = index.column() == ValoreIncrespatura || index.column() == VoltIncrespatura;
    const int value = record->sample(increspature ? fieldIncrespature : fieldMarea, position);
    if (index.column() == ValoreIncrespatura || index.column() == ValoreMarea)
        return QString::number(value);
    return voltText(m_fullScaleVolt, value);
}

QString RecordingTableModel::voltText(double fullScaleVolt, int value)
{
    // Each step of 256 is fullScaleVolt / 256; for example, a full scale of 5 and a value of 128
    // give 2.5.
    return formatNumber(fullScaleVolt / 256 * value);
}

QString RecordingTableModel::longestVoltText(double fullScaleVolt)
{
    QString longest;
    // Every value from 0 to 255 is formatted, and the first text of the greatest length is kept.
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
    // A section outside the columns gets no title.
    if (section < 0 || section >= ColumnCount)
        return {};
    return QCoreApplication::translate("zelvane::RecordingTableModel", kTitles[static_cast<std::size_t>(section)]);
}

} // namespace zelvane
