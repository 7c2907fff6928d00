#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace zelvane {

// The ledger beside a recording: what happened while it was made, one JSON
// object a line, appended and synced with the records so that a power cut
// loses at most what the recording loses. A recording "x.txt" has its ledger
// in "x.ledger". Every line has "t", the host's time in UTC to the
// millisecond ("2026-12-11T09:15:30.123Z"), and "event", one of:
//   start      "recorder", "identity", "rate" (set), "version", "recording"
//   record     "record" (its number, 2 = the first data record), "skipped"
//              (lines the device sent that were not readings while it filled)
//   pause, resume
//   stall      "ms": the reading path stood still this long (over 1 s)
//   jump       "record", "lost": readings the sequence numbers say never
//              came (-1: the counter went back, how many is unknown)
//   port_lost  "why"; port_back
//   silence    "ms": no reading for this long (10 s) while recording, with
//              no port_lost since the last one
//   rate       "lines_per_s" measured over 20 s, "drift_ppm" from the rate set
//   env        "values": {"T": 21.5, ...}, "flagged": names out of range
//   end        "records"
// Unknown events and fields are kept by readers, so later versions may add
// them.
struct LedgerEntry
{
    QDateTime time; // UTC
    QString event;
    QJsonObject fields; // everything but "t" and "event"

    // One line of the file, without its line end.
    QByteArray line() const;
};

// "x.txt" -> "x.ledger".
QString ledgerPathFor(const QString &recordingPath);

// A ledger as far as it could be read.
struct LedgerContents
{
    QList<LedgerEntry> entries;
    bool exists = false;
    // The line where reading stopped on something that is not an entry (a
    // line cut by a crash, damage); 0 when every line was read.
    int damagedLine = 0;
    QString error; // the file exists but cannot be read
};
LedgerContents readLedger(const QString &path);

// One line, or nothing when it is not an entry of a ledger.
std::optional<LedgerEntry> parseLedgerLine(const QByteArray &line);

} // namespace zelvane
