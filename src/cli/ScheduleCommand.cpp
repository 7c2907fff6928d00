#include "cli/CliPrompts.h"
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/RecorderOption.h"
#include "cli/StopSignals.h"

#include "engine/ChartTrace.h"
#include "engine/LiveSession.h"
#include "engine/MainState.h"
#include "engine/RecordingControl.h"
#include "engine/TimeScale.h"
#include "platform/Clock.h"
#include "platform/ChosenRecorder.h"
#include "engine/Scheduler.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace zelvane::cli {

namespace {

struct ScheduleOptions
{
    ScheduleBoxes boxes;
    QString out;
    int cycles = 0; // 0: until stopped
    RecorderChoice recorder = RecorderChoice::simulated();
};

// "H:MM" into two boxes of at most two digits each, as the window's boxes
// take them; either side may be empty and is then refused by the validation.
bool splitTime(const QString &option, const QString &value, QString &hours, QString &minutes, QString *error)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{0,2}):(\\d{0,2})$"));
    const QRegularExpressionMatch m = form.match(value);
    if (!m.hasMatch()) {
        *error = QStringLiteral("schedule: --%1 needs hours:minutes with at most two digits each, not '%2'")
                     .arg(option, value);
        return false;
    }
    hours = m.captured(1);
    minutes = m.captured(2);
    return true;
}

bool parseOptions(const QStringList &args, ScheduleOptions &options, QString *error)
{
    QCommandLineParser parser;
    const QCommandLineOption at(QStringLiteral("at"), {}, QStringLiteral("HH:MM"));
    const QCommandLineOption duration(QStringLiteral("duration"), {}, QStringLiteral("H:MM"));
    const QCommandLineOption every(QStringLiteral("every"), {}, QStringLiteral("H:MM"));
    const QCommandLineOption out(QStringLiteral("out"), {}, QStringLiteral("FILE"));
    const QCommandLineOption cycles(QStringLiteral("cycles"), {}, QStringLiteral("N"));
    const QCommandLineOption recorder = recorderOption();
    parser.addOptions({at, duration, every, out, cycles, recorder});

    if (!parser.parse(QStringList{QStringLiteral("schedule")} + args)) {
        *error = QStringLiteral("schedule: %1").arg(parser.errorText());
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("schedule: unexpected argument '%1'").arg(parser.positionalArguments().first());
        return false;
    }
    for (const QCommandLineOption *o : {&at, &duration, &every, &out}) {
        if (!parser.isSet(*o)) {
            *error = QStringLiteral("schedule: --%1 %2 is required").arg(o->names().first(), o->valueName());
            return false;
        }
    }
    ScheduleBoxes &b = options.boxes;
    if (!splitTime(QStringLiteral("at"), parser.value(at), b.oreInizio, b.minInizio, error)
        || !splitTime(QStringLiteral("duration"), parser.value(duration), b.oreDurata, b.minDurata, error)
        || !splitTime(QStringLiteral("every"), parser.value(every), b.oreIntervallo, b.minIntervallo, error))
        return false;

    options.out = parser.value(out);
    // Each cycle's name puts the date and number in place of ".txt".
    if (!options.out.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)) {
        *error = QStringLiteral("schedule: --out must name a .txt file, not '%1'").arg(options.out);
        return false;
    }
    const QFileInfo folder(QFileInfo(options.out).absolutePath());
    if (!folder.isDir()) {
        *error = QStringLiteral("schedule: the folder %1 does not exist").arg(QDir::toNativeSeparators(folder.filePath()));
        return false;
    }
    if (parser.isSet(cycles)) {
        bool ok = false;
        options.cycles = parser.value(cycles).toInt(&ok);
        if (!ok || options.cycles <= 0) {
            *error = QStringLiteral("schedule: --cycles needs a whole number above 0, not '%1'").arg(parser.value(cycles));
            return false;
        }
    }
    return readRecorderOption(parser, recorder, QStringLiteral("schedule"), options.recorder, error);
}

// For the test suite only: ZELVANE_TEST_TIME_SCALE=N makes the tool's clock
// run N times faster than the wall clock, and ZELVANE_TEST_START (a local date
// and time, yyyy-MM-ddTHH:mm:ss) sets where that clock starts, so that a run
// of several minutes of cycles takes seconds and names known files.
class TestScaledClock : public Clock
{
public:
    TestScaledClock(double scale, QDateTime start) : m_scale(scale), m_start(std::move(start)) {}
    std::int64_t nowMs() const override { return static_cast<std::int64_t>(m_real.nowMs() * m_scale); }
    QDateTime localNow() const override { return m_start.addMSecs(nowMs()); }

private:
    SystemClock m_real;
    double m_scale;
    QDateTime m_start;
};

