#pragma once

#include "core/Ledger.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace zelvane {

// A ledger's events and environment values placed on a recording's readings,
// for the exports. A ledger tells times (the host's, to the millisecond) and
// the recording counts readings: each "record" line ties the reading that
// completed a record to its time, so a time falls on the first reading taken
// at or after it, counted back from the completion of the record it fell in
// at the rate set. Within a record where readings stopped (port lost, pause)
// a time before the stop is counted forward from the record before, since
// the readings after the stop are later than the rate would say. Times after
// the last record fall past the last reading.
struct LedgerPlacement
{
    struct Event
    {
        qint64 reading = 0; // 0-based over the recording; == readings: after the end
        QString text;       // as written into the export
        int entry = -1;     // its line among the ledger's entries
    };
    struct Environment
    {
        qint64 reading = 0;
        std::vector<std::pair<QString, double>> values;
        int entry = -1; // its line among the ledger's entries
    };

    bool hasLedger = false;
    QStringList quantities;            // T, H, L, then others as they first came
    std::vector<Event> events;         // losses, stalls, reconnections, in reading order
    std::vector<Environment> environment; // in reading order

    // `readings` is how many readings the recording holds.
    static LedgerPlacement place(const LedgerContents &ledger, double rate, qint64 readings);
};

// How an export names a ledger's loss, stall, reconnection or value out of
// any plausible range ("letture perse: 7", "stallo 1500 ms", "registratore
// perso", "fuori scala: T=-99"); empty for other events.
QString ledgerEventText(const LedgerEntry &entry);
// An environment line's values out of range, as "T=-99": those the session
// flagged, and those the rule of plausible values finds (a ledger written
// elsewhere may not say).
QStringList flaggedEnvironment(const LedgerEntry &entry);

// The unit of an environment quantity as EDF+ writes it ("degC", "%", "lx"),
// empty when the program does not know it.
QString environmentUnit(const QString &name);
// A CSV column's name for it: "T_degC", "H_pct", "L_lx", or the name itself.
QString environmentColumn(const QString &name);

} // namespace zelvane
