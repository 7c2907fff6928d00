// The overview strip and the event search on a 48-hour recording (33 750
// data records at 100 readings a second, made here and removed at the end):
// the first drawing from the file against one sequential read of it, later
// redraws, zooms and resizes, the peak memory, the events over the whole
// recording, and one record added to a growing strip.
//
// "bench_overview --spin 2" runs the same with two processes spinning on
// the CPU meanwhile, as a busy machine would.

#include "engine/review/Events.h"
#include "render/OverviewPicture.h"

#include "BenchRecording.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace zelvane;
using namespace zelvane::bench;

namespace {

// Turns the timer's nanoseconds into milliseconds as a double, so draws well under a millisecond
// keep their fraction.
double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Forks `n` children that never return: each adds to a volatile counter forever, so the loop is
// not optimised away. A failed fork (-1) is skipped, so `pids` can hold fewer than `n`. The
// destructor kills each child and reaps it, on early returns too.
struct Spinners
{
    std::vector<pid_t> pids;
    explicit Spinners(int n)
    {
        for (int i = 0; i < n; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                volatile unsigned long x = 0;
                for (;;)
                    x = x + 1;
            }
            if (pid > 0)
                pids.push_back(pid);
        }
    }
    ~Spinners()
    {
        for (pid_t pid : pids) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

// Copies the first `records` records in one read, so that span sits in memory at once. Gives false
// if either file fails to open or if fewer bytes get written than asked, as when the source is
// shorter.
bool copyRecords(const QString &from, const QString &to, qint64 records)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    return out.write(in.read(records * kRecordSize)) == records * kRecordSize;
}

} // namespace