std::unique_ptr<Clock> makeClock(bool *scaled)
{
    const double scale = qEnvironmentVariable("ZELVANE_TEST_TIME_SCALE").toDouble();
    *scaled = scale > 1;
    if (!*scaled)
        return std::make_unique<SystemClock>();
    QDateTime start = QDateTime::fromString(qEnvironmentVariable("ZELVANE_TEST_START"), Qt::ISODate);
    if (!start.isValid())
        start = QDateTime::currentDateTime();
    return std::make_unique<TestScaledClock>(scale, start);
}

} // namespace

int runSchedule(const QStringList &args, int &argc, char **argv)
{
    ScheduleOptions options;
    QString error;
    if (!parseOptions(args, options, &error)) {
        printError(error);
        return kExitUsage;
    }
    const ScheduleCheck check = checkSchedule(options.boxes);
    if (!check.ok()) {
        printError(check.message);
        return kExitUsage;
    }

    QCoreApplication app(argc, argv);
    MainState state;
    applyDefaults(state);
    // A device's silence is judged on the real clock, whatever the cycles'.
    SystemClock deviceClock;
    ChosenRecorder device(deviceClock);
    device.choose(options.recorder);
    Recorder *recorder = &device;
    bool scaled = false;
    const std::unique_ptr<Clock> clock = makeClock(&scaled);
    CliPrompts prompts;

    ChartTrace trace(state);
    RecordingControl control(state, *recorder, *clock, prompts);
    LiveSession session(state, *recorder, *clock, trace);
    session.setRecordingControl(&control);
    Scheduler scheduler(state, *recorder, *clock, prompts, session, control);

    // Cycle numbers skip names that are taken, so the cycles are counted here.
    int cyclesDone = 0;
    const auto finishedCycle = [&] {
        if (options.cycles > 0 && ++cyclesDone >= options.cycles) {
            scheduler.stopClicked();
            app.quit();
        }
    };
    QObject::connect(&scheduler, &Scheduler::cycleStarted, [](int cycle, const QString &path) {
        printLine(QStringLiteral("start\t%1\t%2").arg(cycle).arg(QDir::toNativeSeparators(path)));
    });
    QObject::connect(&scheduler, &Scheduler::cycleEnded, [&](int cycle, const QString &path) {
        printLine(QStringLiteral("end\t%1\t%2").arg(cycle).arg(QDir::toNativeSeparators(path)));
        finishedCycle();
    });

    // As the scheduler's Stop: the running cycle's files are finished and
    // closed before the tool ends.
    const bool caught = onStopSignal(&app, [&] {
        scheduler.stopClicked();
        app.quit();
    });
    if (!caught) {
        printError(QStringLiteral("schedule: cannot catch the stop signals"));
        return kExitFailure;
    }
    // A file that cannot be made or written (a full disk) would fail the
    // same way in every later cycle: the run ends with the reason.
    const auto endRun = [&] {
        scheduler.stopClicked();
        app.quit();
    };
    QObject::connect(&control, &RecordingControl::writeFailed, &app, endRun);
    QObject::connect(&scheduler, &Scheduler::cycleFailed, &app, endRun);

    // The engines' timers count real milliseconds; on a sped-up clock they
    // are looked at far more often instead.
    QTimer nudge;
    if (scaled) {
        QObject::connect(&nudge, &QTimer::timeout, [&] {
            session.step();
            scheduler.poll();
        });
        nudge.start(1);
    }

    if (!startRecorder(device, &error)) {
        printError(QStringLiteral("schedule: %1").arg(error));
        return kExitFailure;
    }
    // A device that is unplugged or falls silent is tried again every
    // second while the cycles go on. One that fails for good (it never
    // spoke after its port opened) ends the running cycle as Stop does,
    // keeping its whole records, and the run with it: the cycles after it
    // could only fail the same way.
    int losses = 0;
    warnWhenNotResponding(device, QStringLiteral("schedule"), losses);
    QObject::connect(&device, &ChosenRecorder::failed, &app, [&](const QString &message) {
        prompts.message(message);
        scheduler.stopClicked();
        app.quit();
    });
    if (!scheduler.prepareStart(options.boxes)
        || !scheduler.start(QFileInfo(options.out).absoluteFilePath())) {
        recorder->StopDevice();
        return kExitUsage;
    }
    if (scheduler.phase() != Scheduler::Phase::Idle)
        app.exec();
    recorder->StopDevice();
    // The message of a failed write is delivered from the event loop.
    QCoreApplication::sendPostedEvents();
    reportSkippedLines(device, QStringLiteral("schedule"));
    const bool lost = reportLosses(device, QStringLiteral("schedule"), losses);
    // A message during the run means part of it was lost (a file that could
    // not be written or made, a device that went away for a while): the
    // caller must know.
    return prompts.failures() == 0 && !lost ? 0 : kExitFailure;
}

} // namespace zelvane::cli
