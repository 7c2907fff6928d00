// Can the record writer keep up with a recorder far faster than the real one?
// Feeds a minute's worth of readings at 10 000 a second through the writer
// with the WAV pair on, and prints the CPU time that takes as a share of one
// core. The baseline writes the same bytes with bare QFile calls, one flush
// per record as the writer does, so the ratio is the writer's own cost.

#include "acquisition/MainState.h"
#include "acquisition/RecordWriter.h"
#include "acquisition/RecordingFile.h"
#include "acquisition/TimeScale.h"
#include "platform/Clock.h"
#include "wav/WavFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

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
    MainState state;
    applyDefaults(state);
    SystemClock clock;
    RecordWriter writer(state, clock);
    WavPair wav;
    QString error;
    if (!writer.open(dir.filePath(QStringLiteral("writer.txt")), &error)
        || !writer.writeRecord(1, makeHeaderRecord({}, QStringLiteral("header")), &error)
        || !wav.OpenWavPair(dir.filePath(QStringLiteral("writer_I.wav")), dir.filePath(QStringLiteral("writer_M.wav")),
                            &error))
        fail(error);
    state.recordNumber = 1;
    state.posInRecord = 0;
    state.wavRecording = true;

    const Measure m = measure([&] {
        for (int i = 0; i < kReadings; ++i) {
            state.sampleBuffer[state.idxIncrespature] = i & 0xFF;
            state.sampleBuffer[state.idxMarea] = (i >> 3) & 0xFF;
            if (writer.addReading(&wav, &error) == RecordWriter::Outcome::Failed)
                fail(error);
        }
    });
    writer.close();
    wav.close();
    return m;
}

Measure runBaseline(const QDir &dir)
{
    QFile recording(dir.filePath(QStringLiteral("raw.txt")));
    QFile incr(dir.filePath(QStringLiteral("raw_I.wav")));
    QFile marea(dir.filePath(QStringLiteral("raw_M.wav")));
    for (QFile *f : {&recording, &incr, &marea}) {
        if (!f->open(QIODevice::WriteOnly | QIODevice::Truncate))
            fail(f->errorString());
    }
    const QByteArray record(kRecordSize, 'x');
    const QByteArray samples(kSamplesPerRecord, 'y');
    const int records = kReadings / kSamplesPerRecord;

    return measure([&] {
        for (int r = 0; r < records; ++r) {
            const bool ok = recording.write(record) == kRecordSize && recording.flush()
                            && incr.write(samples) == kSamplesPerRecord && incr.flush()
                            && marea.write(samples) == kSamplesPerRecord && marea.flush();
            if (!ok)
                fail(QStringLiteral("baseline write failed"));
        }
    });
}

} // namespace

int main()
{
    QTemporaryDir tmp;
    if (!tmp.isValid())
        fail(QStringLiteral("no temporary folder"));
    const QDir dir(tmp.path());

    const Measure baseline = runBaseline(dir);
    const Measure writer = runWriter(dir);

    const double share = writer.cpu / (kSeconds * 1000.0) * 100.0;
    std::printf("writer: %d readings in %.1f ms cpu, %.2f%% of one core at %d/s (target < 5%%)\n", kReadings,
                writer.cpu, share, kRate);
    std::printf("writer: %.0f readings/s achieved (%.1f ms wall)\n", kReadings / (writer.wall / 1000.0), writer.wall);
    std::printf("baseline: same bytes with bare QFile writes in %.1f ms cpu (%.1f ms wall)\n", baseline.cpu,
                baseline.wall);
    std::printf("ratio writer/baseline cpu: %.2f\n", baseline.cpu > 0 ? writer.cpu / baseline.cpu : 0.0);
    return share < 5.0 ? 0 : 1;
}
