#include "cli/CliPrompts.h"
#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/MqttOption.h"
#include "cli/RecorderOption.h"
#include "cli/StopSignals.h"

#include "engine/ChartTrace.h"
#include "engine/LiveSession.h"
#include "engine/MainState.h"
#include "engine/RecorderFailure.h"
#include "engine/RecordingControl.h"
#include "engine/TimeScale.h"
#include "core/RecordingFile.h"
#include "platform/Clock.h"
#include "platform/ChosenRecorder.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>

namespace zelvane::cli {

namespace {

constexpr double kLongestSessionSeconds = 1e12;

struct RecordOptions
{
    double seconds = 0;
    QString out;
    bool wav = false;
    bool replace = false;
    QString comment;
    RecorderChoice recorder;
    double rate = 100;
    MqttChoice mqtt;
};

// For the tool's own tests only: the session's clock runs this many times
// faster than the real one, so a test sees minutes of recording in a
// fraction of a second. Readings, records and stamps follow that clock.
constexpr const char *kClockSpeedVariable = "ZELVANE_TEST_CLOCK_SPEED";

double clockSpeed()
{
    bool ok = false;
    const double speed = qEnvironmentVariable(kClockSpeedVariable).toDouble(&ok);
    return ok && speed >= 1 && speed <= 1000 ? speed : 1.0;
}

bool parseOptions(const QStringList &args, RecordOptions &options, QString *error)
{
    QCommandLineParser parser;
    const QCommandLineOption seconds(QStringLiteral("seconds"), {}, QStringLiteral("S"));
    const QCommandLineOption out(QStringLiteral("out"), {}, QStringLiteral("FILE"));
    const QCommandLineOption wav(QStringLiteral("wav"));
    const QCommandLineOption replace(QStringLiteral("replace"));
    const QCommandLineOption comment(QStringLiteral("comment"), {}, QStringLiteral("TEXT"));
    const QCommandLineOption recorder = recorderOption();
    const QCommandLineOption rate(QStringLiteral("rate"), {}, QStringLiteral("R"));
    parser.addOptions({seconds, out, wav, replace, comment, recorder, rate});
    parser.addOptions(mqttOptions());

    if (!parser.parse(QStringList{QStringLiteral("record")} + args)) {
        *error = QStringLiteral("record: %1").arg(parser.errorText());
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("record: unexpected argument '%1'").arg(parser.positionalArguments().first());
        return false;
    }
    if (!parser.isSet(seconds)) {
        *error = QStringLiteral("record: --seconds S is required");
        return false;
    }
    bool ok = false;
    options.seconds = parser.value(seconds).toDouble(&ok);
    if (!ok || !std::isfinite(options.seconds) || options.seconds <= 0) {
        *error = QStringLiteral("record: --seconds needs a positive number of seconds, not '%1'")
                     .arg(parser.value(seconds));
        return false;
    }
    if (!parser.isSet(out) || parser.value(out).isEmpty()) {
        *error = QStringLiteral("record: --out FILE is required");
        return false;
    }
    options.out = parser.value(out);
    // The recording start puts the date in place of the last four characters.
    if (!options.out.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)) {
        *error = QStringLiteral("record: --out must name a .txt file, not '%1'").arg(options.out);
        return false;
    }
    if (parser.isSet(rate)) {
        options.rate = parser.value(rate).toDouble(&ok);
        if (!ok || !isRecorderRate(options.rate)) {
            *error = QStringLiteral("record: --rate needs readings per second from %1 to %2, not '%3'")
                         .arg(fileNumber(kLowestRate), fileNumber(kHighestRate))
                         .arg(parser.value(rate));
            return false;
        }
    }
    options.wav = parser.isSet(wav);
    options.replace = parser.isSet(replace);
    options.comment = parser.value(comment);
    if (!readMqttOptions(parser, QStringLiteral("record"), options.mqtt, error))
        return false;
    return readRecorderOption(parser, recorder, QStringLiteral("record"), options.recorder, error);
}

// Ends the session after exactly the readings that --seconds holds at the
// set rate: when the recorder is asked for one more, the Stop action runs
// instead of that reading being recorded. A device that paces itself hands
// over every line it sent, and a machine that falls behind a timed recorder
// catches up on a second of readings, so counting them, not watching a
// timer, gives the same recording however busy the machine is.
class ReadingLimit : public Recorder
{
public:
    explicit ReadingLimit(Recorder &inner) : m_inner(inner) {}
    void arm(std::int64_t readings, std::function<void()> onLimit)
    {
        m_left = readings;
        m_onLimit = std::move(onLimit);
    }
    void StartDevice() override { m_inner.StartDevice(); }
    void StopDevice() override { m_inner.StopDevice(); }
    void SetGain(int channel, int gainCode) override { m_inner.SetGain(channel, gainCode); }
    void ReadData(SampleSlots &buffer) override
    {
        m_inner.ReadData(buffer);
        if (m_left == 0 && m_onLimit)
            std::exchange(m_onLimit, nullptr)();
        else if (m_left > 0)
            --m_left;
    }
    void LEDon() override { m_inner.LEDon(); }
    void LEDoff() override { m_inner.LEDoff(); }
    bool paced() const override { return m_inner.paced(); }
    bool usable() const override { return m_inner.usable(); }
    QString identity() const override { return m_inner.identity(); }
    long long linesSkipped() const override { return m_inner.linesSkipped(); }
    void takeEnvironment(std::vector<EnvironmentReading> &out) override { m_inner.takeEnvironment(out); }
    void takeReadings(std::vector<TimedReading> &out) override
    {
        if (m_left == 0 && m_onLimit) {
            std::exchange(m_onLimit, nullptr)();
            return;
        }
        const std::size_t before = out.size();
        m_inner.takeReadings(out);
        if (m_left < 0)
            return;
        const auto taken = std::min<std::int64_t>(m_left, static_cast<std::int64_t>(out.size() - before));
        out.resize(before + static_cast<std::size_t>(taken));
        m_left -= taken;
    }

private:
    Recorder &m_inner;
    std::int64_t m_left = -1;
    std::function<void()> m_onLimit;
};

} // namespace

