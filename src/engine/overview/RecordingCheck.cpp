/*
 * Builds a RecordingCheck by scanning every record of a recording file and, when a ledger sits
 * beside it, tallying that ledger's events. run resets the check and walks the records for the
 * first and last stamps, looking for pauses only when there is no ledger. addLedger then counts
 * losses, skipped lines, stalls, pauses, port losses, flagged values and drift, adding an item for
 * each. Ledger times win for first and last; the stamps fill in only what the ledger left unset.
 */
#include "engine/overview/RecordingCheck.h"

#include "engine/overview/LedgerPlacement.h"
#include "engine/overview/RecordingScan.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zelvane {

namespace {

QString number(double value)
{
    // Whole values get no decimals and others get one: 3000 gives "3000", 12.5 gives "12.5".
    return QString::number(value, 'f', value == std::floor(value) ? 0 : 1);
}

void addLedger(const LedgerContents &ledger, RecordingCheck &check)
{
    std::vector<double> drifts;
    for (const LedgerEntry &e : ledger.entries) {
        const QJsonObject &f = e.fields;
        // It is read for every entry; an entry without a record field gets 0, which an Item takes
        // as not known.
        const qint64 record = qint64(f.value(QStringLiteral("record")).toDouble());
        if (e.event == QLatin1String("start")) {
            if (!check.first.isValid())
                check.first = e.time;
        } else if (e.event == QLatin1String("record")) {
            const qint64 skipped = qint64(f.value(QStringLiteral("skipped")).toDouble());
            check.skippedLines += skipped;
            // last follows every record entry, so it ends at the completion of the last record the
            // ledger tells of.
            check.last = e.time;
            // Where the device sent lines that were no readings.
            if (skipped > 0)
                check.items << RecordingCheck::Item{e.time, QStringLiteral("skipped"), record,
                                                    QStringLiteral("lines=%1").arg(skipped)};
        } else if (e.event == QLatin1String("jump")) {
            const double lost = f.value(QStringLiteral("lost")).toDouble();
            // A negative count marks a counter that went back: it is counted on its own and is not
            // added to lostReadings.
            if (lost < 0)
                ++check.unknownJumps;
            else
                check.lostReadings += qint64(lost);
            check.items << RecordingCheck::Item{e.time, e.event, record,
                                                lost < 0 ? QStringLiteral("lost=unknown")
                                                         : QStringLiteral("lost=%1").arg(qint64(lost))};
        } else if (e.event == QLatin1String("stall")) {
            ++check.stalls;
            check.items << RecordingCheck::Item{e.time, e.event, 0,
                                                QStringLiteral("ms=%1").arg(number(f.value(QStringLiteral("ms")).toDouble()))};
        } else if (e.event == QLatin1String("silence")) {
            // Told where it was; whether readings were lost the sequence
            // numbers and the port's loss say.
            check.items << RecordingCheck::Item{e.time, e.event, 0,
                                                QStringLiteral("ms=%1").arg(number(f.value(QStringLiteral("ms")).toDouble()))};
        } else if (e.event == QLatin1String("pause") || e.event == QLatin1String("resume")) {
            if (e.event == QLatin1String("pause"))
                ++check.pauses;
            check.items << RecordingCheck::Item{e.time, e.event, 0, {}};
        } else if (e.event == QLatin1String("port_lost")) {
            ++check.portLosses;
            check.items << RecordingCheck::Item{e.time, e.event, 0, f.value(QStringLiteral("why")).toString()};
        } else if (e.event == QLatin1String("port_back")) {
            ++check.reconnects;
            check.items << RecordingCheck::Item{e.time, e.event, 0, {}};
        } else if (e.event == QLatin1String("env")) {
            const QStringList flagged = flaggedEnvironment(e);
            check.flaggedValues += flagged.size();
            if (!flagged.isEmpty())
                check.items << RecordingCheck::Item{e.time, QStringLiteral("flagged"), 0, flagged.join(u' ')};
        } else if (e.event == QLatin1String("rate")) {
            drifts.push_back(f.value(QStringLiteral("drift_ppm")).toDouble());
        }
    }
    // The median of the 20-s measurements: a window that a fault disturbed
    // (lines bunched after a stop, a device that restarted its count) does
    // not move it, as it would move a mean.
    if (!drifts.empty()) {
        std::sort(drifts.begin(), drifts.end());
        // For four drifts {-3, 1, 2, 40} the median is (1 + 2) / 2 = 1.5, where the mean would be
        // 10; an odd count takes the middle value.
        const std::size_t half = drifts.size() / 2;
        check.driftPpm = drifts.size() % 2 ? drifts[half] : (drifts[half - 1] + drifts[half]) / 2;
    }
    // Where a damaged ledger stops: after its last whole entry.
    if (ledger.damagedLine > 0)
        check.items << RecordingCheck::Item{ledger.entries.isEmpty() ? QDateTime() : ledger.entries.last().time,
                                            QStringLiteral("ledger_ends"), 0,
                                            QStringLiteral("damaged at line %1").arg(ledger.damagedLine)};
}

} // namespace

bool RecordingCheck::run(const QString &path, RecordingCheck &check, QString *error)
{
    // Without this reset, addLedger and the fallbacks below would find first and last already
    // valid from an earlier run and keep them.
    check = {};
    RecordingScan scan;
    if (!scan.open(path, error))
        return false;
    // An error reported while reading the ledger fails the whole check, even though the recording
    // itself opened.
    const LedgerContents ledger = readLedger(ledgerPathFor(path));
    if (!ledger.error.isEmpty()) {
        *error = ledger.error;
        return false;
    }
    check.hasLedger = ledger.exists;
    check.ledgerDamagedLine = ledger.damagedLine;

    RecordingRecord record;
    QDateTime firstStamp;
    QDateTime lastStamp;
    for (;;) {
        const RecordingScan::Step step = scan.next(record, error);
        if (step == RecordingScan::Step::Failed)
            return false;
        if (step == RecordingScan::Step::End)
            break;
        // A stamp is the recording machine's local time, in no zone.
        const QDateTime plain = stampDateTime(record);
        // Giving the plain stamp the LocalTime spec makes it an instant that can stand beside the
        // ledger's UTC times in first, last and the items.
        const QDateTime stamp(plain.date(), plain.time(), Qt::LocalTime);
        if (!firstStamp.isValid())
            firstStamp = stamp;
        lastStamp = stamp;
        // With a ledger, its pause entries count the pauses; counting the stamp gaps as well would
        // count each pause twice.
        if (!check.hasLedger && scan.startsPause()) {
            ++check.pauses;
            check.items << Item{stamp, QStringLiteral("gap"), scan.recordNumber(),
                                QStringLiteral("seconds=%1").arg(number(scan.pauseSeconds()))};
        }
    }
    check.records = scan.dataRecords();
    // Every data record holds kSamplesPerRecord readings, so readings is always a multiple of it.
    check.readings = check.records * kSamplesPerRecord;
    if (check.hasLedger)
        addLedger(ledger, check);
    if (!check.first.isValid())
        check.first = firstStamp;
    if (!check.last.isValid())
        check.last = lastStamp;
    return true;
}

} // namespace zelvane
