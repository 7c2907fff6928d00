/*
 * Implements the command-line WAV tools: converting a recording into its WAV pair, and printing
 * header facts, the spectrum peak, a note readout or channel statistics as 'key: value' lines. The
 * argument checks share oneFile and parseFrameArgs. Each command that reads a WAV goes through
 * openWavFile, which repairs an interrupted pair before opening. Usage mistakes return kExitUsage
 * and file or read problems return kExitFailure.
 */
#include "cli/Commands.h"
#include "cli/Console.h"

#include "core/Numbers.h"
#include "engine/export/Conversion.h"
#include "core/Spectrum.h"
#include "core/WavReader.h"
#include "core/WavStats.h"
#include "core/RecordingFile.h"

#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace zelvane::cli {

namespace {

// Scripts read these: the C locale's digits and point, whatever the user's.
QString plain(double value)
{
    // 'g' with FloatingPointShortest gives the fewest digits that read back to the same double,
    // e.g. 0.5 rather than 0.500000.
    return QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest);
}

bool oneFile(const QString &command, const QStringList &args, QString &file)
{
    // A lone argument starting with '--' is taken for an option, not a file, and is refused.
    if (args.size() != 1 || args.first().startsWith(QLatin1String("--"))) {
        printError(QStringLiteral("%1 takes exactly one FILE").arg(command));
        return false;
    }
    file = args.first();
    return true;
}

bool wholeNumber(const QString &text, qint64 &out)
{
    bool ok = false;
    out = text.toLongLong(&ok);
    // Negative numbers are refused, so -1 stays free to mean not given.
    return ok && out >= 0;
}

// FILE.wav [--start FRAME] [--frames N] [--right], as spectrum and wavstats
// take them; false after saying why.
struct FrameArgs
{
    QString path;
    // -1 means not given; each command sets its own default before parsing.
    qint64 start = -1;
    qint64 frames = -1;
    bool right = false;
};

bool parseFrameArgs(const QString &command, const QStringList &args, FrameArgs &f)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // An option takes a value only when one follows; '--start' as the last argument falls to
        // the unexpected-argument branch below.
        if ((a == QLatin1String("--start") || a == QLatin1String("--frames")) && i + 1 < args.size()) {
            qint64 &target = a == QLatin1String("--start") ? f.start : f.frames;
            if (!wholeNumber(args[++i], target)) {
                printError(QStringLiteral("%1: %2 takes a whole number, not '%3'").arg(command, a, args[i]));
                return false;
            }
        } else if (a == QLatin1String("--right")) {
            f.right = true;
        } else if (a.startsWith(QLatin1String("--")) || !f.path.isEmpty()) {
            printError(QStringLiteral("%1: unexpected argument '%2'").arg(command, a));
            return false;
        } else {
            f.path = a;
        }
    }
    return true;
}

// Opens a WAV file for reading its frames; false after saying why.
bool openWavFile(const QString &path, QFile &file, WavInfo &info)
{
    // A pair that a killed conversion left half replaced is put right first.
    repairInterruptedSets(FileIO::system(), path);
    QString reason;
    const WavError error = openWav(path, file, info, &reason);
    if (error == WavError::None)
        return true;
    // What the viewer says, then why; a file that cannot be read is just that.
    printError(error == WavError::Unreadable ? reason : QStringLiteral("Error!! (%1)").arg(reason));
    return false;
}

} // namespace

int runConvert(const QStringList &args)
{
    QString recording;
    if (!oneFile(QStringLiteral("convert"), args, recording))
        return kExitUsage;
    if (!QFileInfo::exists(recording)) {
        printError(QStringLiteral("%1: no such file").arg(recording));
        return kExitFailure;
    }
    const ConversionPaths paths = wavPathsFor(recording);
    QString error;
    // Both WAV paths come from wavPathsFor and are printed only after the conversion succeeds.
    if (!convertToWavPair(paths.increspature, paths.marea, recording, conversionFormat(), &error)) {
        printError(error);
        return kExitFailure;
    }
    printLine(QStringLiteral("increspatura: ") + paths.increspature);
    printLine(QStringLiteral("marea: ") + paths.marea);
    return 0;
}

int runWavInfo(const QStringList &args)
{
    QString path;
    if (!oneFile(QStringLiteral("wavinfo"), args, path))
        return kExitUsage;
    QFile file;
    WavInfo info;
    if (!openWavFile(path, file, info))
        return kExitFailure;
    printLine(QStringLiteral("frequency: %1").arg(info.sampleRate));
    printLine(QStringLiteral("channels: %1").arg(info.channels));
    printLine(QStringLiteral("bits: %1").arg(info.bitsPerSample));
    printLine(QStringLiteral("samples: %1").arg(info.frames));
    // To the millisecond, as the analyzer shows it.
    printLine(QStringLiteral("length_s: ") + plain(double(roundHalfEven(info.seconds() * 1000.0)) / 1000.0));
    printLine(QStringLiteral("data_offset: %1").arg(info.dataOffset + 1));
    printLine(QStringLiteral("data_size: %1").arg(info.dataSize));
    return 0;
}

