/*
 * Reads the data records of a recording one at a time, for the overview and the event search. open
 * refuses files that are not recordings, decodes header record 1 to get the rate, builds the
 * timeline and sets the next record to 2. next reads each record and feeds its stamp to the
 * timeline, which tells whether the record ends a pause. The first invalid stamp stops the pass
 * for good. reopen only reopens the reader, so next goes on from where it stopped.
 */
#include "engine/overview/RecordingScan.h"

#include <QCoreApplication>
#include <QDir>

namespace zelvane {

QString RecordingScan::unreadableText(qint64 record, const QString &path)
{
    return QCoreApplication::translate("zelvane::RecordingScan", "Impossibile leggere il record %1 del file %2.")
        .arg(record)
        .arg(QDir::toNativeSeparators(path));
}

bool RecordingScan::open(const QString &path, QString *error)
{
    m_path = path;
    if (!m_reader.open(path, error))
        return false;
    // What is no recording is refused as every other reader of recordings does.
    QString refusal = notARecording(m_reader, path);
    RecordingRecord record;
    if (refusal.isEmpty() && !m_reader.read(1, record))
        refusal = unreadableText(1, path);
    if (!refusal.isEmpty()) {
        if (error)
            *error = refusal;
        return false;
    }
    m_header = decodeHeader(record);
    m_rate = *m_header.readingsPerSecond;
    // emplace replaces any earlier timeline, so opening again starts a fresh one.
    m_timeline.emplace(m_rate);
    m_next = 2;
    m_stopped = false;
    m_warning.clear();
    return true;
}

bool RecordingScan::reopen(QString *error)
{
    return m_reader.open(m_path, error);
}

RecordingScan::Step RecordingScan::next(RecordingRecord &record, QString *error)
{
    // m_stopped keeps returning End after a damaged record, even if a reopen finds more records.
    if (m_stopped || m_next > m_reader.recordCount())
        return Step::End;
    if (!m_reader.read(m_next, record)) {
        if (error)
            *error = unreadableText(m_next, m_path);
        return Step::Failed;
    }
    const QDateTime stamp = stampDateTime(record);
    if (!stamp.isValid()) {
        m_stopped = true;
        // An invalid stamp on the first data record means the file is not a recording, so the scan
        // fails rather than warns.
        if (m_next == 2) {
            // Changed since it was opened: refused now as it would be then.
            if (error)
                *error = notARecording(m_reader, m_path);
            return Step::Failed;
        }
        m_warning = QCoreApplication::translate("zelvane::RecordingScan",
                                                "il record %1 non ha una data e un'ora valide: letti i record fino al %2")
                        .arg(m_next)
                        .arg(m_next - 1);
        return Step::End;
    }
    // The value is reset for every record, because addRecord writes it only when a pause ends.
    m_pauseSeconds = 0;
    m_pause = m_timeline->addRecord(m_next, stamp.toMSecsSinceEpoch(), &m_pauseSeconds);
    // The counter is advanced last, so recordNumber(), which is m_next - 1, names the record just
    // returned.
    ++m_next;
    return Step::Record;
}

} // namespace zelvane
