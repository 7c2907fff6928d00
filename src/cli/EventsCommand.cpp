/*
 * Runs the events command: it takes the recording path, the event rule and an optional CSV target
 * from the command line, then has findEvents walk the recording. Each event is printed as a
 * tab-separated line as soon as it arrives, and events are kept in memory only when a CSV will be
 * written. After the event count it lists the lamp switches found in the recording's ledger. Any
 * warning from the search goes to stderr last and leaves the exit code at 0.
 */
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/EventOptions.h"

#include "engine/overview/LightSteps.h"
#include "engine/export/NotesExport.h"

#include <QFileInfo>

namespace zelvane::cli {

namespace {

QString number(double value)
{
    // With 'g' and 15 significant digits trailing zeros are dropped, so 2.5 prints as "2.5" rather
    // than "2.500000".
    return QString::number(value, 'g', 15);
}

struct EventsOptions
{
    QString path;
    EventRule rule;
    QString csv; // empty: no CSV file
    // Kept apart from csv because "--csv ''" is set but empty; runEvents rejects that instead of
    // quietly writing no file.
    bool csvGiven = false;
};

bool parseOptions(const QStringList &args, EventsOptions &options)
{
    QCommandLineParser parser;
    const QCommandLineOption csv(QStringLiteral("csv"), QStringLiteral("file"), QStringLiteral("OUT"));
    parser.addOption(csv);
    const EventOptions ruleOptions;
    ruleOptions.addTo(parser);
    // QCommandLineParser::parse treats the first item as the program name, so the command name is
    // put in front to keep the first real argument from being swallowed.
    if (!parser.parse(QStringList{QStringLiteral("events")} + args)) {
        printError(QStringLiteral("events: %1").arg(parser.errorText()));
        return false;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1) {
        printError(QStringLiteral("events takes exactly one FILE, %1 given").arg(files.size()));
        return false;
    }
    // rule() prints its own reason, so nothing more is printed here.
    if (!ruleOptions.rule(parser, QStringLiteral("events"), options.rule))
        return false;
    options.path = files.first();
    options.csvGiven = parser.isSet(csv);
    options.csv = parser.value(csv);
    return true;
}

void printEvent(const OverviewEvent &e, double rate, double fullScaleVolt)
{
    // Columns: start, end, duration in seconds, raw extreme, extreme in volts, sign, record,
    // position within the record.
    printLine(QStringList{eventTimeText(e.startMs), eventTimeText(e.endMs), number(e.seconds(rate)),
                          QString::number(e.extreme), number(e.extremeVolts(fullScaleVolt)),
                          e.sign > 0 ? QStringLiteral("+") : QStringLiteral("-"), QString::number(e.record),
                          QString::number(e.position)}
                  .join(u'\t'));
}

} // namespace

int runEvents(const QStringList &args)
{
    EventsOptions options;
    if (!parseOptions(args, options))
        return kExitUsage;
    const QString &path = options.path;
    if (!QFileInfo::exists(path)) {
        printError(QStringLiteral("%1: no such file").arg(path));
        return kExitFailure;
    }
    // Checked before the search so a bad target fails before any event is printed.
    if (options.csvGiven && (options.csv.isEmpty() || sameNameAsRecording(options.csv, path))) {
        printError(QStringLiteral("events: --csv needs a file other than the recording"));
        return kExitUsage;
    }

    qint64 count = 0;
    std::vector<OverviewEvent> kept;
    double rate = 0;
    QString error;
    QString warning;
    // rate is captured by reference, so each call sees whatever findEvents has written into it by
    // then.
    const auto print = [&](const OverviewEvent &e) {
        ++count;
        // Without --csv nothing is stored, so memory stays flat however many events a long
        // recording has.
        if (options.csvGiven)
            kept.push_back(e);
        printEvent(e, rate, options.rule.fullScaleVolt);
    };
    if (!findEvents(path, options.rule, print, &rate, &error, &warning)) {
        printError(error);
        return kExitFailure;
    }
    // The CSV is written after every event has been printed, so a write failure returns failure
    // even though stdout already holds the events.
    if (options.csvGiven && !writeExportFile(options.csv, eventsCsv(kept, rate, options.rule.fullScaleVolt), error)) {
        printError(error);
        return kExitFailure;
    }
    printLine(QStringLiteral("events: %1").arg(count));
    // A lamp switched beside the plant, from the ledger's light values; in
    // the stamps' local time like the events above.
    const LedgerContents ledger = readLedger(ledgerPathFor(path));
    const std::vector<LightStep> steps = LightStep::find(ledger);
    for (const LightStep &step : steps) {
        const QDateTime local = step.time.toLocalTime();
        // The local wall-clock date and time are rebuilt as if they were UTC, so the milliseconds
        // carry the local reading: 12:00 UTC in a UTC+2 zone becomes the value of 14:00 UTC.
        const qint64 plain = QDateTime(local.date(), local.time(), Qt::UTC).toMSecsSinceEpoch();
        printLine(QStringList{QStringLiteral("light"), eventTimeText(plain),
                              step.on ? QStringLiteral("on") : QStringLiteral("off"), number(step.fromLux),
                              number(step.toLux)}
                      .join(u'\t'));
    }
    // Printed only when a ledger exists, so a missing ledger can be told apart from a ledger with
    // zero steps.
    if (ledger.exists)
        printLine(QStringLiteral("light_steps: %1").arg(steps.size()));
    if (!warning.isEmpty())
        printError(QStringLiteral("%1: %2").arg(path, warning));
    return 0;
}

} // namespace zelvane::cli
