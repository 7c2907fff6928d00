// Playback and peak search on long recordings, on the real clock, in the
// main window (offscreen when there is no display).
//
//  1. A one-hour recording (704 records) played at speed 0 and zoom 1, chart
//     and lamps included, against one sequential read of the same file.
//  2. "Cerca >" over a 48-hour recording (33 750 records) holding no peak,
//     against one sequential read of that file.
//  3. The peak resident size of the process after both, beside the size of
//     the 48-hour file: playback and search read one record at a time.
//
//   bench_playback [--shot FILE.png]   (saves a picture of the window after the hour's playback)

#include "core/RecordingFile.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "platform/SimulatedRecorder.h"
#include "app/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <ctime>

using namespace zelvane;

namespace {

// Answers nothing and shows nothing: the bench must not wait for a click.
class SilentPrompts : public Prompts
{
public:
    QStringList shown;
    void message(const QString &text, const QString &, Icon) override { shown << text; }
    bool askYesNo(const QString &, const QString &, Icon, bool) override { return false; }
    std::optional<QString> inputText(const QString &, const QString &, const QString &) override { return {}; }
    FileChoice saveFile(const QString &, const QString &) override { return {}; }
    FileChoice openFile(const QString &, const QString &) override { return {}; }
    std::optional<std::uint32_t> chooseColour(std::uint32_t) override { return {}; }
};

// A plant-like record: a slow tide and ripples that stay within `squares`
// squares of the centre line, so a search for more finds nothing.
RecordingRecord dataRecord(qint64 n, int amplitude)
{
    RecordingRecord r;
    for (int p = 0; p < kSamplesPerRecord; ++p) {
        const double t = (n * kSamplesPerRecord + p) / 100.0;
        r.field(fieldMarea)[p] = static_cast<char>(storedReading(128 + static_cast<int>(60 * std::sin(t / 300))));
        r.field(fieldIncrespature)[p] =
            static_cast<char>(storedReading(128 + static_cast<int>(amplitude * std::sin(t * 3.1))));
    }
    r.field(fieldMarea)[512] = '-';
    r.field(fieldIncrespature)[512] = '-';
    r.setFieldText(fieldStamp, QStringLiteral("011/12/2026-%1").arg(QTime(0, 0).addSecs(static_cast<int>(n * 5)).toString(QStringLiteral("HH:mm:ss"))));
    return r;
}

QString makeRecording(const QString &path, qint64 records, int amplitude)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    const RecordingRecord header = makeHeaderRecord(QStringLiteral("bench"), QStringLiteral("11/12/2026 00:00:00:100:0:20"));
    f.write(header.bytes.data(), kRecordSize);
    // A few hundred distinct records repeated keep the making quick.
    std::vector<RecordingRecord> cycle;
    for (int i = 0; i < 300; ++i)
        cycle.push_back(dataRecord(i, amplitude));
    for (qint64 n = 2; n <= records; ++n)
        f.write(cycle[static_cast<std::size_t>(n % 300)].bytes.data(), kRecordSize);
    return path;
}

double sequentialReadSeconds(const QString &path)
{
    QElapsedTimer t;
    t.start();
    RecordingFileReader reader;
    reader.open(path);
    RecordingRecord r;
    unsigned sum = 0;
    for (qint64 n = 1; n <= reader.recordCount(); ++n) {
        reader.read(n, r);
        sum += static_cast<unsigned char>(r.bytes[1000]);
    }
    const double s = t.nsecsElapsed() / 1e9;
    std::printf("  (sequential read checksum %u)\n", sum);
    return s;
}

// The machine may be shared: the process's own CPU time tells the cost apart
// from the wait for a core.
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

long peakResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString shot;
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "--shot")
            shot = QString::fromLocal8Bit(argv[i + 1]);

    QTemporaryDir folder;
    setProgramFolder(folder.path());
    SystemClock clock;
    SimulatedRecorder recorder;
    SilentPrompts prompts;
    MainWindow window(recorder, clock, prompts);
    window.load();
    window.show();
    QCoreApplication::processEvents();
    Playback &playback = window.playback();

    // 1. An hour at speed 0, zoom 1.
    const QString hour = makeRecording(folder.filePath(QStringLiteral("ora.txt")), 704, 100);
    const double hourRead = sequentialReadSeconds(hour);
    window.currentRecording().set(hour, QStringLiteral("ora.txt"));
    window.timeScale().settings().playbackSpeed = 0;
    window.timeScale().settings().xZoom = 1;
    QEventLoop loop;
    QObject::connect(&playback, &Playback::playbackEnded, &loop, &QEventLoop::quit);
    QElapsedTimer t;
    double cpu0 = cpuSeconds();
    t.start();
    playback.playRecording();
    loop.exec();
    const double played = t.nsecsElapsed() / 1e9;
    std::printf("playback 1 h (704 records, %lld points) at speed 0, zoom 1: %.3f s (%s 2 s), cpu %.3f s; "
                "sequential read %.4f s; ratio %.0f\n",
                static_cast<long long>(playback.sampleCount()), played, played <= 2.0 ? "within" : "NOT within",
                cpuSeconds() - cpu0, hourRead, played / hourRead);
    if (!shot.isEmpty())
        window.grab().save(shot);

    // 2. "Cerca >" over 48 hours without a peak beyond four squares.
    const QString days = makeRecording(folder.filePath(QStringLiteral("due giorni.txt")), 33750, 100);
    const double daysRead = sequentialReadSeconds(days);
    window.currentRecording().set(days, QStringLiteral("due giorni.txt"));
    window.timeScale().settings().playbackSpeed = 1000; // one point, then the search takes over
    playback.playRecording();
    window.findChild<QListWidget *>(QStringLiteral("triggerSquaresList"))->setCurrentRow(3);
    QEventLoop searching;
    QObject::connect(&playback, &Playback::waitWindowChanged, &searching, [&](bool visible) {
        if (!visible)
            searching.quit();
    });
    cpu0 = cpuSeconds();
    t.restart();
    playback.searchClicked();
    searching.exec();
    const double searched = t.nsecsElapsed() / 1e9;
    std::printf("search 48 h (33750 records, %.0f MB) without a peak: %.3f s (%s 2 s), cpu %.3f s, stopped at "
                "record %d of %d; sequential read %.3f s; ratio %.1f\n",
                QFile(days).size() / 1e6, searched, searched <= 2.0 ? "within" : "NOT within", cpuSeconds() - cpu0,
                playback.recordNumber(), playback.recordCount(), daysRead, searched / daysRead);
    playback.abandon();

    // 3. Memory.
    std::printf("peak resident size after both: %ld kB; the 48-hour file is %lld kB\n", peakResidentKb(),
                static_cast<long long>(QFile(days).size() / 1024));
    return 0;
}
