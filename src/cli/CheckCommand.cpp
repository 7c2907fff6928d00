// "check FILE": what was lost while a recording was made, from its ledger.
#include "cli/Commands.h"
#include "cli/Console.h"

#include "engine/overview/RecordingCheck.h"

#include <QDir>

#include <cmath>

namespace zelvane::cli {

namespace {

// Ledger times in UTC to the millisecond; stamps, which know no zone, as
// they stand.
QString timeText(const QDateTime &time)
{
    // An invalid time prints as an empty field, so an item line still has its four tab-separated
    // columns.
    if (!time.isValid())
        return {};
    // A UTC time keeps its milliseconds; any other time spec prints to the second, with no zone
    // suffix.
    return time.timeSpec() == Qt::UTC ? time.toString(Qt::ISODateWithMs)
                                      : time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

} // namespace

int runCheck(const QStringList &args)
{
    // check takes exactly one argument and no options; anything else is a usage error
    // (kExitUsage).
    if (args.size() != 1 || args.first().startsWith(QLatin1String("--"))) {
        printError(QStringLiteral("check: give one recording file; see zelvane-cli check --help"));
        return kExitUsage;
    }
    const QString path = args.first();
    RecordingCheck check;
    QString error;
    // A file that cannot be checked ends with kExitFailure and run's own reason.
    if (!RecordingCheck::run(path, check, &error)) {
        printError(error);
        return kExitFailure;
    }
    // The ledger warnings go to stderr, while the report below still goes to stdout, so a script
    // gets the totals either way.
    if (!check.hasLedger)
        printError(QStringLiteral("check: %1 has no ledger; checked from its record stamps alone")
                       .arg(QDir::toNativeSeparators(path)));
    else if (check.ledgerDamagedLine > 0)
        printError(QStringLiteral("check: the ledger of %1 is damaged or cut short at line %2; read up to there")
                       .arg(QDir::toNativeSeparators(path))
                       .arg(check.ledgerDamagedLine));

    printLine(QStringLiteral("ledger: %1")
                  .arg(!check.hasLedger ? QStringLiteral("none")
                                        : check.ledgerDamagedLine > 0
                                              ? QStringLiteral("damaged at line %1").arg(check.ledgerDamagedLine)
                                              : QStringLiteral("whole")));
    printLine(QStringLiteral("readings: %1").arg(check.readings));
    printLine(QStringLiteral("records: %1").arg(check.records));
    printLine(QStringLiteral("lost_readings: %1").arg(check.lostReadings));
    printLine(QStringLiteral("unknown_jumps: %1").arg(check.unknownJumps));
    printLine(QStringLiteral("skipped_lines: %1").arg(check.skippedLines));
    printLine(QStringLiteral("flagged_values: %1").arg(check.flaggedValues));
    printLine(QStringLiteral("pauses: %1").arg(check.pauses));
    printLine(QStringLiteral("stalls: %1").arg(check.stalls));
    printLine(QStringLiteral("port_losses: %1").arg(check.portLosses));
    printLine(QStringLiteral("reconnects: %1").arg(check.reconnects));
    // The drift is optional: it is rounded to whole ppm when known, and otherwise the field after
    // the colon stays empty.
    printLine(QStringLiteral("drift_ppm: %1")
                  .arg(check.driftPpm ? QString::number(std::llround(*check.driftPpm)) : QString()));
    printLine(QStringLiteral("first: %1").arg(timeText(check.first)));
    printLine(QStringLiteral("last: %1").arg(timeText(check.last)));
    for (const RecordingCheck::Item &item : check.items) {
        QString detail = item.detail;
        // Tabs and line breaks inside the detail become spaces, so each item stays one line of
        // exactly four fields.
        detail.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
        printLine(QStringLiteral("%1\t%2\t%3\t%4")
                      .arg(timeText(item.time), item.event, item.record > 0 ? QString::number(item.record) : QString(),
                           detail));
    }
    // kExitLost only when lostAny() reports a loss; otherwise 0, even after a ledger warning
    // above.
    return check.lostAny() ? kExitLost : 0;
}

} // namespace zelvane::cli
