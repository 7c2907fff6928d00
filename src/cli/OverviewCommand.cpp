#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/MarksDatabase.h"

#include "core/ColoursFile.h"
#include "engine/NotesExport.h"
#include "engine/Events.h"
#include "render/OverviewPng.h"
#include "platform/AppPaths.h"
#include "core/FindTime.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <memory>

namespace zelvane::cli {

namespace {

bool sizeValue(const QString &text, int lo, int hi, int &value)
{
    bool ok = false;
    value = text.toInt(&ok);
    return ok && value >= lo && value <= hi;
}

// The picture module: beside the tool where it was built, in the installed
// tree's libexec folder once installed.
QString overviewModulePath()
{
    const QDir here = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    const QString built = here.filePath(QLatin1String(kOverviewPngModule) + QStringLiteral(".so"));
    if (QFileInfo::exists(built))
        return built;
    return QDir::cleanPath(here.filePath(QStringLiteral(ZELVANE_OVERVIEW_MODULE_DIR)) + u'/'
                           + QLatin1String(kOverviewPngModule) + QStringLiteral(".so"));
}

} // namespace

int runOverview(const QStringList &args, int &argc, char **argv)
{
    QCommandLineParser parser;
    const QCommandLineOption png(QStringLiteral("png"), QStringLiteral("output"), QStringLiteral("OUT"));
    const QCommandLineOption width(QStringLiteral("width"), QStringLiteral("pixels"), QStringLiteral("W"));
    const QCommandLineOption height(QStringLiteral("height"), QStringLiteral("pixels"), QStringLiteral("H"));
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("moment"), QStringLiteral("WHEN"));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("moment"), QStringLiteral("WHEN"));
    const QCommandLineOption db(QStringLiteral("db"), QStringLiteral("database file"), QStringLiteral("PATH"));
    parser.addOptions({png, width, height, from, to, db});
    if (!parser.parse(QStringList{QStringLiteral("overview")} + args)) {
        printError(QStringLiteral("overview: %1").arg(parser.errorText()));
        return kExitUsage;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1 || !parser.isSet(png) || parser.value(png).isEmpty()) {
        printError(QStringLiteral("overview needs FILE --png OUT"));
        return kExitUsage;
    }
    int w = 1600;
    int h = 200;
    if (parser.isSet(width) && !sizeValue(parser.value(width), 16, 20000, w)) {
        printError(QStringLiteral("overview: --width must be a whole number from 16 to 20000"));
        return kExitUsage;
    }
    if (parser.isSet(height) && !sizeValue(parser.value(height), 40, 4000, h)) {
        printError(QStringLiteral("overview: --height must be a whole number from 40 to 4000"));
        return kExitUsage;
    }
    QDateTime fromTime;
    QDateTime toTime;
    for (const auto &[option, moment] : {std::pair{&from, &fromTime}, std::pair{&to, &toTime}}) {
        if (!parser.isSet(*option))
            continue;
        *moment = parseGoToTime(parser.value(*option));
        if (!moment->isValid()) {
            printError(QStringLiteral("overview: --%1 must be \"dd/mm/yyyy hh:mm:ss\", not '%2'")
                           .arg(option->names().first(), parser.value(*option)));
            return kExitUsage;
        }
    }
    if (fromTime.isValid() && toTime.isValid() && toTime <= fromTime) {
        printError(QStringLiteral("overview: --to must come after --from"));
        return kExitUsage;
    }

    QLibrary module(overviewModulePath());
    const auto start = reinterpret_cast<OverviewPngStart>(module.resolve(kOverviewPngStartSymbol));
    const auto draw = reinterpret_cast<OverviewPngDraw>(module.resolve(kOverviewPngDrawSymbol));
    if (!start || !draw) {
        printError(QStringLiteral("overview: cannot load the picture module: %1").arg(module.errorString()));
        return kExitFailure;
    }
    qInstallMessageHandler(muteStartupChatter);
    const std::unique_ptr<QCoreApplication> app(start(argc, argv));
    qInstallMessageHandler(nullptr);

    const QString path = files.first();
    if (!QFileInfo::exists(path)) {
        printError(QStringLiteral("%1: no such file").arg(path));
        return kExitFailure;
    }
    RecordingOverview overview;
    QString error;
    if (!overview.load(path, &error)) {
        printError(error);
        return kExitFailure;
    }
    if (overview.readings() == 0) {
        printError(QStringLiteral("%1: the recording holds no data record").arg(path));
        return kExitFailure;
    }
    OverviewView view = OverviewView::whole(overview);
    if (fromTime.isValid() || toTime.isValid()) {
        const double a = fromTime.isValid() ? overview.readingAtClock(fromTime.toMSecsSinceEpoch()) : view.from();
        const double b = toTime.isValid() ? overview.readingAtClock(toTime.toMSecsSinceEpoch()) : view.to();
        if (b <= a) {
            printError(QStringLiteral("%1: no reading was taken between --from and --to").arg(path));
            return kExitFailure;
        }
        view = OverviewView(a, b);
    }

    OverviewPngRequest request{&overview, view, readColoursFile(programFile(kColoursFileName)), {}, w, h};
    const QString databasePath = parser.isSet(db) ? parser.value(db) : programFile(QStringLiteral("zelvane.mdb"));
    if (parser.isSet(db) || QFileInfo::exists(databasePath)) {
        const std::unique_ptr<Database> database = openExistingDatabase(databasePath);
        if (!database)
            return kExitFailure;
        NotesExportContent content;
        if (!readNotesAndMarks(*database, QFileInfo(path).fileName(), content, error)) {
            printError(error);
            return kExitFailure;
        }
        for (const MarkRow &mark : content.marks)
            request.databaseMarks.push_back(mark.numeroRecord);
    }

    QByteArray bytes;
    if (!draw(request, &bytes, &error)) {
        printError(error);
        return kExitFailure;
    }
    const QString out = parser.value(png);
    if (!writeExportFile(out, bytes, error)) {
        printError(error);
        return kExitFailure;
    }
    printLine(QStringLiteral("png: ") + out);
    printLine(QStringLiteral("width: %1").arg(w));
    printLine(QStringLiteral("height: %1").arg(h));
    printLine(QStringLiteral("from: ") + eventTimeText(overview.clockMs(view.from())));
    printLine(QStringLiteral("to: ") + eventTimeText(overview.clockMs(view.to())));
    printLine(QStringLiteral("data_records: %1").arg(overview.dataRecords()));
    printLine(QStringLiteral("pauses: %1").arg(overview.pauses().size()));
    if (!overview.warning().isEmpty())
        printError(QStringLiteral("%1: %2").arg(path, overview.warning()));
    return 0;
}

} // namespace zelvane::cli
