#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/EventOptions.h"
#include "cli/MarksDatabase.h"

#include "engine/MainState.h"
#include "engine/RecordingExport.h"
#include "engine/NotesExport.h"
#include "platform/AppPaths.h"

#include <QDateTime>
#include <QFileInfo>

namespace zelvane::cli {

namespace {

QString clockText(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

} // namespace

int runExport(const QStringList &args)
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
        return kExitUsage;
    }
    const QStringList files = parser.positionalArguments();
    const QString kind = parser.value(format);
    if (files.size() != 1 || !parser.isSet(out) || parser.value(out).isEmpty()
        || (kind != QLatin1String("csv") && kind != QLatin1String("edf"))) {
        printError(QStringLiteral("export needs FILE --format csv|edf --out OUT [--db PATH]"));
        return kExitUsage;
    }
    EventRule rule;
    if (parser.isSet(events) != eventOptions.anySet(parser)) {
        printError(QStringLiteral("export: --events goes with ") + EventOptions::usage());
        return kExitUsage;
    }
    if (parser.isSet(events) && kind != QLatin1String("edf")) {
        printError(QStringLiteral("export: events are written only into EDF+ (--format edf)"));
        return kExitUsage;
    }
    if (parser.isSet(events) && !eventOptions.rule(parser, QStringLiteral("export"), rule))
        return kExitUsage;
    const QString recording = files.first();
    const QString target = parser.value(out);
    if (!QFileInfo::exists(recording)) {
        printError(QStringLiteral("%1: no such file").arg(recording));
        return kExitFailure;
    }

    // Marks and the note only go into EDF+. A database named with --db must
    // be there; the program's own is used when it exists.
    ExportNotes notes;
    const QString databasePath = parser.isSet(db) ? parser.value(db) : programFile(QStringLiteral("zelvane.mdb"));
    if (parser.isSet(db) || (kind == QLatin1String("edf") && QFileInfo::exists(databasePath))) {
        const std::unique_ptr<Database> database = openExistingDatabase(databasePath);
        if (!database)
            return kExitFailure;
        NotesExportContent content;
        QString error;
        if (!readNotesAndMarks(*database, QFileInfo(recording).fileName(), content, error)) {
            printError(error);
            return kExitFailure;
        }
        notes.note = content.note;
        notes.marks = content.marks;
    }

    QString error;
    qint64 eventCount = -1;
    if (parser.isSet(events)) {
        std::vector<OverviewEvent> found;
        if (!findEvents(recording, rule, [&found](const OverviewEvent &e) { found.push_back(e); }, nullptr,
                        &error)) {
            printError(error);
            return kExitFailure;
        }
        notes.events = exportEvents(found, rule.fullScaleVolt);
        eventCount = qint64(found.size());
    }

    ExportSummary summary;
    const ExportFormat exportFormat = kind == QLatin1String("csv") ? ExportFormat::Csv : ExportFormat::Edf;
    if (!exportRecording(exportFormat, recording, target, MainState{}.fullScaleVolt, notes, &summary, &error)) {
        printError(error);
        return kExitFailure;
    }
    QStringList gaps;
    for (const ExportGap &gap : summary.gaps)
        gaps << QString::number(gap.record);
    printLine(QStringLiteral("exported: ") + target);
    printLine(QStringLiteral("format: ") + kind);
    printLine(QStringLiteral("rate: ") + QString::number(summary.readingsPerSecond));
    printLine(QStringLiteral("data_records: ") + QString::number(summary.dataRecords));
    printLine(QStringLiteral("readings: ") + QString::number(summary.readings));
    printLine(QStringLiteral("start: ") + clockText(summary.startMs));
    printLine(QStringLiteral("marked_records: ") + QString::number(summary.markedRecords));
    printLine(QStringLiteral("gaps: ") + gaps.join(u','));
    if (eventCount >= 0)
        printLine(QStringLiteral("events: ") + QString::number(eventCount));
    if (!summary.warning.isEmpty()) {
        printLine(QStringLiteral("warning: ") + summary.warning);
        printError(QStringLiteral("%1: %2").arg(recording, summary.warning));
    }
    return 0;
}

} // namespace zelvane::cli