int main(int argc, char **argv)
{
    // Reads "--spin N" from any pair of arguments; a last argument with no value after it is
    // ignored, and a value that is not a number gives 0 spinners.
    int spin = 0;
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "--spin")
            spin = QByteArray(argv[i + 1]).toInt();
    // Must be set before the application object exists, since the platform is picked when it is
    // built.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QTemporaryDir dir;
    const QString recording = makeTwoDays(dir);
    if (recording.isEmpty())
        return 1;

    // Started after the recording is made, so only the timed steps run under load.
    Spinners spinners(spin);
    std::printf("load: %d spinning processes\n", spin);
    const double readMs = sequentialReadMs(recording);
    std::printf("sequential read of every record: %.0f ms\n", readMs);

    // First drawing: the whole file read and drawn.
    resetPeak();
    const double before = peakMb();
    QElapsedTimer t;
    t.start();
    RecordingOverview overview;
    QString error;
    if (!overview.load(recording, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // `t` is not restarted, so `firstMs` holds both the file read and the first drawing, and
    // `loadMs` only the read.
    const double loadMs = msSince(t);
    QImage image(1600, 200, QImage::Format_RGB32);
    OverviewStyle style;
    // Marks fall on records 2, 502, 1002 and so on, up to `kDataRecords`.
    for (int r = 2; r < kDataRecords; r += 500)
        style.databaseMarks.push_back(r);
    drawOverview(image, overview, OverviewView::whole(overview), style);
    const double firstMs = msSince(t);
    std::printf("first drawing from the file: %.0f ms (reading %.0f ms), %.2f x the sequential read (limit 150 ms)\n",
                firstMs, loadMs, firstMs / readMs);

    // Later drawings: the same view, zooms down to one record and back, resizes.
    double worst = 0;
    double total = 0;
    int draws = 0;
    // `worst`, `total` and `draws` are shared by the redraw, zoom and resize phases and reset
    // between them, so each printed line covers its own phase only.
    const auto timed = [&](QImage &target, const OverviewView &view) {
        QElapsedTimer d;
        d.start();
        drawOverview(target, overview, view, style);
        const double ms = msSince(d);
        worst = std::max(worst, ms);
        total += ms;
        ++draws;
    };
    for (int i = 0; i < 10; ++i)
        timed(image, OverviewView::whole(overview));
    std::printf("redraw: %.2f ms on average, worst %.2f ms (limit 16 ms)\n", total / draws, worst);
    worst = total = 0;
    draws = 0;
    OverviewView view = OverviewView::whole(overview);
    int zooms = 0;
    // Zooms in around x = 1234 until the view spans one record or less, then takes the same number
    // of steps out around x = 300; `draws` counts both ways, so the printed steps are twice
    // `zooms`.
    while (view.span() > kSamplesPerRecord) {
        view = view.zoomed(overview, 1234, image.width(), 0.8);
        timed(image, view);
        ++zooms;
    }
    for (int i = 0; i < zooms; ++i) {
        view = view.zoomed(overview, 300, image.width(), 1.25);
        timed(image, view);
    }
    std::printf("zoom: %d steps in and out, %.2f ms on average, worst %.2f ms (limit 16 ms)\n", draws,
                total / draws, worst);
    worst = total = 0;
    draws = 0;
    // Widths 800 to 1920 in steps of 40 give 29 sizes, with heights from 200 to 256.
    for (int w = 800; w <= 1920; w += 40) {
        QImage resized(w, 160 + w / 20, QImage::Format_RGB32);
        timed(resized, OverviewView::whole(overview));
    }
    std::printf("resize: %d sizes, %.2f ms on average, worst %.2f ms (limit 16 ms)\n", draws, total / draws, worst);
    std::printf("memory: peak %.1f MB of the process (%.1f MB before the overview; limit 30 MB)\n", peakMb(), before);

    // Events over the whole recording.
    for (int squares : {1, 2}) {
        // The peak is reset for each rule, so each line reports the memory of its own search.
        resetPeak();
        const double eventsBefore = peakMb();
        EventRule rule;
        rule.squares = squares;
        qint64 count = 0;
        t.restart();
        // The callback only counts, so the events are never kept.
        if (!findEvents(recording, rule, [&count](const OverviewEvent &) { ++count; }, nullptr, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        const double ms = msSince(t);
        std::printf("events beyond %d squares over 48 hours: %lld in %.0f ms, %.2f x the sequential read (limit "
                    "1 s); peak memory %.1f MB, %.1f MB before\n",
                    squares, static_cast<long long>(count), ms, ms / readMs, peakMb(), eventsBefore);
    }

    // A growing recording: one record at a time added to the file and read
    // into the strip.
    const QString growing = dir.filePath(QStringLiteral("cresce.txt"));
    const int kAdded = 200;
    // Copies all but the last `kAdded` records; the loop below then appends exactly those left
    // out, in order, the last at offset `kDataRecords * kRecordSize`.
    if (!copyRecords(recording, growing, kDataRecords + 1 - kAdded)) {
        std::fprintf(stderr, "cannot copy the recording\n");
        return 1;
    }
    RecordingOverview strip;
    if (!strip.load(growing, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QFile source(recording);
    QFile sink(growing);
    source.open(QIODevice::ReadOnly);
    sink.open(QIODevice::Append);
    worst = total = 0;
    int worstAt = 0;
    for (int i = 0; i < kAdded; ++i) {
        source.seek(qint64(kDataRecords + 1 - kAdded + i) * kRecordSize);
        sink.write(source.read(kRecordSize));
        // Flushed before the timer starts, so the refresh can see the new record and its cost is
        // measured alone.
        sink.flush();
        QElapsedTimer a;
        a.start();
        // Each step adds one record, so any other result from the refresh ends the bench.
        if (strip.refresh(&error) != 1) {
            std::fprintf(stderr, "growing strip: %s\n", qPrintable(error));
            return 1;
        }
        const double ms = msSince(a);
        // Compared before `worst` is updated, so `worstAt` is the step that set a new maximum; it
        // is printed counting from 1.
        if (ms > worst)
            worstAt = i;
        worst = std::max(worst, ms);
        total += ms;
    }
    std::printf("growing strip: one record added in %.3f ms on average, worst %.3f ms at the %d. of %d (limit 1 ms)\n",
                total / kAdded, worst, worstAt + 1, kAdded);
    return 0;
}
