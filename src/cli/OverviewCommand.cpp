/*
 * Implements the overview command, which draws a recording's readings into a PNG through a picture
 * module loaded at run time. runOverview parses the options, resolves the module's start and draw
 * entry points, and lets start create the application. It then loads the recording, picks the
 * reading window, gathers database marks and passes one request to draw before writing the bytes
 * out. start must run before programFile is used, because the program's folder is known only once
 * the application exists. Bad options return kExitUsage; every other failure prints its reason and
 * returns kExitFailure.
 */
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/MarksDatabase.h"

#include "core/ColoursFile.h"
#include "engine/export/NotesExport.h"
#include "engine/review/Events.h"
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

// Accepts only a whole number within lo..hi inclusive. value is written even when the number is
// refused: "30000" for --width leaves 30000 in the option, but the caller then gives up.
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
    // /proc/self/exe is Linux's link to the running executable, so its canonical folder is where
    // the tool really lives, whatever the working directory or any symlink used to start it.
    const QDir here = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    const QString built = here.filePath(QLatin1String(kOverviewPngModule) + QStringLiteral(".so"));
    if (QFileInfo::exists(built))
        return built;
    // The configured folder is joined to the tool's folder, and an absolute value replaces it;
    // cleanPath folds any ".." into a plain path.
    return QDir::cleanPath(here.filePath(QStringLiteral(ZELVANE_OVERVIEW_MODULE_DIR)) + u'/'
                           + QLatin1String(kOverviewPngModule) + QStringLiteral(".so"));
}

// Holds the parsed command line. The width and height defaults (1600 by 200) stay unless --width
// or --height is given.
struct OverviewOptions
{
    QString path;
    QString png;
    int width = 1600;
    int height = 200;
    QDateTime from; // invalid: from the first reading
    QDateTime to;   // invalid: to the last reading
    QString databasePath; // when --db gives one
    // This flag separates "--db" given with an empty value from no --db at all. Only no --db falls
    // back to the program's own database.
    bool databaseGiven = false;
};

bool parseOptions(const QStringList &args, OverviewOptions &options)
{
    QCommandLineParser parser;
    const QCommandLineOption png(QStringLiteral("png"), QStringLiteral("output"), QStringLiteral("OUT"));
    const QCommandLineOption width(QStringLiteral("width"), QStringLiteral("pixels"), QStringLiteral("W"));
    const QCommandLineOption height(QStringLiteral("height"), QStringLiteral("pixels"), QStringLiteral("H"));
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("moment"), QStringLiteral("WHEN"));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("moment"), QStringLiteral("WHEN"));
    const QCommandLineOption db(QStringLiteral("db"), QStringLiteral("database file"), QStringLiteral("PATH"));
    parser.addOptions({png, width, height, from, to, db});
    // The parser takes the first entry as the program name, so the command name is put in front to
    // keep every real argument positional.
    if (!parser.parse(QStringList{QStringLiteral("overview")} + args)) {
        printError(QStringLiteral("overview: %1").arg(parser.errorText()));
        return false;
    }
    const QStringList files = parser.positionalArguments();
    // Exactly one FILE and a non-empty --png are required; every other option has a default.
    if (files.size() != 1 || !parser.isSet(png) || parser.value(png).isEmpty()) {
        printError(QStringLiteral("overview needs FILE --png OUT"));
        return false;
    }
    options.path = files.first();
    options.png = parser.value(png);
    if (parser.isSet(width) && !sizeValue(parser.value(width), 16, 20000, options.width)) {
        printError(QStringLiteral("overview: --width must be a whole number from 16 to 20000"));
        return false;
    }
    if (parser.isSet(height) && !sizeValue(parser.value(height), 40, 4000, options.height)) {
        printError(QStringLiteral("overview: --height must be a whole number from 40 to 4000"));
        return false;
    }
    // --from and --to share one check. Each pair ties an option to the field it fills, and the
    // option's own name goes into the message.
    for (const auto &[option, moment] : {std::pair{&from, &options.from}, std::pair{&to, &options.to}}) {
        if (!parser.isSet(*option))
            continue;
        *moment = parseGoToTime(parser.value(*option));
        if (!moment->isValid()) {
            printError(QStringLiteral("overview: --%1 must be \"dd/mm/yyyy hh:mm:ss\", not '%2'")
                           .arg(option->names().first(), parser.value(*option)));
            return false;
        }
    }
    // Equal moments are refused too. The check applies only when both moments are given.
    if (options.from.isValid() && options.to.isValid() && options.to <= options.from) {
        printError(QStringLiteral("overview: --to must come after --from"));
        return false;
    }
    options.databaseGiven = parser.isSet(db);
    options.databasePath = parser.value(db);
    return true;
}

