// Can the record writer keep up with a recorder far faster than the real one?
// Feeds a minute's worth of readings at 10 000 a second through the writer
// with the WAV pair on, and prints the CPU time that takes as a share of one
// core. The baseline makes the same system calls per record with bare POSIX
// calls: the record at its offset and its sync, then for each WAV file its
// samples at the end, both size fields and its sync. So the ratio is the
// writer's own cost. A second baseline leaves the syncs out, which prints
// what the syncs themselves cost per record.

#include "engine/live/RecordWriter.h"
#include "core/RecordingFile.h"
#include "engine/live/TimeScale.h"
#include "platform/Clock.h"
#include "core/WavFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

using namespace zelvane;

namespace {

constexpr int kRate = 10000;
constexpr int kSeconds = 60;
constexpr int kReadings = kRate * kSeconds;

// User and system time: the flushes cost kernel time, which counts too.
double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

struct Measure
{
    double cpu = 0;
    double wall = 0;
};

template<typename Work>
Measure measure(Work work)
{
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = cpuMs();
    work();
    return {cpuMs() - cpu0, static_cast<double>(wall.nsecsElapsed()) / 1e6};
}

[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "bench_writer: %s\n", qPrintable(what));
    std::exit(1);
}

Measure runWriter(const QDir &dir)
{
    SystemClock clock;
    RecordWriter writer(clock);
    WavPair wav;
    QString error;
    if (!writer.open(dir.filePath(QStringLiteral("writer.txt")), &error)
        || !writer.writeRecord(1, makeHeaderRecord({}, QStringLiteral("header")), &error)
        || !wav.openPair(dir.filePath(QStringLiteral("writer_I.wav")), dir.filePath(QStringLiteral("writer_M.wav")),
                            &error))
        fail(error);

    const Measure m = measure([&] {
        for (int i = 0; i < kReadings; ++i) {
            const Reading reading{i & 0xFF, (i >> 3) & 0xFF};
            if (writer.addReading(reading, &wav, &error) == RecordWriter::Outcome::Failed)
                fail(error);
        }
    });
    writer.close();
    wav.close();
    return m;
}

Measure runBaseline(const QDir &dir, bool sync)
{
    const auto open = [&](const char *name) {
        const int fd = ::open(QFile::encodeName(dir.filePath(QLatin1String(name))).constData(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0)
            fail(QStringLiteral("baseline: cannot create %1").arg(QLatin1String(name)));
        return fd;
    };
    const int recording = open(sync ? "raw.txt" : "nosync.txt");
    const int incr = open(sync ? "raw_I.wav" : "nosync_I.wav");
    const int marea = open(sync ? "raw_M.wav" : "nosync_M.wav");
    const QByteArray record(kRecordSize, 'x');
    const QByteArray samples(kSamplesPerRecord, 'y');
    const int records = kReadings / kSamplesPerRecord;
    const auto write = [](int fd, const char *data, qint64 size, qint64 offset) {
        if (::pwrite(fd, data, static_cast<size_t>(size), offset) != size)
            fail(QStringLiteral("baseline write failed"));
    };
    const auto syncFile = [sync](int fd) {
        if (sync && ::fdatasync(fd) != 0)
            fail(QStringLiteral("baseline sync failed"));
    };

    const Measure m = measure([&] {
        for (int r = 0; r < records; ++r) {
            write(recording, record.constData(), kRecordSize, qint64(r + 1) * kRecordSize);
            syncFile(recording);
            const qint64 length = kWavHeaderSize + qint64(r + 1) * kSamplesPerRecord;
            const quint32 riff = quint32(length - 8);
            const quint32 data = quint32(length - kWavHeaderSize);
            for (int fd : {incr, marea}) {
                write(fd, samples.constData(), kSamplesPerRecord, length - kSamplesPerRecord);
                write(fd, reinterpret_cast<const char *>(&riff), 4, 4);
                write(fd, reinterpret_cast<const char *>(&data), 4, 40);
                syncFile(fd);
            }
        }
    });
    for (int fd : {recording, incr, marea})
        ::close(fd);
    return m;
}

} // namespace

int main()
{
    QTemporaryDir tmp;
    if (!tmp.isValid())
        fail(QStringLiteral("no temporary folder"));
    const QDir dir(tmp.path());

    const Measure noSync = runBaseline(dir, false);
    const Measure baseline = runBaseline(dir, true);
    const Measure writer = runWriter(dir);
    const int records = kReadings / kSamplesPerRecord;

    const double share = writer.cpu / (kSeconds * 1000.0) * 100.0;
    std::printf("writer: %d readings in %.1f ms cpu, %.2f%% of one core at %d/s (target < 5%%)\n", kReadings,
                writer.cpu, share, kRate);
    std::printf("writer: %.0f readings/s achieved (%.1f ms wall)\n", kReadings / (writer.wall / 1000.0), writer.wall);
    std::printf("baseline: the same system calls made bare in %.1f ms cpu (%.1f ms wall)\n", baseline.cpu,
                baseline.wall);
    std::printf("ratio writer/baseline cpu: %.2f, wall: %.2f\n", baseline.cpu > 0 ? writer.cpu / baseline.cpu : 0.0,
                baseline.wall > 0 ? writer.wall / baseline.wall : 0.0);
    const double syncMs = (baseline.wall - noSync.wall) / records;
    std::printf("sync: %d records, 3 fdatasync each, cost %.2f ms wall per record (%.2f ms cpu); "
                "at 100 readings/s a record lasts 5120 ms, so the syncs take %.3f%% of it\n",
                records, syncMs, (baseline.cpu - noSync.cpu) / records, syncMs / 5120.0 * 100.0);
    return share < 5.0 ? 0 : 1;
}
