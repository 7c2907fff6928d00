/*
 * Exports a recording's data records through an ExportSink chosen by format. start() refuses an
 * output that is the recording itself or not a regular file, and scans every stamp to find the
 * last good record, the gaps and the marked records. It then stages a temporary file, places the
 * ledger and opens the sink. step() reads records from 2 onward and feeds them to the sink,
 * counting gaps and marks again. finish() filters the notes, ends the sink and commits the staged
 * file. Each failure goes through fail(), which abandons everything built so far.
 */
#include "engine/export/RecordingExport.h"

#include "engine/export/ExportSink.h"
#include "core/Numbers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cmath>

#include <sys/stat.h>

namespace zelvane {

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

bool isSameFile(const QString &a, const QString &b)
{
    struct stat sa{};
    struct stat sb{};
    // Device and inode identify a file across hard links and different spellings of its path. When
    // either stat fails, for example on an output that does not exist yet, absolute paths are
    // compared instead.
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

RecordingExport::RecordingExport(ExportFormat format, QString recording, QString out, double fullScaleVolt,
                                 ExportNotes notes, FileIO &io)
    : m_format(format)
    , m_recording(std::move(recording))
    , m_out(std::move(out))
    , m_fullScaleVolt(fullScaleVolt)
    , m_notes(std::move(notes))
    , m_io(io)
{
}

RecordingExport::~RecordingExport()
{
    // After a successful finish() the sink and staged file are already gone, so only the reader's
    // close is left to do.
    abandon();
}

// error may be null. The caller still gets false and nothing half built remains.
bool RecordingExport::fail(const QString &reason, QString *error)
{
    if (error)
        *error = reason;
    abandon();
    return false;
}

void RecordingExport::abandon()
{
    // The sink closes its file before m_staged is reset, because resetting removes that file.
    if (m_sink)
        m_sink->close();
    m_sink.reset();
    m_staged.reset(); // removes the hidden file of an unfinished export
    m_tempPath.clear();
    m_reader.close();
}

bool RecordingExport::start(QString *error)
{
    // This is checked before anything is opened or staged, so a refusal here has no side effect.
    if (isSameFile(m_out, m_recording))
        return fail(QCoreApplication::translate("zelvane::RecordingExport", "Il file di destinazione %1 è la registrazione stessa: scegliere un altro nome.")
                        .arg(native(m_out)),
                    error);
    const QFileInfo outInfo(m_out);
    if (outInfo.exists() && !outInfo.isFile())
        return fail(QCoreApplication::translate("zelvane::RecordingExport", "Impossibile scrivere il file %1: %2").arg(native(m_out), notARegularFile(m_out)),
                    error);
    QString reason;
    if (!m_reader.open(m_recording, &reason))
        return fail(reason, error);
    if (!scan(error))
        return false;

    m_staged = std::make_unique<StagedFiles>(m_io);
    const OutputFile *temp = m_staged->add(m_out, &reason);
    if (!temp)
        return fail(reason, error);
    m_tempPath = temp->path();
    m_sink = m_format == ExportFormat::Csv ? makeCsvSink(m_io) : makeEdfSink();

    RecordingRecord header;
    m_reader.read(1, header);
    ExportPlan plan;
    plan.outPath = m_out;
    plan.recordingTitle = QFileInfo(m_recording).fileName();
    plan.comment = decodeHeader(header).comment;
    plan.rate = m_summary.readingsPerSecond;
    plan.fullScaleVolt = m_fullScaleVolt;
    // Record 1 is the header, so the data records run from 2 to m_lastRecord: an m_lastRecord of
    // 101 gives 100 data records and 100 × kSamplesPerRecord readings for the ledger.
    plan.dataRecords = m_lastRecord - 1;
    const LedgerContents ledger = readLedger(ledgerPathFor(m_recording));
    if (!ledger.error.isEmpty())
        return fail(ledger.error, error);
    m_ledger = LedgerPlacement::place(ledger, m_summary.readingsPerSecond, (m_lastRecord - 1) * kSamplesPerRecord);
    m_summary.ledger = m_ledger.hasLedger;
    m_summary.ledgerEvents = qint64(m_ledger.events.size());
    m_summary.environment = m_ledger.quantities;
    plan.ledger = &m_ledger;
    // The annotation budget adds the marks, the events, one extra, and the marked records and gaps
    // scan() found, plus the ledger events. It must be taken before those counts are cleared
    // below.
    plan.annotations = qint64(m_notes.marks.size()) + qint64(m_notes.events.size()) + 1 + m_summary.markedRecords
                       + qint64(m_summary.gaps.size()) + m_summary.ledgerEvents;
    plan.startMs = m_summary.startMs;
    if (!m_sink->begin(plan, m_tempPath, &reason))
        return fail(reason, error);
    // Signals at 1 Hz need data records of whole seconds: said, never
    // left out in silence.
    if (m_format == ExportFormat::Edf && !m_ledger.quantities.isEmpty() && !edfHoldsEnvironment(plan.rate)) {
        // The text is joined to any earlier warning with "; ", and the summary then lists no
        // environment quantities, since none will be written.
        const QString text = QCoreApplication::translate("zelvane::RecordingExport",
                                                         "valori dell'ambiente (%1) non esportati: a %2 letture al "
                                                         "secondo nessun blocco EDF+ di secondi interi contiene "
                                                         "letture intere")
                                 .arg(m_ledger.quantities.join(QStringLiteral(", ")), formatNumber(plan.rate));
        m_summary.warning = m_summary.warning.isEmpty() ? text : m_summary.warning + QStringLiteral("; ") + text;
        m_summary.environment.clear();
    }

    // scan() filled these for the annotation count. step() counts them again as it writes, so they
    // start over here.
    m_summary.gaps.clear();
    m_summary.markedRecords = 0;
    m_timeline.emplace(m_summary.readingsPerSecond);
    // Writing starts after the header, so writtenRecords() is 0 and done() stays false until
    // step() reaches m_lastRecord.
    m_next = 2;
    return true;
}

bool RecordingExport::scan(QString *error)
{
    const QString path = native(m_recording);
    const QString refusal = notARecording(m_reader, m_recording);
    if (!refusal.isEmpty())
        return fail(refusal, error);
    RecordingRecord record;
    m_reader.read(1, record);
    const double rate = *decodeHeader(record).readingsPerSecond;
    m_summary = ExportSummary{};
    m_summary.readingsPerSecond = rate;

    const qint64 records = m_reader.recordCount();
    // A file with fewer than two records holds at most the header and has no readings to export.
    if (records < 2)
        return fail(QCoreApplication::translate("zelvane::RecordingExport", "La registrazione %1 non contiene letture.").arg(path), error);
    // A trailing partial record is left out and noted. Its size is the file length modulo
    // kRecordSize: with 100-byte records, a 1050-byte file leaves 50.
    if (m_reader.hasPartialRecord())
        m_summary.warning = QCoreApplication::translate("zelvane::RecordingExport", "il file termina con %1 byte che non formano un record intero, esclusi")
                                .arg(m_reader.fileLength() % kRecordSize);

    RecordingTimeline timeline(rate);
    m_lastRecord = records;
    for (qint64 n = 2; n <= records; ++n) {
        if (!m_reader.readField(n, fieldStamp, record))
            return fail(QCoreApplication::translate("zelvane::RecordingExport", "Impossibile leggere il record %1 del file %2.").arg(n).arg(path), error);
        const QDateTime stamp = stampDateTime(record);
        // The first record with an invalid stamp ends the export just before it: a bad stamp on
        // record 50 keeps records 2 to 49. This warning replaces any partial-record warning.
        if (!stamp.isValid()) {
            // Record 2 is good: notARecording() saw to that.
            m_lastRecord = n - 1;
            m_summary.warning = QCoreApplication::translate("zelvane::RecordingExport", "il record %1 non ha una data e un'ora valide: esportati i record "
                                               "fino al %2")
                                    .arg(n)
                                    .arg(n - 1);
            break;
        }
        double seconds = 0;
        // addRecord reports a break in the timeline and how many seconds the stamp was off, and
        // each break is kept as a gap at that record.
        if (timeline.addRecord(n, stamp.toMSecsSinceEpoch(), &seconds))
            m_summary.gaps.push_back({n, seconds});
        // A '1' as the first byte of the stamp field marks the record.
        if (record.field(fieldStamp)[0] == '1')
            ++m_summary.markedRecords;
    }
    m_summary.startMs = timeline.startMs();
    // The EDF+ limits on rate and start time are checked only after the scan, once the start is
    // known.
    if (m_format == ExportFormat::Edf) {
        const QString edf = edfRefusal(rate, m_summary.startMs);
        if (!edf.isEmpty())
            return fail(edf, error);
    }
    return true;
}

bool RecordingExport::step(qint64 records, QString *error)
{
    // Calling this before a successful start(), or after a failure has reset the sink, is an
    // error.
    if (!m_sink)
        return fail(QCoreApplication::translate("zelvane::RecordingExport", "Esportazione non avviata."), error);
    // m_next advances with each record, so the next call resumes where this one stopped. Records
    // past the last good one found by the scan are never written.
    for (qint64 i = 0; i < records && m_next <= m_lastRecord; ++i, ++m_next) {
        if (!m_reader.read(m_next, m_record))
            return fail(QCoreApplication::translate("zelvane::RecordingExport", "Impossibile leggere il record %1 del file %2: il file è stato tolto o "
                                       "accorciato.")
                            .arg(m_next)
                            .arg(native(m_recording)),
                        error);
        const QDateTime stamp = stampDateTime(m_record);
        // A stamp that was valid during the scan but is not now means the file changed under the
        // export.
        if (!stamp.isValid())
            return fail(QCoreApplication::translate("zelvane::RecordingExport", "Il record %1 del file %2 è cambiato durante l'esportazione.")
                            .arg(m_next)
                            .arg(native(m_recording)),
                        error);
        double seconds = 0;
        // The sink hears of the gap before it gets the record that starts it.
        if (m_timeline->addRecord(m_next, stamp.toMSecsSinceEpoch(), &seconds)) {
            m_summary.gaps.push_back({m_next, seconds});
            m_sink->gap(*m_timeline, m_summary.gaps.back());
        }
        const bool marked = m_record.field(fieldStamp)[0] == '1';
        if (marked)
            ++m_summary.markedRecords;
        QString reason;
        if (!m_sink->add(m_record, *m_timeline, marked, &reason))
            return fail(reason, error);
        ++m_summary.dataRecords;
        m_summary.readings += kSamplesPerRecord;
    }
    return true;
}

bool RecordingExport::finish(QString *error)
{
    // Every record must be written first; an early call abandons the export.
    if (!m_sink || !done())
        return fail(QCoreApplication::translate("zelvane::RecordingExport", "Esportazione incompleta."), error);
    QString reason;
    // Marks tied to records past the last good one have no place in the
    // file. A mark set on a session's first screen is tied to record 1, the
    // header: it belongs at the start.
    ExportNotes notes = m_notes;
    // With an m_lastRecord of 49, marks on records 0 and 60 are dropped while those on 1 and 49
    // stay.
    const auto outside = [this](const MarkRow &m) { return m.numeroRecord < 1 || m.numeroRecord > m_lastRecord; };
    QStringList dropped;
    for (const MarkRow &m : notes.marks) {
        if (outside(m))
            dropped << QString::number(m.numeroRecord);
    }
    std::erase_if(notes.marks, outside);
    // Events past the last good record have no place in the file either.
    std::erase_if(notes.events,
                  [this](const ExportEvent &e) { return e.firstReading >= (m_lastRecord - 1) * kSamplesPerRecord; });
    // Only EDF+ carries the database's marks: there a dropped one is news.
    if (!dropped.isEmpty() && m_format == ExportFormat::Edf) {
        const QString text = QCoreApplication::translate("zelvane::RecordingExport", "mark oltre la fine della registrazione (ultimo record %1) non esportati: "
                                            "record %2")
                                 .arg(m_lastRecord)
                                 .arg(dropped.join(QStringLiteral(", ")));
        m_summary.warning = m_summary.warning.isEmpty() ? text : m_summary.warning + QStringLiteral("; ") + text;
    }
    if (!m_sink->end(notes, &reason))
        return fail(reason, error);
    // The sink is released once it has ended, before commit renames the staged file into place. A
    // failed commit still abandons and removes that file.
    m_sink.reset();
    if (!m_staged->commit(&reason))
        return fail(reason, error);
    m_staged.reset();
    m_tempPath.clear();
    m_reader.close();
    return true;
}

bool exportRecording(ExportFormat format, const QString &recording, const QString &out, double fullScaleVolt,
                     const ExportNotes &notes, ExportSummary *summary, QString *error)
{
    // Runs start(), steps of 1024 records and finish() on the calling thread. On any early return,
    // the job's destructor abandons what remains.
    RecordingExport job(format, recording, out, fullScaleVolt, notes);
    if (!job.start(error))
        return false;
    while (!job.done()) {
        if (!job.step(1024, error))
            return false;
    }
    if (!job.finish(error))
        return false;
    // The summary is copied out only when the whole export succeeded.
    if (summary)
        *summary = job.summary();
    return true;
}

} // namespace zelvane