// The whole recording, or the part between --from and --to; false with the
// reason printed when no reading lies between them.
bool chooseView(const RecordingOverview &overview, const OverviewOptions &options, OverviewView &view)
{
    // Starts from the whole recording, so a window with an open end keeps the recording's first or
    // last reading.
    view = OverviewView::whole(overview);
    if (!options.from.isValid() && !options.to.isValid())
        return true;
    // readingAtClock turns clock moments into reading positions, and the check below compares
    // positions, not times. Two moments that map to the same reading are refused here, even though
    // parseOptions let them pass.
    const double a = options.from.isValid() ? overview.readingAtClock(options.from.toMSecsSinceEpoch()) : view.from();
    const double b = options.to.isValid() ? overview.readingAtClock(options.to.toMSecsSinceEpoch()) : view.to();
    if (b <= a) {
        printError(QStringLiteral("%1: no reading was taken between --from and --to").arg(options.path));
        return false;
    }
    view = OverviewView(a, b);
    return true;
}

// The database's marks of the recording, when --db names a database or the
// program's own exists; false with the reason printed.
bool readDatabaseMarks(const OverviewOptions &options, std::vector<qint64> &marks)
{
    // The program's folder is known once the application exists.
    const QString path = options.databaseGiven ? options.databasePath : programFile(QStringLiteral("zelvane.mdb"));
    // Without --db, a missing program database is not an error: the picture simply gets no
    // database marks.
    if (!options.databaseGiven && !QFileInfo::exists(path))
        return true;
    const std::unique_ptr<Database> database = openExistingDatabase(path);
    // A database that cannot be opened fails the command rather than drawing without marks.
    if (!database)
        return false;
    NotesExportContent content;
    QString error;
    // Marks are looked up by the recording's bare file name, so the folder the file sits in plays
    // no part.
    if (!readNotesAndMarks(*database, QFileInfo(options.path).fileName(), content, error)) {
        printError(error);
        return false;
    }
    // Only each mark's record number reaches the picture.
    for (const MarkRow &mark : content.marks)
        marks.push_back(mark.numeroRecord);
    return true;
}

// Prints one "key: value" line per fact. from and to are the clock times of the chosen view's
// ends, not the text typed.
void printSummary(const OverviewOptions &options, const RecordingOverview &overview, const OverviewView &view)
{
    printLine(QStringLiteral("png: ") + options.png);
    printLine(QStringLiteral("width: %1").arg(options.width));
    printLine(QStringLiteral("height: %1").arg(options.height));
    printLine(QStringLiteral("from: ") + eventTimeText(overview.clockMs(view.from())));
    printLine(QStringLiteral("to: ") + eventTimeText(overview.clockMs(view.to())));
    printLine(QStringLiteral("data_records: %1").arg(overview.dataRecords()));
    printLine(QStringLiteral("pauses: %1").arg(overview.pauses().size()));
}

} // namespace

int runOverview(const QStringList &args, int &argc, char **argv)
{
    OverviewOptions options;
    if (!parseOptions(args, options))
        return kExitUsage;

    QLibrary module(overviewModulePath());
    const auto start = reinterpret_cast<OverviewPngStart>(module.resolve(kOverviewPngStartSymbol));
    const auto draw = reinterpret_cast<OverviewPngDraw>(module.resolve(kOverviewPngDrawSymbol));
    // The module is usable only if both symbols resolve; errorString then says why the load or the
    // lookup failed.
    if (!start || !draw) {
        printError(QStringLiteral("overview: cannot load the picture module: %1").arg(module.errorString()));
        return kExitFailure;
    }
    // The handler is swapped in only around start, so messages from building the application are
    // muted and later ones go to the default handler again.
    qInstallMessageHandler(muteStartupChatter);
    // Declared after module, so it is destroyed before the library object; the recording and the
    // request, declared later still, are destroyed before it.
    const std::unique_ptr<QCoreApplication> app(start(argc, argv));
    qInstallMessageHandler(nullptr);

    if (!QFileInfo::exists(options.path)) {
        printError(QStringLiteral("%1: no such file").arg(options.path));
        return kExitFailure;
    }
    RecordingOverview overview;
    QString error;
    if (!overview.load(options.path, &error)) {
        printError(error);
        return kExitFailure;
    }
    // A file that loads but holds no reading gives nothing to draw, so it is refused.
    if (overview.readings() == 0) {
        printError(QStringLiteral("%1: the recording holds no data record").arg(options.path));
        return kExitFailure;
    }
    // Colours come from the program's colours file, which needs the application created above. The
    // view and the marks start empty and are filled next.
    OverviewPngRequest request{&overview, {}, readColoursFile(programFile(kColoursFileName)), {}, options.width,
                               options.height};
    // chooseView runs first, so a window with no reading is reported before any database is
    // opened.
    if (!chooseView(overview, options, request.view) || !readDatabaseMarks(options, request.databaseMarks))
        return kExitFailure;

    QByteArray bytes;
    // Drawing and writing report through the same error string; nothing is written when drawing
    // fails.
    if (!draw(request, &bytes, &error) || !writeExportFile(options.png, bytes, error)) {
        printError(error);
        return kExitFailure;
    }
    printSummary(options, overview, request.view);
    // A load warning does not fail the command: the PNG is already written and the exit code stays
    // 0.
    if (!overview.warning().isEmpty())
        printError(QStringLiteral("%1: %2").arg(options.path, overview.warning()));
    return 0;
}

} // namespace zelvane::cli
