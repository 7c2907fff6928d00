#pragma once

#include "engine/overview/LedgerPlacement.h"
#include "engine/export/RecordingExport.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace zelvane {

// Several recordings written as one CSV or EDF+ file on one time axis, so
// that devices recording side by side can be compared reading for reading.
//
// Each reading gets a host time. With a ledger, the record it belongs to was
// completed at the ledger's millisecond time, and its readings are counted
// back from there at the rate the ledger measured (the device's own pace,
// not the rate set); readings before a stop within that record (unplug,
// pause, stall) are counted forward from the record before. Without a
// ledger, or for records the ledger does not reach, the whole-second stamps
// give the times, a second apart at worst: the export says so.
//
// CSV: the axis runs from the first reading of any recording to the last, a
// step of one reading of the fastest one. A row holds, for each recording,
// the reading closest to its time within half a step, else nothing; the
// environment values are held from one to the next. A device faster than the
// axis has readings that find no row of their own: they are counted.
//
// EDF+ (continuous, times in UTC): from the first reading of any recording,
// each recording's two channels are signals at its rate set, in data records
// of whole seconds (the shortest that holds whole readings of every rate),
// and its environment quantities signals at 1 Hz. A sample takes the reading
// nearest to its time: within half a step, or, between two readings at most
// a step and a half apart, the nearer of them, so that a device a little
// slow leaves no holes; one a little fast has readings left over (counted). Where a recording has no reading (before it starts, a pause, an
// unplug, after it ends) its channels hold the digital minimum, -256 of a
// range -256..256 for -full scale..+full scale (readings are 0..255), its
// quantities -32768, and an annotation "senza letture NAME" spans the
// stretch. Its ledger's losses, stalls, reconnections and pauses are
// annotations at their times, and a recording placed by its stamps says so
// at the start.
//
// The file is built beside `out` and renamed into place when whole.
struct AlignedSource
{
    QString path;
    QString name;        // of its recorder, else of its file; unique in the export
    bool ledger = false;
    double rate = 0.0;         // set
    double measuredRate = 0.0; // what the ledger measured; the rate set without one
    qint64 readings = 0;
    qint64 unplaced = 0;       // readings that found no row or sample
    bool byStamps = false;     // some readings were placed by their stamps
    QStringList environment;
};

struct AlignedSummary
{
    QList<AlignedSource> sources;
    ExportFormat format = ExportFormat::Csv;
    qint64 rows = 0;          // CSV
    qint64 dataRecords = 0;   // EDF+
    int recordSeconds = 0;    // EDF+: of a data record
    qint64 startMs = 0;    // UTC of the first row
    double stepMs = 0.0;
    bool stampsOnly = false; // some recording was placed by its stamps alone
};

// False with a one-line reason in the user's language.
bool exportAligned(ExportFormat format, const QStringList &recordings, const QString &out, double fullScaleVolt,
                   AlignedSummary *summary, QString *error);
// The CSV.
bool exportAligned(const QStringList &recordings, const QString &out, double fullScaleVolt, AlignedSummary *summary,
                   QString *error);

} // namespace zelvane
