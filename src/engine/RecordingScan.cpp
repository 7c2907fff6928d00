/*
 * Reads a recording file one data record at a time and feeds each record's stamp to a
 * RecordingTimeline, so callers learn where pauses start. open reads record 1 as the header and
 * checks its rate. It then sets the cursor to record 2. next returns one record per call until
 * End. A bad stamp on record 2 fails the scan; one further on ends it with a warning and keeps the
 * records before it.
 */
#include "engine/RecordingScan.h"

#include <QDir>

#include <cmath>

namespace zelvane {

bool RecordingScan::open(const QString &path, QString *error)
{
    m_path = path;
    const QString shown = QDir::toNativeSeparators(path);
    if (!m_reader.open(path, error))
        return false;
    RecordingRecord record;
    if (m_reader.recordCount() == 0 || !m_reader.read(1, record)) {
        if (error)
            *error = QStringLiteral("Il file %1 è troppo corto per essere una registrazione: manca l'intestazione.")
                         .arg(shown);
        return false;
    }
    m_header = decodeHeader(record);
    const std::optional<double> rate = m_header.readingsPerSecond;
    // The rate must be finite, above 0 and at most 1e6 readings per second; NaN, 0 or 2e6 are
    // refused.
    if (!rate || !std::isfinite(*rate) || *rate <= 0 || *rate > 1e6) {
        if (error)
            *error = QStringLiteral("L'intestazione del file %1 non indica quante letture al secondo contiene.")
                         .arg(shown);
        return false;
    }
    m_rate = *rate;
    m_timeline.emplace(m_rate);
    // Record 1 is the header, so data starts at record 2.
    m_next = 2;
    m_stopped = false;
    m_warning.clear();
    return true;
}

bool RecordingScan::reopen(QString *error)
{
    // Reopens the same path but keeps the cursor, timeline and stop flag, so a scan carries on
    // where it was.
    return m_reader.open(m_path, error);
}

RecordingScan::Step RecordingScan::next(RecordingRecord &record, QString *error)
{
    // Once a bad stamp has set m_stopped, every later call returns End.
    if (m_stopped || m_next > m_reader.recordCount())
        return Step::End;
    if (!m_reader.read(m_next, record)) {
        if (error)
            *error = QStringLiteral("Impossibile leggere il record %1 del file %2.")
                         .arg(m_next)
                         .arg(QDir::toNativeSeparators(m_path));
        return Step::Failed;
    }
    const QDateTime stamp = stampDateTime(record);
    if (!stamp.isValid()) {
        m_stopped = true;
        // A bad stamp on the first data record means the file is not a usable recording at all.
        if (m_next == 2) {
            if (error)
                *error = QStringLiteral("Il record 2 del file %1 non ha una data e un'ora valide: non è una "
                                        "registrazione o è danneggiato.")
                             .arg(QDir::toNativeSeparators(m_path));
            return Step::Failed;
        }
        // A bad stamp on record 57 gives a warning naming records up to 56, and End rather than
        // Failed, so those records stand.
        m_warning = QStringLiteral("il record %1 non ha una data e un'ora valide: letti i record fino al %2")
                        .arg(m_next)
                        .arg(m_next - 1);
        return Step::End;
    }
    // Reset each time, since it holds a value only when a gap starts; a record without one then
    // reports 0, not the last gap.
    m_pauseSeconds = 0;
    m_pause = m_timeline->addRecord(m_next, stamp.toMSecsSinceEpoch(), &m_pauseSeconds);
    ++m_next;
    return Step::Record;
}

} // namespace zelvane
