// Cost of the test spectrum.
//
// 1. One record's spectrum, computed and drawn (both channels transformed,
//    the bars drawn, the hidden panel fed), against its parts and against the
//    5.12 s between two records at 100 readings a second.
// 2. A recording session at 100/s in the main window with the "Fft " window
//    open and the spectrum on, against the same session with it off: the CPU
//    time as a share of the wall time.
//
//   bench_spectrum [records] [session seconds]   (defaults 2000 and 30)

#include "core/RecordingFile.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/SimulatedRecorder.h"
#include "core/SpectrumMath.h"
#include "render/TestSpectrum.h"
#include "app/MainWindow.h"
#include "app/SpectrumWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <ctime>

using namespace zelvane;

namespace {

// CPU time of the whole process, all threads together, in seconds; it is set against wall time
// below.
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// The same record is built on every run. The increspature field gets two sines plus a (k * 37) % 9
// ripple around 128, within 58 to 206, and the marea field gets a slow sine within 98 to 158.
RecordingRecord benchRecord()
{
    RecordingRecord r;
    for (int k = 1; k <= kSamplesPerRecord; ++k) {
        const double t = k - 1;
        const int incr = int(std::lround(128 + 50 * std::sin(t * 0.319) + 20 * std::sin(t * 1.7) + (k * 37) % 9));
        const int marea = int(std::lround(128 + 30 * std::sin(t * 0.01)));
        r.field(fieldIncrespature)[k - 1] = char(storedReading(incr));
        r.field(fieldMarea)[k - 1] = char(storedReading(marea));
    }
    return r;
}

// Mean wall time of one call in microseconds over count calls, loop overhead included.
template<typename F>
double microsecondsPer(int count, F &&f)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i)
        f();
    return timer.nsecsElapsed() / 1000.0 / count;
}

void recordCost(int count)
{
    ScaleSettings settings;
    TestSpectrum spectrum(settings);
    const RecordingRecord record = benchRecord();
    // Filled once from the record, so data() below holds its samples for the part timings.
    spectrum.fillSpectrumSamples(record, true);

    // A local copy, so the timed computeSpectrum and panel runs work on it and not on the
    // spectrum's own data.
    SpectrumData data = spectrum.data();
    const double compute = microsecondsPer(count, [&] { computeSpectrum(data); });
    HiddenFftPanel panel;
    const double hidden = microsecondsPer(count, [&] { panel.run(data); });
    const double total = microsecondsPer(count, [&] { spectrum.showRecordSpectrum(record, true); });
    // The bars are not timed alone: their figure is what the whole call costs beyond computing and
    // the hidden panel.
    std::printf("record spectrum: hidden panel %.1f us, bars %.1f us\n", hidden, total - compute - hidden);
    // Microseconds between two records at 100 readings a second; with 512 readings a record this
    // is 5,120,000 us.
    const double interval = 1e6 * kSamplesPerRecord / 100.0;
    std::printf("record spectrum: computed %.1f us, computed and drawn %.1f us per record (%s 1 ms)\n", compute,
                total, total < 1000 ? "under" : "NOT under");
    std::printf("record spectrum: %.4f%% of the %.2f s between two records at 100/s\n", 100 * total / interval,
                interval / 1e6);
}

// Answers the recording start: record, into the given file, no WAV pair.
class BenchPrompts : public Prompts
{
public:
    explicit BenchPrompts(QString path) : m_path(std::move(path)) {}
    void message(const QString &text, const QString &, Icon) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    // Yes to every question except one that mentions WAV, so the session records without the WAV
    // pair.
    bool askYesNo(const QString &text, const QString &, Icon, bool) override
    {
        return !text.contains(QStringLiteral("WAV"));
    }
    std::optional<QString> inputText(const QString &, const QString &, const QString &) override
    {
        return QStringLiteral("bench");
    }
    FileChoice saveFile(const QString &, const QString &) override
    {
        // Always the path given at construction, so each session writes its own file.
        return {m_path, QFileInfo(m_path).fileName()};
    }
    FileChoice openFile(const QString &, const QString &) override { return {}; }
    std::optional<std::uint32_t> chooseColour(std::uint32_t) override { return std::nullopt; }

private:
    QString m_path;
};

// Runs a 100/s recording session for the given number of seconds and prints the CPU share. The
// with and without runs write to different files in folder.
void sessionShare(bool withSpectrum, double seconds, const QString &folder)
{
    SystemClock clock;
    SimulatedRecorder recorder;
    BenchPrompts prompts(QDir(folder).filePath(withSpectrum ? "with.txt" : "without.txt"));
    MainWindow window(recorder, clock, prompts);
    window.show();
    // Triggered before processEvents and before the session starts, so the spectrum is on for the
    // whole run.
    if (withSpectrum)
        window.findChild<QAction *>(QStringLiteral("spectrumAction"))->trigger();
    QCoreApplication::processEvents();
    window.timeScale().settings().nsampleSec = 100;

    LiveSession &session = window.session();
    QEventLoop loop;
    QObject::connect(&session, &LiveSession::sessionEnded, &loop, &QEventLoop::quit);
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    // startClicked asks its questions through prompts, and BenchPrompts answers them at once with
    // no dialog.
    startClicked(session, nullptr, window.currentRecording(), prompts);
    double cpu = 0;
    double wallS = 0;
    int records = 0;
    // Because session is the timer's context, the lambda does not run if the session is gone.
    // stopAction ends the session, and sessionEnded then quits the loop.
    QTimer::singleShot(int(seconds * 1000), &session, [&] {
        cpu = cpuSeconds() - cpu0;
        wallS = wall.elapsed() / 1000.0;
        records = window.recordingControl().writer().recordNumber() - 1;
        session.stopAction();
    });
    loop.exec();
    std::printf("recording 100/s, spectrum %-3s: %d records, cpu %.3f s over wall %.3f s = %.2f%% of one core\n",
                withSpectrum ? "on" : "off", records, cpu, wallS, 100 * cpu / wallS);
}

} // namespace

int main(int argc, char **argv)
{
    // This has to happen before QApplication is built: with neither DISPLAY nor QT_QPA_PLATFORM
    // set, the offscreen platform is used.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    // Program files go to a temporary folder, which is removed when folder is destroyed at the end
    // of main.
    setProgramFolder(folder.path());
    const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 30.0;
    recordCost(count);
    // Off first, then on, each with a new window, recorder and clock.
    sessionShare(false, seconds, folder.path());
    sessionShare(true, seconds, folder.path());
    return 0;
}
