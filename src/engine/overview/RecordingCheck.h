#pragma once

#include "core/Ledger.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace zelvane {

// What a recording says of itself: its readings and records, and from its
// ledger every reading lost, line skipped, pause, stall and reconnection,
// with the device's measured drift. A recording without a ledger (an older
// one, or one made elsewhere) is checked from its record stamps alone: its
// gaps are the pauses the stamps show.
struct RecordingCheck
{
    struct Item
    {
        QDateTime time; // UTC from the ledger; the stamp's plain time without one
        // jump, skipped, stall, silence, pause, resume, port_lost, port_back, gap,
        // flagged (environment values out of range), ledger_ends (where a
        // damaged ledger stops being read)
        QString event;
        qint64 record = 0; // the record it fell in, 0 when not known
        QString detail;    // "lost=100", "ms=3000", "seconds=12", a reason
    };

    qint64 records = 0; // data records
    qint64 readings = 0;
    long long lostReadings = 0;  // that the sequence numbers account for
    long long unknownJumps = 0;  // numbers that went back: how many were lost is unknown
    long long skippedLines = 0;
    long long flaggedValues = 0; // environment values out of any plausible range, kept
    int pauses = 0;
    int stalls = 0;
    int portLosses = 0;
    int reconnects = 0;
    std::optional<double> driftPpm; // median of the 20-s measurements
    QDateTime first; // first reading / first record's completion
    QDateTime last;  // last record's completion
    bool hasLedger = false;
    int ledgerDamagedLine = 0; // the ledger could be read up to this line
    QList<Item> items;

    // Readings are missing: lost between sequence numbers, lost uncounted,
    // or not sent while the device was away.
    bool lostAny() const { return lostReadings > 0 || unknownJumps > 0 || portLosses > 0; }

    // False with a one-line reason when `path` is no readable recording.
    static bool run(const QString &path, RecordingCheck &check, QString *error);
};

} // namespace zelvane
