#pragma once

// The two file formats behind RecordingExport; not for use elsewhere.

#include "engine/overview/LedgerPlacement.h"
#include "engine/export/RecordingExport.h"

namespace zelvane {

struct ExportPlan
{
    QString outPath; // the final name, for messages
    QString recordingTitle;
    QString comment;
    double rate = 0.0;
    double fullScaleVolt = 0.0;
    qint64 dataRecords = 0;   // to be written
    qint64 annotations = 0;   // the most an EDF+ file will carry
    qint64 startMs = 0;       // clock time of the first reading
    // The recording's ledger placed on its readings; never null while the
    // sink is in use (empty without a ledger).
    const LedgerPlacement *ledger = nullptr;
};

class ExportSink
{
public:
    virtual ~ExportSink() = default;
    // Writing goes to `tempPath`, already created and empty.
    virtual bool begin(const ExportPlan &plan, const QString &tempPath, QString *error) = 0;
    virtual bool add(const RecordingRecord &record, const RecordingTimeline &timeline, bool marked,
                     QString *error) = 0;
    virtual void gap(const RecordingTimeline &timeline, const ExportGap &gap) = 0;
    // Everything written and the file closed and synced.
    virtual bool end(const ExportNotes &notes, QString *error) = 0;
    virtual void close() = 0; // after a failure, before the file is removed
};

std::unique_ptr<ExportSink> makeCsvSink(FileIO &io);
std::unique_ptr<ExportSink> makeEdfSink();
// Whether EDF+ data records of whole seconds hold a whole number of readings
// at this rate, as signals at 1 Hz beside the readings need.
bool edfHoldsEnvironment(double rate);
// Why an EDF+ file cannot hold this recording, or empty.
QString edfRefusal(double rate, qint64 startMs);

} // namespace zelvane
