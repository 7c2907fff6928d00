#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/EventOptions.h"

#include "engine/NotesExport.h"

#include <QFileInfo>

namespace zelvane::cli {

namespace {
QString number(double value)
{
    return QString::number(value, 'g', 15);
}
} // namespace

int runEvents(const QStringList &args)
{
    QCommandLineParser parser;
    const QCommandLineOption csv(QStringLiteral("csv"), QStringLiteral("file"), QStringLiteral("OUT"));
    parser.addOption(csv);
    const EventOptions options;
    options.addTo(parser);
    if (!parser.parse(QStringList{QStringLiteral("events")} + args)) {
        printError(QStringLiteral("events: %1").arg(parser.errorText()));
        return kExitUsage;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1) {
        printError(QStringLiteral("events takes exactly one FILE, %1 given").arg(files.size()));
        return kExitUsage;
    }
    EventRule rule;
    if (!options.rule(parser, QStringLiteral("events"), rule))
        return kExitUsage;
    const QString path = files.first();
    if (!QFileInfo::exists(path)) {
        printError(QStringLiteral("%1: no such file").arg(path));
        return kExitFailure;
    }

    if (parser.isSet(csv) && (parser.value(csv).isEmpty() || sameNameAsRecording(parser.value(csv), path))) {
        printError(QStringLiteral("events: --csv needs a file other than the recording"));
        return kExitUsage;
    }

    qint64 count = 0;
    std::vector<OverviewEvent> kept;
    double rate = 0;
    QString error;
    QString warning;
    const auto print = [&](const OverviewEvent &e) {
        ++count;
        if (parser.isSet(csv))
            kept.push_back(e);
        printLine(QStringList{eventTimeText(e.startMs), eventTimeText(e.endMs), number(e.seconds(rate)),
                              QString::number(e.extreme), number(e.extremeVolts(rule.fullScaleVolt)),
                              e.sign > 0 ? QStringLiteral("+") : QStringLiteral("-"), QString::number(e.record),
                              QString::number(e.position)}
                      .join(u'\t'));
    };
    if (!findEvents(path, rule, print, &rate, &error, &warning)) {
        printError(error);
        return kExitFailure;
    }
    if (parser.isSet(csv) && !writeExportFile(parser.value(csv), eventsCsv(kept, rate, rule.fullScaleVolt), error)) {
        printError(error);
        return kExitFailure;
    }
    printLine(QStringLiteral("events: %1").arg(count));
    if (!warning.isEmpty())
        printError(QStringLiteral("%1: %2").arg(path, warning));
    return 0;
}

} // namespace zelvane::cli
