// A device streaming a counting ramp into the main window while it records,
// with both cores kept busy: does every line become one reading?
//
// For each rate a device on a pseudo-terminal sends line k of a counting
// ramp every 1/rate s, paced on the monotonic clock on a thread of its own.
// The window (shown on the display there is: run it under Xvfb to have it
// drawn) records from it at that rate, while two shell loops keep both cores
// busy. When the time is up the recording is read back and the bench prints:
//  - the lines sent while the session ran and the readings recorded;
//  - duplicates (a reading equal to the one before it) and jumps (a reading
//    further on than the next, with the lines left out);
//  - the largest delay from a line being sent to its reading being drawn and
//    handed to the writer, measured at every step of the session;
//  - whether the session said the device's rate differs from the one set.
//
//   xvfb-run -a -s "-screen 0 1600x1000x24" build/bench/bench_ramp [--minutes M] [--no-load]
//
// M is the run at 100 lines/s (10 unless given); the run at 1000 lines/s lasts
// M / 5 (2 minutes by default).

#include "engine/live/TimeScale.h"
#include "fakes/PtyPair.h"
#include "fakes/Ramp.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/SerialRecorder.h"
#include "app/MainWindow.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

using namespace zelvane;
using namespace zelvane::test;

namespace {
std::int64_t steadyNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// Answers the recording start as a user would: this file, no comment, no WAV pair.
class BenchPrompts : public Prompts
{
public:
    explicit BenchPrompts(QString path) : m_path(std::move(path)) {}
    void message(const QString &text, const QString &, Icon) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        messages << text;
    }
    bool askYesNo(const QString &, const QString &, Icon, bool) override { return false; }
    std::optional<QString> inputText(const QString &, const QString &, const QString &) override
    {
        return QStringLiteral("rampa");
    }
    FileChoice saveFile(const QString &, const QString &) override
    {
        return {m_path, QFileInfo(m_path).fileName()};
    }
    FileChoice openFile(const QString &, const QString &) override { return {}; }
    std::optional<std::uint32_t> chooseColour(std::uint32_t) override { return std::nullopt; }
    QStringList messages;

private:
    QString m_path;
};

