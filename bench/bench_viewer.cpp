// The recording viewer on a 48-hour recording: 33 750 records, 3 375 000
// rows. Measures, against a three-record file opened the same way:
// - the time from "Leggi file" (warning answered, file chosen) to the first
//   rows painted;
// - the memory the open viewer holds beyond the empty viewer;
// - the time to scroll to the last row and paint it.
//
// Runs on the display it finds, offscreen when there is none. The file is
// read warm from the page cache, as right after a recording.

#include "platform/Prompts.h"
#include "app/RecordingViewerWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>

using namespace zelvane;

namespace {

constexpr int kRecords = 33750;

class YesPrompts : public Prompts
{
public:
    QString path;
    void message(const QString &text, const QString &, Icon) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    bool askYesNo(const QString &, const QString &, Icon, bool) override { return true; }
    std::optional<QString> inputText(const QString &, const QString &, const QString &) override { return {}; }
    FileChoice saveFile(const QString &, const QString &) override { return {}; }
    FileChoice openFile(const QString &, const QString &) override { return {path, QFileInfo(path).fileName()}; }
    std::optional<std::uint32_t> chooseColour(std::uint32_t) override { return {}; }
};

bool writeRecording(const QString &path, int dataRecords)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray header(2052, ' ');
    header.replace(513, 28, "11/12/2026 10:15:30:100:0:20");
    file.write(header);
    QByteArray record(2052, '\0');
    for (int r = 0; r < dataRecords; ++r) {
        for (int i = 0; i < 512; ++i) {
            record[i] = char(100 + (r + i) % 50);
            record[513 + i] = char(60 + (r * 7 + i) % 90);
        }
        record.replace(1539, 20, "011/12/2026-10:15:35");
        if (file.write(record) != record.size())
            return false;
    }
    return true;
}

// Resident memory of this process in kB.
long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

void paint(RecordingViewerWindow &viewer)
{
    QApplication::processEvents();
    viewer.sampleTable->viewport()->grab();
}

struct Figures
{
    double openMs = 0;
    double scrollMs = 0;
    long extraKb = 0;
    int rows = 0;
    QString lastRow;
};

Figures measure(YesPrompts &prompts, const QString &path)
{
    Figures f;
    RecordingViewerWindow viewer(prompts, [] { return 6.0; });
    viewer.resize(900, 600);
    viewer.show();
    paint(viewer);
    const long before = residentKb();

    prompts.path = path;
    QElapsedTimer timer;
    timer.start();
    viewer.readFile();
    paint(viewer);
    f.openMs = timer.nsecsElapsed() / 1e6;
    f.extraKb = residentKb() - before;

    timer.restart();
    viewer.sampleTable->scrollToBottom();
    paint(viewer);
    f.scrollMs = timer.nsecsElapsed() / 1e6;
    f.rows = viewer.model().rowCount();
    f.lastRow = viewer.model().data(viewer.model().index(f.rows - 1, 0)).toString();
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString small = QDir(dir.path()).filePath(QStringLiteral("small.txt"));
    const QString large = QDir(dir.path()).filePath(QStringLiteral("large.txt"));
    if (!writeRecording(small, 3) || !writeRecording(large, kRecords)) {
        std::fprintf(stderr, "cannot write the test recordings in %s\n", qPrintable(dir.path()));
        return 1;
    }
    // Warm both files, as right after they were recorded.
    for (const QString &p : {small, large}) {
        QFile f(p);
        if (f.open(QIODevice::ReadOnly))
            while (!f.read(1 << 20).isEmpty()) {
            }
    }

    YesPrompts prompts;
    const Figures base = measure(prompts, small);
    const Figures big = measure(prompts, large);

    std::printf("viewer: %d records, %d rows (last row numbered %s)\n", kRecords, big.rows, qPrintable(big.lastRow));
    std::printf("open to first rows: %.1f ms (baseline, 3 records: %.1f ms; ratio %.2f); limit 1000 ms\n",
                big.openMs, base.openMs, base.openMs > 0 ? big.openMs / base.openMs : 0.0);
    std::printf("memory beyond the empty viewer: %.1f MB (baseline, 3 records: %.1f MB); limit 100 MB\n",
                big.extraKb / 1024.0, base.extraKb / 1024.0);
    std::printf("scroll to the last row: %.1f ms (baseline, 3 records: %.1f ms)\n", big.scrollMs, base.scrollMs);
    const bool ok = big.openMs < 1000 && big.extraKb < 100 * 1024 && big.rows == kRecords * 100;
    std::printf("result: %s\n", ok ? "within limits" : "OUT OF LIMITS");
    return ok ? 0 : 1;
}
