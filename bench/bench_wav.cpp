// WAV conversion and analyzer figures, each against a baseline measured in
// the same run:
//  - converting a 33 750-record recording (69 MB) against copying the same
//    file with one sequential read and write (target: within 3 times);
//  - opening and drawing a 1 GB 16-bit stereo WAV (target: within 0.2 s),
//    against a 1 MB one, with the memory each adds (must not grow with size);
//  - one analysis of 32 768 frames with the plot drawn (target: within
//    50 ms), against drawing the empty scale alone.
// The big files are made in the temporary folder (the WAV sparse) and
// deleted at the end.

#include "engine/export/Conversion.h"
#include "core/Spectrum.h"
#include "render/SpectrumPlot.h"
#include "core/WavReader.h"
#include "render/WaveDrawing.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace zelvane;

namespace {

[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "bench_wav: %s\n", qPrintable(what));
    std::exit(1);
}

template<typename Work>
double ms(Work work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

// Best of a few runs: the figure the code can reach, not the machine's noise.
template<typename Work>
double bestMs(int runs, Work work)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, ms(work));
    return best;
}

long rssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

void writeRecording(const QString &path, int dataRecords)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(f.errorString());
    QByteArray record(kRecordSize, ' ');
    f.write(record);
    for (int i = 0; i < 512; ++i) {
        record[i] = char(40 + i % 150);
        record[513 + i] = char(60 + i % 170);
    }
    for (int r = 0; r < dataRecords; ++r) {
        if (f.write(record) != record.size())
            fail(f.errorString());
    }
}

void copyFile(const QString &from, const QString &to)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(QStringLiteral("copy: cannot open"));
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n <= 0)
            break;
        if (out.write(buffer.constData(), n) != n)
            fail(out.errorString());
    }
}

// A 16-bit stereo WAV of `bytes` bytes whose samples are a hole in the file.
void writeSparseWav(const QString &path, qint64 bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(f.errorString());
    QByteArray header = wavHeader(WavFormat{2, 44100, 176400, 16}, quint32(bytes - 8), quint32(bytes - 44));
    f.write(header);
    if (!f.resize(bytes))
        fail(f.errorString());
}

struct DrawFigure
{
    double ms = 0;
    long rssGrowthKb = 0;
};

DrawFigure openAndDraw(const QString &path)
{
    DrawFigure figure;
    const long before = rssKb();
    figure.ms = bestMs(3, [&] {
        QFile file;
        WavInfo info;
        if (openWav(path, file, info) != WavError::None)
            fail(QStringLiteral("%1 does not open").arg(path));
        WaveTrace trace;
        if (!readWaveTrace(file, info, 0, info.frames, trace))
            fail(QStringLiteral("%1 does not draw").arg(path));
        for (WavePicture p : {WavePicture::Plain, WavePicture::Highlight, WavePicture::RightPlain,
                              WavePicture::RightHighlight})
            drawWavePicture(trace, p);
    });
    figure.rssGrowthKb = rssKb() - before;
    return figure;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        fail(QStringLiteral("no temporary folder"));

    // Conversion against a copy.
    const QString recording = dir.filePath(QStringLiteral("lunga.txt"));
    writeRecording(recording, 33749); // 33 750 records with the header
    const double copy = bestMs(3, [&] { copyFile(recording, dir.filePath(QStringLiteral("copia.txt"))); });
    const ConversionPaths paths = wavPathsFor(recording);
    const double convert = bestMs(3, [&] {
        QString error;
        if (!convertToWavPair(paths.increspature, paths.marea, recording, conversionFormat(), &error))
            fail(error);
    });
    std::printf("conversion of 33750 records (%.0f MB): %.1f ms; copy: %.1f ms; ratio %.2f (target <= 3)\n",
                QFileInfo(recording).size() / 1e6, convert, copy, convert / copy);
    for (const QString &f : {recording, dir.filePath(QStringLiteral("copia.txt")), paths.increspature, paths.marea})
        QFile::remove(f);

    // Opening and drawing: 1 GB against 1 MB.
    const QString small = dir.filePath(QStringLiteral("small.wav"));
    const QString big = dir.filePath(QStringLiteral("big.wav"));
    writeSparseWav(small, 1LL << 20);
    writeSparseWav(big, 1LL << 30);
    openAndDraw(small); // the fonts and caches once, outside the figures
    const DrawFigure smallFigure = openAndDraw(small);
    const DrawFigure bigFigure = openAndDraw(big);
    std::printf("open and draw 1 GB 16-bit stereo: %.1f ms (target <= 200), memory +%ld kB; "
                "1 MB: %.1f ms, memory +%ld kB\n",
                bigFigure.ms, bigFigure.rssGrowthKb, smallFigure.ms, smallFigure.rssGrowthKb);
    QFile::remove(small);
    QFile::remove(big);

    // One analysis of 32 768 frames with its plot.
    const QString sine = dir.filePath(QStringLiteral("sine.wav"));
    {
        QFile f(sine);
        if (!f.open(QIODevice::WriteOnly))
            fail(f.errorString());
        f.write(wavHeader(WavFormat{1, 44100, 88200, 16}, 36 + 65536, 65536));
        for (int i = 0; i < 32768; ++i) {
            char s[2];
            qToLittleEndian(qint16(std::lround(8000 * std::sin(2 * M_PI * 440.0 * i / 44100))), s);
            f.write(s, 2);
        }
    }
    const double axisOnly = bestMs(5, [] { drawSpectrumPlot(nullptr); });
    const double analysis = bestMs(5, [&] {
        QFile file;
        WavInfo info;
        std::vector<double> values;
        if (openWav(sine, file, info) != WavError::None || !readFrameValues(file, info, 0, 32768, false, values))
            fail(QStringLiteral("sine.wav does not read"));
        const Spectrum s = analyse(values, info.sampleRate, QStringLiteral("0.743"));
        drawSpectrumPlot(&s);
    });
    std::printf("analysis of 32768 frames with the plot: %.1f ms (target <= 50); the empty scale alone: %.1f ms\n",
                analysis, axisOnly);
    return 0;
}
