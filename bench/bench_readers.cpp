// The two whole-file readers of the command line against one plain
// sequential read of the same file, all warm from the page cache:
// `info --marks` on a 512 MiB recording (the mark flag of every record) and
// `wavstats` on a 1 GiB 8-bit WAV file. Each figure is the best of three
// runs; the ratios say how far each reader is from just reading the bytes.

#include "LongRecording.h"
#include "acquisition/RecordingSummary.h"
#include "wav/WavStats.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace zelvane;

namespace {

// Records in 512 MiB, rounded down by integer division, so the recording holds only whole records
// and is at most 512 MiB.
constexpr qint64 kRecords = (qint64(512) << 20) / kRecordSize;
// One byte a frame for 8-bit mono data, so 2^30 frames are 1 GiB of sample data.
constexpr qint64 kWavFrames = qint64(1) << 30;

// Writes the header and then 1024 copies of one 1 MiB block. It returns false if the file cannot
// be opened or on the first short write.
bool writeWav(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Four little-endian bytes, the byte order of the RIFF size fields.
    const auto le32 = [](quint32 v) {
        const char bytes[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        return QByteArray(bytes, 4);
    };
    // The RIFF size counts what follows its own field: 36 bytes for the format tag, the fmt chunk
    // with its 16 bytes and the data chunk header, plus the data. 36 + 2^30 still fits in 32 bits.
    const QByteArray header = "RIFF" + le32(quint32(36 + kWavFrames)) + "WAVEfmt " + le32(16)
                              + QByteArray::fromHex("01000100401f0000401f000001000800") + "data"
                              + le32(quint32(kWavFrames));
    if (file.write(header) != header.size())
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    // A square wave flipping every 40 bytes, with i % 7 added on top. Byte 0 is 28 and byte 40 is
    // 233 (128 + 100 + 5), so the values stay within 28 to 234.
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(128 + 100 * ((i / 40) % 2 ? 1 : -1) + i % 7);
    // 2^30 is an exact multiple of the 1 MiB block, so exactly kWavFrames data bytes are written.
    for (qint64 done = 0; done < kWavFrames; done += block.size()) {
        if (file.write(block) != block.size())
            return false;
    }
    return true;
}

// One pass over the file in 1 MiB reads, touching each block.
double sequentialRead(const QString &path)
{
    QFile file(path);
    // Unbuffered reads go straight into block, with no extra copy through a QFile buffer; -1 means
    // the file could not be opened.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return -1;
    QByteArray block(1 << 20, Qt::Uninitialized);
    // Storing a byte of each block in a volatile keeps the compiler from dropping the reads.
    volatile char sink = 0;
    qint64 n = 0;
    QElapsedTimer t;
    t.start();
    while ((n = file.read(block.data(), block.size())) > 0)
        sink = sink ^ block[n - 1];
    return double(t.nsecsElapsed()) / 1e6;
}

// Keeps the fastest of three wall times in ms. A failed run returns -1 at once, and main reports
// that as a failed reader.
double bestOfThree(const std::function<bool()> &run)
{
    double best = -1;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        if (!run())
            return -1;
        const double ms = double(t.nsecsElapsed()) / 1e6;
        best = best < 0 ? ms : std::min(best, ms);
    }
    return best;
}

double bestRead(const QString &path)
{
    double best = -1;
    for (int i = 0; i < 3; ++i) {
        const double ms = sequentialRead(path);
        best = best < 0 ? ms : std::min(best, ms);
    }
    return best;
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString recording = dir.filePath(QStringLiteral("lunga.txt"));
    const QString wav = dir.filePath(QStringLiteral("lunga.wav"));
    if (!bench::writeLongRecording(recording, kRecords) || !writeWav(wav)) {
        std::fprintf(stderr, "bench_readers: cannot write the files in %s\n", qPrintable(dir.path()));
        return 1;
    }

    // Opened once outside the timed runs, so the info --marks figure leaves out the open.
    RecordingFileReader reader;
    QString error;
    if (!reader.open(recording, &error)) {
        std::fprintf(stderr, "bench_readers: %s\n", qPrintable(error));
        return 1;
    }
    const double recordingRead = bestRead(recording);
    RecordingSummary summary;
    const double marks = bestOfThree([&] { return summarizeRecording(reader, recording, true, summary, &error); });

    QFile wavFile;
    WavInfo info;
    if (openWav(wav, wavFile, info, &error) != WavError::None) {
        std::fprintf(stderr, "bench_readers: %s\n", qPrintable(error));
        return 1;
    }
    const double wavRead = bestRead(wav);
    ChannelStats stats;
    const double wavstats = bestOfThree([&] { return measureChannel(wavFile, info, 0, info.frames, false, stats); });
    // The frame count checks that the whole data of the file was measured.
    if (marks < 0 || wavstats < 0 || stats.frames != kWavFrames) {
        std::fprintf(stderr, "bench_readers: a reader failed: %s\n", qPrintable(error));
        return 1;
    }

    std::printf("recording: %lld records (%lld MiB), %lld marked\n", static_cast<long long>(kRecords),
                static_cast<long long>(kRecords * kRecordSize >> 20), static_cast<long long>(summary.marked.size()));
    std::printf("  sequential read (baseline):   %8.1f ms\n", recordingRead);
    std::printf("  info --marks:                 %8.1f ms\n", marks);
    // A ratio of 1.00 means the reader costs no more than reading the bytes.
    std::printf("  info --marks / baseline:      %8.2f\n", marks / recordingRead);
    std::printf("wav: %lld frames 8-bit mono (%lld MiB)\n", static_cast<long long>(kWavFrames),
                static_cast<long long>(kWavFrames >> 20));
    std::printf("  sequential read (baseline):   %8.1f ms\n", wavRead);
    std::printf("  wavstats:                     %8.1f ms\n", wavstats);
    std::printf("  wavstats / baseline:          %8.2f\n", wavstats / wavRead);
    return 0;
}