int runSpectrum(const QStringList &args)
{
    FrameArgs f;
    f.start = -1;
    if (!parseFrameArgs(QStringLiteral("spectrum"), args, f))
        return kExitUsage;
    const auto &[path, start, frames, right] = f;
    // spectrum has no default start: -1 means --start was missing, and --frames must be at least
    // 1.
    if (path.isEmpty() || start < 0 || frames < 1) {
        printError(QStringLiteral("spectrum needs FILE.wav --start FRAME --frames N (N at least 1)"));
        return kExitUsage;
    }
    QFile file;
    WavInfo info;
    if (!openWavFile(path, file, info))
        return kExitFailure;
    // The start check needs the file's frame count, so it comes after opening.
    if (start >= info.frames) {
        printError(QStringLiteral("%1: --start %2 is past the last frame (%3 frames)").arg(path).arg(start).arg(info.frames));
        return kExitFailure;
    }
    if (right && !info.stereo()) {
        printError(QStringLiteral("%1: --right needs a stereo file").arg(path));
        return kExitUsage;
    }
    // The frames analysed are n from analysisLengthAtMost, not N as given; n is what is printed
    // and what divides the peak frequency.
    const int n = analysisLengthAtMost(frames);
    std::vector<double> samples;
    if (!readFrameValues(file, info, start, n, right, samples)) {
        printError(QStringLiteral("%1: cannot read the frames").arg(path));
        return kExitFailure;
    }
    const std::optional<int> peak = peakBin(samples);
    printLine(QStringLiteral("frames: %1").arg(n));
    printLine(QStringLiteral("rate: %1").arg(info.sampleRate));
    // Silence or a constant has no peak: both values stay empty.
    printLine(QStringLiteral("peak_bin: ") + (peak ? QString::number(*peak) : QString()));
    // The bin frequency is bin times rate over n: bin 10 at 44100 Hz with n 4096 gives 441000 /
    // 4096 = 107.666015625.
    printLine(QStringLiteral("peak_hz: ") + (peak ? plain(double(*peak) * info.sampleRate / n) : QString()));
    return 0;
}

int runReadout(const QStringList &args)
{
    bool ok = false;
    // ok stays false unless there is exactly one argument, so both a wrong count and a bad number
    // give the same usage message; infinities and NaN are refused as well.
    const double x = args.size() == 1 ? args.first().toDouble(&ok) : 0.0;
    if (!ok || !std::isfinite(x)) {
        printError(QStringLiteral("readout takes one number X, the position on the spectrum plot"));
        return kExitUsage;
    }
    const NoteReadout r = noteReadout(x, QLocale::c());
    printLine(QStringLiteral("frequency: ") + r.frequency);
    printLine(QStringLiteral("note: ") + r.note);
    printLine(QStringLiteral("octave: %1").arg(r.octave));
    return 0;
}

int runWavStats(const QStringList &args)
{
    FrameArgs f;
    // wavstats defaults start to 0, so only the file is required.
    f.start = 0;
    if (!parseFrameArgs(QStringLiteral("wavstats"), args, f))
        return kExitUsage;
    const auto &[path, start, frames, right] = f;
    // frames 0 is refused, while -1 (not given) measures from start to the end of the file.
    if (path.isEmpty() || frames == 0) {
        printError(QStringLiteral("wavstats needs FILE.wav [--start FRAME --frames N] (N at least 1)"));
        return kExitUsage;
    }
    QFile file;
    WavInfo info;
    if (!openWavFile(path, file, info))
        return kExitFailure;
    if (right && !info.stereo()) {
        printError(QStringLiteral("%1: --right needs a stereo file").arg(path));
        return kExitUsage;
    }
    if (start >= info.frames) {
        printError(QStringLiteral("%1: --start %2 is past the last frame (%3 frames)").arg(path).arg(start).arg(info.frames));
        return kExitFailure;
    }
    ChannelStats stats;
    // Without --frames, the count passed is info.frames, the whole file's count, even when start
    // is past 0.
    if (!measureChannel(file, info, start, frames < 0 ? info.frames : frames, right, stats)) {
        printError(QStringLiteral("%1: cannot read the frames").arg(path));
        return kExitFailure;
    }
    printLine(QStringLiteral("frames: %1").arg(stats.frames));
    printLine(QStringLiteral("duration_s: ") + fileNumber(stats.durationS));
    printLine(QStringLiteral("min: ") + fileNumber(stats.min));
    printLine(QStringLiteral("max: ") + fileNumber(stats.max));
    printLine(QStringLiteral("peak_to_peak: ") + fileNumber(stats.peakToPeak));
    printLine(QStringLiteral("mean: ") + fileNumber(stats.mean));
    printLine(QStringLiteral("rms: ") + fileNumber(stats.rms));
    return 0;
}

} // namespace zelvane::cli
