#pragma once

#include "core/RecordingFile.h"
#include "engine/overview/LedgerPlacement.h"
#include "engine/overview/RecordingTimeline.h"
#include "core/Database.h"
#include "platform/FileIO.h"
#include "platform/StagedFiles.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace zelvane {

enum class ExportFormat { Csv, Edf };

// A stretch of the signal to be named in an EDF+ file, such as an event
// found in the recording: readings counted along the signal from its first.
struct ExportEvent
{
    qint64 firstReading = 0;
    qint64 readings = 0;
    QString text;
};

// What the database holds about a recording and an EDF+ file carries as
// annotations, with the events asked for.
struct ExportNotes
{
    std::optional<QString> note;
    std::vector<MarkRow> marks;
    std::vector<ExportEvent> events;
};

struct ExportGap
{
    qint64 record = 0;    // the record the timeline starts again from
    double seconds = 0.0; // how far its stamp was from where it was expected
};

// What an export found and wrote.
struct ExportSummary
{
    double readingsPerSecond = 0.0;
    qint64 dataRecords = 0; // written
    qint64 readings = 0;    // per channel
    qint64 markedRecords = 0;
    std::vector<ExportGap> gaps;
    qint64 startMs = 0; // clock time of the first reading
    bool ledger = false;        // a ledger was found beside the recording
    qint64 ledgerEvents = 0;    // losses, stalls and reconnections it placed
    QStringList environment;    // quantities it carried
    // Set when a damaged recording was written up to its last good record:
    // what was left out and why.
    QString warning;
};

class ExportSink;

// The export of a recording to CSV or EDF+. start() reads the header and
// walks the stamps once (refusing a recording that cannot be exported, and
// finding where a damaged one stops being good), step() writes records, and
// finish() puts the file in place. The file is built under a temporary name
// beside `out` and renamed over it only when whole: a failed or abandoned
// export leaves nothing behind and never touches an older file. Memory does
// not grow with the recording's length. Messages are in the user's
// language, one line each.
class RecordingExport
{
public:
    RecordingExport(ExportFormat format, QString recording, QString out, double fullScaleVolt,
                    ExportNotes notes = {}, FileIO &io = FileIO::system());
    ~RecordingExport(); // abandons an unfinished export

    bool start(QString *error);
    // Writes up to `records` more data records; false on failure.
    bool step(qint64 records, QString *error);
    bool done() const { return m_next > m_lastRecord; }
    bool finish(QString *error);
    void abandon();

    qint64 totalRecords() const { return m_lastRecord - 1; }
    qint64 writtenRecords() const { return m_next - 2; }
    const ExportSummary &summary() const { return m_summary; }

private:
    bool scan(QString *error);
    bool fail(const QString &reason, QString *error);

    ExportFormat m_format;
    QString m_recording;
    QString m_out;
    double m_fullScaleVolt;
    ExportNotes m_notes;
    FileIO &m_io;

    RecordingFileReader m_reader;
    RecordingRecord m_record;
    std::optional<RecordingTimeline> m_timeline;
    std::unique_ptr<ExportSink> m_sink;
    std::unique_ptr<StagedFiles> m_staged;
    QString m_tempPath;
    qint64 m_next = 2;       // the next data record to write
    qint64 m_lastRecord = 1; // the last good one
    ExportSummary m_summary;
    LedgerPlacement m_ledger;
};

// The whole export in one go, as the command line runs it.
bool exportRecording(ExportFormat format, const QString &recording, const QString &out, double fullScaleVolt,
                     const ExportNotes &notes, ExportSummary *summary, QString *error);

// An export may not be written over the recording it reads.
bool isSameFile(const QString &a, const QString &b);

} // namespace zelvane
