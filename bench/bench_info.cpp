// What `zelvane-cli info` costs on a long recording: a 512 MiB file (261 000
// records, about two weeks at 100 readings a second), read warm from the page
// cache. Prints the time of the summary as info gives it (header, first and
// last data records), with the mark flags of every record (info --marks), and
// of reading every record whole, as info once did, for comparison.

#include "LongRecording.h"
#include "acquisition/RecordingSummary.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace zelvane;

namespace {

constexpr qint64 kRecords = (qint64(512) << 20) / kRecordSize;

double millis(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lunga.txt"));
    if (!bench::writeLongRecording(path, kRecords)) {
        std::fprintf(stderr, "bench_info: cannot write %s\n", qPrintable(path));
        return 1;
    }
    RecordingFileReader reader;
    QString error;
    if (!reader.open(path, &error)) {
        std::fprintf(stderr, "bench_info: %s\n", qPrintable(error));
        return 1;
    }
    RecordingSummary summary;
    QElapsedTimer t;

    // Every record whole once, which also leaves the file in the page cache.
    t.start();
    RecordingRecord record;
    qint64 marked = 0;
    for (qint64 n = 2; n <= reader.recordCount(); ++n)
        marked += reader.read(n, record) && decodeStamp(record).marked;
    const double whole = millis(t);

    t.restart();
    const bool plain = summarizeRecording(reader, path, false, summary, &error);
    const double ends = millis(t);

    t.restart();
    const bool withMarks = summarizeRecording(reader, path, true, summary, &error);
    const double flags = millis(t);
    if (!plain || !withMarks || summary.marked.size() != marked) {
        std::fprintf(stderr, "bench_info: summary failed: %s\n", qPrintable(error));
        return 1;
    }

    std::printf("records: %lld (%lld MiB)\n", static_cast<long long>(kRecords), static_cast<long long>(kRecords * kRecordSize >> 20));
    std::printf("info (header, first and last record): %.3f ms\n", ends);
    std::printf("info --marks (flag of every record):  %.1f ms\n", flags);
    std::printf("every record read whole (baseline):    %.1f ms\n", whole);
    std::printf("info / baseline: %.6f\n", ends / whole);
    return 0;
}
