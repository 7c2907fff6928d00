#pragma once

#include "engine/LedgerPlacement.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace zelvane {

// Several recordings written as one CSV on one time axis, so that devices
// recording side by side can be compared reading for reading.
//
// Each reading gets a host time. With a ledger, the record it belongs to was
// completed at the ledger's millisecond time, and its readings are counted
// back from there at the rate the ledger measured (the device's own pace,
// not the rate set); readings before a stop within that record (unplug,
// pause, stall) are counted forward from the record before. Without a
// ledger, or for records the ledger does not reach, the whole-second stamps
// give the times, a second apart at worst: the export says so.
//
// The axis runs from the first reading of any recording to the last, a step
// of one reading of the fastest one. A row holds, for each recording, the
// reading closest to its time within half a step, else nothing; the
// environment values are held from one to the next. A device faster than the
// axis has readings that find no row of their own: they are counted.
// The file is built beside `out` and renamed into place when whole.
struct AlignedSource
{
    QString path;
    QString name;        // of its recorder, else of its file; unique in the export
    bool ledger = false;
    double rate = 0.0;         // set
    double measuredRate = 0.0; // what the ledger measured; the rate set without one
    qint64 readings = 0;
    qint64 unplaced = 0;       // readings that found no row
    QStringList environment;
};

struct AlignedSummary
{
    QList<AlignedSource> sources;
    qint64 rows = 0;
    qint64 startMs = 0;    // UTC of the first row
    double stepMs = 0.0;
    bool stampsOnly = false; // some recording was placed by its stamps alone
};

bool exportAligned(const QStringList &recordings, const QString &out, double fullScaleVolt, AlignedSummary *summary,
                   QString *error);

} // namespace zelvane