// The device: line k at start + k / rate, its send time kept for the delays.
class RampFeeder
{
public:
    RampFeeder(PtyPair &pty, double rate, double seconds)
        : m_pty(pty)
        , m_stepNs(static_cast<std::int64_t>(1e9 / rate))
        , m_sentAt(static_cast<std::size_t>(rate * (seconds + 30)))
    {
        m_thread = std::thread([this] { run(); });
    }
    ~RampFeeder() { stop(); }
    void stop()
    {
        m_running = false;
        if (m_thread.joinable())
            m_thread.join();
    }
    long long sent() const { return m_sent; }
    long long refusedWrites() const { return m_refused; }
    std::int64_t sentAt(long long k) const { return m_sentAt[std::size_t(k)]; }

private:
    void run()
    {
        const std::int64_t start = steadyNs();
        for (long long k = 0; m_running && std::size_t(k) < m_sentAt.size(); ++k) {
            const std::int64_t due = start + k * m_stepNs;
            const timespec at{time_t(due / 1000000000LL), long(due % 1000000000LL)};
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
            m_sentAt[std::size_t(k)] = steadyNs();
            // Counted before it goes: the window may draw it at once.
            m_sent = k + 1;
            // A full port buffer is the reader falling behind: note it and try again.
            while (m_running && !m_pty.write(Ramp::line(k, false))) {
                ++m_refused;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            if (k % 64 == 0)
                m_pty.readSent(); // the recorder's commands
        }
    }

    PtyPair &m_pty;
    std::int64_t m_stepNs;
    std::vector<std::int64_t> m_sentAt;
    std::atomic<bool> m_running{true};
    std::atomic<long long> m_sent{0};
    std::atomic<long long> m_refused{0};
    std::thread m_thread;
};

void runAt(double rate, double minutes, const QString &folder)
{
    const double seconds = minutes * 60;
    PtyPair pty;
    if (!pty.isValid()) {
        std::printf("ramp %5.0f/s: no pseudo-terminal\n", rate);
        return;
    }
    SystemClock clock;
    SerialRecorder recorder(pty.path(), SerialRecorder::kDefaultBaud, clock);
    const QString path = QStringLiteral("%1/rampa%2.txt").arg(folder).arg(rate);
    BenchPrompts prompts(path);
    MainWindow window(recorder, clock, prompts);
    window.timeScale().applyDefaults();
    window.timeScale().settings().nsampleSec = rate;
    window.show();
    QCoreApplication::processEvents();

    RampFeeder feeder(pty, rate, seconds);
    recorder.StartDevice();
    if (!recorder.waitForFirstReading(5000)) {
        std::printf("ramp %5.0f/s: %s\n", rate, qPrintable(recorder.failure()));
        return;
    }
    LiveSession &session = window.session();
    bool rateTold = false;
    double measured = 0;
    QObject::connect(&session, &LiveSession::lineRateDiffers, [&](double m, double) {
        rateTold = true;
        measured = m;
    });
    // At every step: how long ago the newest reading drawn was sent.
    std::int64_t largestDelayNs = 0;
    QObject::connect(&session, &LiveSession::chartChanged, [&] {
        const long long index = Ramp::indexOf(window.session().lastReading()[0], window.session().lastReading()[1]);
        const long long sent = feeder.sent();
        if (index < 0 || sent == 0)
            return;
        const long long k = sent - 1 - ((sent - 1 - index) % Ramp::kPeriod + Ramp::kPeriod) % Ramp::kPeriod;
        if (k < 0)
            return;
        largestDelayNs = std::max(largestDelayNs, steadyNs() - feeder.sentAt(k));
    });

    QEventLoop loop;
    QObject::connect(&session, &LiveSession::sessionEnded, &loop, &QEventLoop::quit);
    const long long sentBefore = feeder.sent();
    RecordingRequest request;
    request.path = path;
    request.comment = QStringLiteral("rampa");
    if (!session.start(request)) {
        std::printf("ramp %5.0f/s: the recording did not start\n", rate);
        return;
    }
    // The name the recording start gave it, with the day.
    const QString recording = window.currentRecording().path();
    long long sentDuring = 0;
    QTimer::singleShot(static_cast<int>(seconds * 1000), Qt::PreciseTimer, &session, [&] {
        sentDuring = feeder.sent() - sentBefore;
        session.stopAction();
    });
    loop.exec();
    feeder.stop();
    recorder.StopDevice();

    RampCheck ramp;
    if (!ramp.addRecording(recording)) {
        std::printf("ramp %5.0f/s: cannot read %s\n", rate, qPrintable(recording));
        return;
    }
    std::printf("ramp %5.0f/s for %g min: %lld lines sent during the session, %lld readings in the session, "
                "%lld recorded in %lld whole records\n",
                rate, minutes, sentDuring, static_cast<long long>(window.session().sampleCount()), ramp.readings,
                ramp.readings / kSamplesPerRecord);
    std::printf("ramp %5.0f/s: duplicates %lld, jumps %lld (%lld lines left out), readings no line carries %lld\n",
                rate, ramp.duplicates, ramp.jumps, ramp.missing, ramp.strangers);
    std::printf("ramp %5.0f/s: largest delay from a line sent to its reading drawn %.1f ms; port writes refused %lld\n",
                rate, largestDelayNs / 1e6, feeder.refusedWrites());
    if (rateTold)
        std::printf("ramp %5.0f/s: the session said the device sends %.2f lines/s\n", rate, measured);
    else
        std::printf("ramp %5.0f/s: the session found the device on the set rate\n", rate);
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    double minutes = 10;
    bool load = true;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--minutes") && i + 1 < args.size())
            minutes = args[++i].toDouble();
        else if (args[i] == QLatin1String("--no-load"))
            load = false;
        else {
            std::fprintf(stderr, "usage: bench_ramp [--minutes M] [--no-load]\n");
            return 2;
        }
    }
    if (!(minutes > 0)) {
        std::fprintf(stderr, "bench_ramp: --minutes needs a positive number\n");
        return 2;
    }
    QTemporaryDir folder;
    setProgramFolder(folder.path());
    std::printf("display: %s; load: %s\n",
                qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : qPrintable(qEnvironmentVariable("DISPLAY")),
                load ? "two busy shell loops, one per core" : "none");

    // Two loops that keep both cores busy, ended when the bench ends.
    std::vector<std::unique_ptr<QProcess>> spinners;
    if (load) {
        for (int i = 0; i < 2; ++i) {
            spinners.push_back(std::make_unique<QProcess>());
            spinners.back()->start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
            spinners.back()->waitForStarted();
        }
    }
    runAt(100, minutes, folder.path());
    runAt(1000, minutes / 5, folder.path());
    for (auto &spinner : spinners) {
        spinner->kill();
        spinner->waitForFinished();
    }
    return 0;
}
