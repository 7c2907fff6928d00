#pragma once

// A recording of four data records at 100 readings a second with a ledger
// that tells of a sequence jump, a stall, the recorder lost and back, and
// temperature, humidity and light values, written as literal bytes.
//
// Record r holds readings (r - 2) x 512 .. + 511. A time falls on the last
// reading of the record it fell in, less one reading per 10 ms before the
// record's completion; a time before a stop within a record (the port lost
// before it came back) is counted forward from the record before instead:
//   env T H L    10:00:02.000  record 2, 3120 ms before 05.120:  511 - 312 = 199
//   jump 100     10:00:07.000  record 3, 3240 ms before 10.240: 1023 - 324 = 699
//   env L 830    10:00:09.000  record 3, 1240 ms before 10.240: 1023 - 124 = 899
//   env H 56     10:00:12.000  record 4, before the stall ended: 1023 + 176 = 1199
//                              from 10.240, but no later than where it ended: 1099
//   stall 2000   10:00:13.000  record 4, 4360 ms before 17.360: 1535 - 436 = 1099
//   env T 22     10:00:16.000  record 4, 1360 ms before 17.360: 1535 - 136 = 1399
//   port_lost    10:00:18.000  record 5, 640 ms after 17.360:   1535 + 64 = 1599
//   port_back    10:00:21.000  record 5, 4480 ms before 25.480: 2047 - 448 = 1599
// The recorder was away 3 s: 300 readings at 100 a second. The light went
// from 5 to 830 lx at 10:00:09: a lamp switched on.

#include "engine/RecordingBuilder.h"

#include <QDir>
#include <QFile>

namespace zelvane::test {

inline QByteArray ledgerRecording()
{
    return header("11/12/2026 10:00:00:100:0:20") + flat("011/12/2026-10:00:05") + flat("011/12/2026-10:00:10")
           + flat("011/12/2026-10:00:17") + flat("011/12/2026-10:00:25");
}

inline const QByteArray kLedger =
    "{\"t\":\"2026-12-11T10:00:00.000Z\",\"event\":\"start\",\"recorder\":\"simulato\",\"rate\":100}\n"
    "{\"t\":\"2026-12-11T10:00:02.000Z\",\"event\":\"env\",\"values\":{\"T\":21.5,\"H\":55,\"L\":5}}\n"
    "{\"t\":\"2026-12-11T10:00:05.120Z\",\"event\":\"record\",\"record\":2,\"skipped\":0}\n"
    "{\"t\":\"2026-12-11T10:00:07.000Z\",\"event\":\"jump\",\"record\":3,\"lost\":100}\n"
    "{\"t\":\"2026-12-11T10:00:09.000Z\",\"event\":\"env\",\"values\":{\"L\":830}}\n"
    "{\"t\":\"2026-12-11T10:00:10.240Z\",\"event\":\"record\",\"record\":3,\"skipped\":0}\n"
    "{\"t\":\"2026-12-11T10:00:12.000Z\",\"event\":\"env\",\"values\":{\"H\":56}}\n"
    "{\"t\":\"2026-12-11T10:00:13.000Z\",\"event\":\"stall\",\"ms\":2000}\n"
    "{\"t\":\"2026-12-11T10:00:16.000Z\",\"event\":\"env\",\"values\":{\"T\":22}}\n"
    "{\"t\":\"2026-12-11T10:00:17.360Z\",\"event\":\"record\",\"record\":4,\"skipped\":0}\n"
    "{\"t\":\"2026-12-11T10:00:18.000Z\",\"event\":\"port_lost\",\"why\":\"staccato\"}\n"
    "{\"t\":\"2026-12-11T10:00:21.000Z\",\"event\":\"port_back\"}\n"
    "{\"t\":\"2026-12-11T10:00:25.480Z\",\"event\":\"record\",\"record\":5,\"skipped\":0}\n";

// Writes the recording as `dir`/`name`.txt and, unless `ledger` is null, its
// ledger beside it; returns the recording's path.
inline QString writeLedgerRecording(const QString &dir, const QString &name, const QByteArray &ledger = kLedger)
{
    const QString path = QDir(dir).filePath(name + QStringLiteral(".txt"));
    QFile recording(path);
    const QByteArray bytes = ledgerRecording();
    if (!recording.open(QIODevice::WriteOnly) || recording.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    if (!ledger.isNull()) {
        QFile file(QDir(dir).filePath(name + QStringLiteral(".ledger")));
        if (!file.open(QIODevice::WriteOnly) || file.write(ledger) != ledger.size())
            qFatal("cannot write the ledger of %s", qPrintable(path));
    }
    return path;
}

} // namespace zelvane::test