int runRecord(const QStringList &args, int &argc, char **argv)
{
    RecordOptions options;
    QString error;
    if (!parseOptions(args, options, &error)) {
        printError(error);
        return kExitUsage;
    }

    // The request the window's dialogs would make, from the options. A save
    // dialog hands back a full path; so do we, so the printed name does not
    // depend on where the script ran.
    RecordingRequest request;
    request.path = QFileInfo(options.out).absoluteFilePath();
    request.comment = options.comment;
    request.wavPair = options.wav;
    request.replace = options.replace;
    if (RecordingControl::chosenExists(request.path) && !request.replace) {
        printError(QStringLiteral("record: %1 exists already; give --replace to write over it")
                       .arg(QDir::toNativeSeparators(request.path)));
        return kExitFailure;
    }

    if (!loadMqttSettings(options.mqtt, QStringLiteral("record"), &error)) {
        printError(error);
        return kExitFailure;
    }

    QCoreApplication app(argc, argv);

    MainState state;
    applyDefaults(state);
    state.nsampleSec = options.rate;
    ScaledClock clock(clockSpeed(), QDateTime::currentDateTime());
    // A device's silence is judged on the real clock, whatever the session's.
    SystemClock deviceClock;
    ChosenRecorder device(deviceClock);
    device.choose(options.recorder);
    ReadingLimit recorder(device);
    CliPrompts prompts;

    // Plotted as in the window, drawn nowhere.
    ChartTrace trace(state);

    RecordingControl control(state, recorder, clock, prompts);
    LiveSession session(state, recorder, clock, trace);
    session.setRecordingControl(&control);
    // Nobody is there to read a message and carry on: a failed write ends the run.
    QObject::connect(&control, &RecordingControl::writeFailed, &session, &LiveSession::stopAction);
    QObject::connect(&session, &LiveSession::sessionEnded, &app, &QCoreApplication::quit);
    QObject::connect(&session, &LiveSession::lineRateDiffers, [](double measured, double set) {
        printError(QStringLiteral("record: warning: the device sends %1 lines a second, not the %2 of --rate; the "
                                  "recording states %2")
                       .arg(measured, 0, 'f', 1)
                       .arg(set));
    });
    QObject::connect(&session, &LiveSession::sequenceJumps,
                     [](long long jumps, long long missed, const QList<std::int32_t> &records) {
                         QStringList where;
                         for (std::int32_t record : records)
                             where << QString::number(record);
                         printError(QStringLiteral("record: warning: the device's sequence numbers jumped %1 "
                                                   "times, %2 readings missing; records %3")
                                        .arg(jumps)
                                        .arg(missed)
                                        .arg(where.join(u',')));
                     });
    // Ctrl-C or a SIGTERM ends the recording as Stop does: its files are
    // finished and its path printed.
    if (!onStopSignal(&app, [&session] { session.stopAction(); })) {
        printError(QStringLiteral("record: cannot catch the stop signals"));
        return kExitFailure;
    }

    // Started before the recorder, so a publisher that cannot start holds up nothing.
    CliPublisher publisher;
    if (!publisher.start(options.mqtt, QStringLiteral("record"), options.recorder.isSerial() ? options.recorder.port : QString(),
                         clock, session, &error)) {
        printError(error);
        return kExitFailure;
    }
    if (publisher.publisher())
        QObject::connect(&device, &ChosenRecorder::failed, publisher.publisher(), &fleet::FleetPublisher::portLost);

    if (!startRecorder(device, &error)) {
        printError(QStringLiteral("record: %1").arg(error));
        return kExitFailure;
    }
    // Through the prompts, so a session ended this way exits non-zero.
    endSessionOnRecorderFailure(device, session, prompts);
    int losses = 0;
    warnWhenNotResponding(device, QStringLiteral("record"), losses);
    if (!session.start(request)) {
        recorder.StopDevice();
        if (prompts.failures() == 0)
            printError(QStringLiteral("record: the recording did not start"));
        return kExitFailure;
    }
    const QString path = state.fileName;
    if (publisher.publisher())
        publisher.publisher()->setRecordingFile(path);

    // Any number of seconds may be asked for; 30 000 years is as good as forever.
    const double readings = std::min(options.seconds, kLongestSessionSeconds) * state.nsampleSec;
    recorder.arm(std::llround(readings), [&session] { session.stopAction(); });
    app.exec();
    recorder.StopDevice();
    // The message of a failed write is delivered from the event loop.
    QCoreApplication::sendPostedEvents();
    reportSkippedLines(device, QStringLiteral("record"));

    printLine(QDir::toNativeSeparators(path));
    const bool lost = reportLosses(device, QStringLiteral("record"), losses);
    // A warning during the session means part of it was lost (a failed
    // write, a WAV pair that could not be created, a device that went
    // away for a while): the caller must know.
    return prompts.failures() == 0 && !lost ? 0 : kExitFailure;
}

} // namespace zelvane::cli
