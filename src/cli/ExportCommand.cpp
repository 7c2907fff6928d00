/*
 * Runs the export command. Several recordings go to runAlignedExport and are written as one file
 * on a shared time axis, without notes or events. A single recording follows a fixed order:
 * readNotes, then findExportEvents, then exportRecording, with the first two filling the
 * ExportNotes that the third writes. The result is printed as "key: value" lines. A bad command
 * line returns kExitUsage and any later failure returns kExitFailure after its reason is printed.
 */
#include "cli/Commands.h"
#include "core/FullScale.h"
#include "cli/Console.h"
#include "cli/EventOptions.h"
#include "cli/MarksDatabase.h"

#include "engine/export/AlignedExport.h"
#include "engine/export/RecordingExport.h"
#include "engine/export/NotesExport.h"
#include "platform/AppPaths.h"

#include <QDateTime>
#include <QFileInfo>

namespace zelvane::cli {

namespace {

QString clockText(qint64 ms)
{
    // Formatted in UTC so the printed start is the stored value, not shifted by the machine's
    // zone: 0 prints as "1970-01-01 00:00:00.000".
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

struct ExportOptions
{
    QString recording;
    // Holds every positional file; recording is its first entry, and the single-recording path
    // uses only that one.
    QStringList recordings; // several: one file on one time axis
    QString out;
    ExportFormat format = ExportFormat::Csv;
    // Kept as typed because the summary echoes it.
    QString formatName; // "csv" or "edf", as printed
    QString databasePath;
    bool databaseGiven = false;
    bool events = false;
    EventRule rule;
};

bool parseOptions(const QStringList &args, ExportOptions &options)
{
    QCommandLineParser parser;
    const QCommandLineOption format(QStringLiteral("format"), QStringLiteral("csv or edf"), QStringLiteral("FORMAT"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("output file"), QStringLiteral("OUT"));
    const QCommandLineOption db(QStringLiteral("db"), QStringLiteral("database file"), QStringLiteral("PATH"));
    const QCommandLineOption events(QStringLiteral("events"));
    parser.addOptions({format, out, db, events});
    const EventOptions eventOptions;
    eventOptions.addTo(parser);
    if (!parser.parse(QStringList{QStringLiteral("export")} + args)) {
        printError(QStringLiteral("export: %1").arg(parser.errorText()));
        return false;
    }
    const QStringList files = parser.positionalArguments();
    options.formatName = parser.value(format);
    // QCommandLineParser gives an empty value when --format is absent, and an empty value is
    // neither "edf" nor "csv", so --format is effectively required.
    const bool edf = options.formatName == QLatin1String("edf");
    if (files.isEmpty() || !parser.isSet(out) || parser.value(out).isEmpty()
        || (!edf && options.formatName != QLatin1String("csv"))) {
        printError(QStringLiteral("export needs FILE... --format csv|edf --out OUT [--db PATH]"));
        return false;
    }
    // The aligned path takes no notes or events, so --events and --db are refused when several
    // files are given.
    if (files.size() > 1 && (parser.isSet(events) || parser.isSet(db))) {
        printError(QStringLiteral("export: several recordings are written as one file without --events or --db"));
        return false;
    }
    options.recordings = files;
    options.events = parser.isSet(events);
    // --events and the rule options must come together: "--squares 3" without --events fails, and
    // so does --events with no rule option.
    if (options.events != eventOptions.anySet(parser)) {
        printError(QStringLiteral("export: --events goes with ") + EventOptions::usage());
        return false;
    }
    if (options.events && !edf) {
        printError(QStringLiteral("export: events are written only into EDF+ (--format edf)"));
        return false;
    }
    // The rule is parsed only with --events, so options.rule keeps its defaults otherwise.
    if (options.events && !eventOptions.rule(parser, QStringLiteral("export"), options.rule))
        return false;
    options.recording = files.first();
    options.out = parser.value(out);
    options.format = edf ? ExportFormat::Edf : ExportFormat::Csv;
    options.databaseGiven = parser.isSet(db);
    // The default path is only a candidate; readNotes opens it only for EDF and only when the file
    // exists.
    options.databasePath = options.databaseGiven ? parser.value(db) : programFile(QStringLiteral("zelvane.mdb"));
    return true;
}

// Marks and the note only go into EDF+. A database named with --db must be
// there; the program's own is used when it exists. False with the reason printed.
bool readNotes(const ExportOptions &options, ExportNotes &notes)
{
    // A database named with --db is read for either format, and a missing one then fails in
    // openExistingDatabase. The default database is read only for EDF and only when it exists.
    const bool wanted = options.databaseGiven
                        || (options.format == ExportFormat::Edf && QFileInfo::exists(options.databasePath));
    if (!wanted)
        return true;
    const std::unique_ptr<Database> database = openExistingDatabase(options.databasePath);
    if (!database)
        return false;
    NotesExportContent content;
    QString error;
    // Notes and marks are looked up by the recording's file name without its folder.
    if (!readNotesAndMarks(*database, QFileInfo(options.recording).fileName(), content, error)) {
        printError(error);
        return false;
    }
    notes.note = content.note;
    notes.marks = content.marks;
    return true;
}

// The events --events asks for, as annotations; their count, or -1 with the
// reason printed.
qint64 findExportEvents(const ExportOptions &options, ExportNotes &notes)
{
    std::vector<OverviewEvent> found;
    QString error;
    if (!findEvents(options.recording, options.rule, [&found](const OverviewEvent &e) { found.push_back(e); },
                    nullptr, &error)) {
        printError(error);
        return -1;
    }
    notes.events = exportEvents(found, options.rule.fullScaleVolt);
    // The count feeds the "events:" line of the summary; -1 is kept for failure.
    return qint64(found.size());
}

void printSummary(const ExportOptions &options, const ExportSummary &summary, qint64 eventCount)
{
    QStringList gaps;
    // Gap record numbers are joined with commas; with no gaps the line reads "gaps: " with nothing
    // after it.
    for (const ExportGap &gap : summary.gaps)
        gaps << QString::number(gap.record);
    printLine(QStringLiteral("exported: ") + options.out);
    printLine(QStringLiteral("format: ") + options.formatName);
    printLine(QStringLiteral("rate: ") + QString::number(summary.readingsPerSecond));
    printLine(QStringLiteral("data_records: ") + QString::number(summary.dataRecords));
    printLine(QStringLiteral("readings: ") + QString::number(summary.readings));
    printLine(QStringLiteral("start: ") + clockText(summary.startMs));
    printLine(QStringLiteral("marked_records: ") + QString::number(summary.markedRecords));
    printLine(QStringLiteral("gaps: ") + gaps.join(u','));
    if (options.events)
        printLine(QStringLiteral("events: ") + QString::number(eventCount));
    // The ledger detail lines appear only when a ledger was used.
    printLine(QStringLiteral("ledger: ") + (summary.ledger ? QStringLiteral("yes") : QStringLiteral("no")));
    if (summary.ledger) {
        printLine(QStringLiteral("ledger_events: ") + QString::number(summary.ledgerEvents));
        printLine(QStringLiteral("environment: ") + summary.environment.join(u','));
    }
}

int runAlignedExport(const ExportOptions &options)
{
    // Every file is checked before anything is written, so one missing file leaves no partial
    // output.
    for (const QString &recording : options.recordings)
        if (!QFileInfo::exists(recording)) {
            printError(QStringLiteral("%1: no such file").arg(recording));
            return kExitFailure;
        }
    AlignedSummary summary;
    QString error;
    // The full scale comes from kFullScaleVolt, not from the event rule, which only matters with
    // --events.
    if (!exportAligned(options.format, options.recordings, options.out, kFullScaleVolt, &summary, &error)) {
        printError(error);
        return kExitFailure;
    }
    printLine(QStringLiteral("exported: ") + options.out);
    printLine(QStringLiteral("format: ") + options.formatName);
    // EDF reports data records and their length in seconds, while CSV reports rows.
    if (options.format == ExportFormat::Edf) {
        printLine(QStringLiteral("data_records: ") + QString::number(summary.dataRecords));
        printLine(QStringLiteral("record_s: ") + QString::number(summary.recordSeconds));
    } else {
        printLine(QStringLiteral("rows: ") + QString::number(summary.rows));
    }
    printLine(QStringLiteral("start: ") + clockText(summary.startMs));
    printLine(QStringLiteral("step_ms: ") + QString::number(summary.stepMs));
    for (const AlignedSource &s : summary.sources) {
        printLine(QStringLiteral("recording: name=%1 file=%2 aligned_by=%3 rate=%4 measured_rate=%5 readings=%6 "
                                 "unplaced=%7 environment=%8")
                      .arg(s.name, s.path, s.ledger ? QStringLiteral("ledger") : QStringLiteral("stamps"))
                      .arg(s.rate)
                      .arg(s.measuredRate)
                      .arg(s.readings)
                      .arg(s.unplaced)
                      .arg(s.environment.join(u',')));
        // These are stderr notices per source about how that source was aligned; the exit code
        // stays 0.
        if (!s.ledger)
            printError(QStringLiteral("%1: no ledger: aligned by its whole-second stamps").arg(s.path));
        else if (s.byStamps)
            printError(QStringLiteral("%1: its ledger does not reach every record: those aligned by their "
                                      "whole-second stamps")
                           .arg(s.path));
    }
    return 0;
}

} // namespace

int runExport(const QStringList &args)
{
    ExportOptions options;
    if (!parseOptions(args, options))
        return kExitUsage;
    // Goes to the aligned path before any check on options.recording, since each file is checked
    // there.
    if (options.recordings.size() > 1)
        return runAlignedExport(options);
    if (!QFileInfo::exists(options.recording)) {
        printError(QStringLiteral("%1: no such file").arg(options.recording));
        return kExitFailure;
    }
    ExportNotes notes;
    if (!readNotes(options, notes))
        return kExitFailure;
    // No search is run without --events, so the count is 0; a negative value means
    // findExportEvents already printed a reason.
    const qint64 eventCount = options.events ? findExportEvents(options, notes) : 0;
    if (eventCount < 0)
        return kExitFailure;

    ExportSummary summary;
    QString error;
    if (!exportRecording(options.format, options.recording, options.out, kFullScaleVolt, notes, &summary,
                         &error)) {
        printError(error);
        return kExitFailure;
    }
    printSummary(options, summary, eventCount);
    // The warning goes to stdout with the summary for scripts, and to stderr prefixed with the
    // recording's path.
    if (!summary.warning.isEmpty()) {
        printLine(QStringLiteral("warning: ") + summary.warning);
        printError(QStringLiteral("%1: %2").arg(options.recording, summary.warning));
    }
    return 0;
}

} // namespace zelvane::cli
