// Writes the seed corpus of every fuzz target with the program's own
// writers: a few small recordings, their WAV conversions in each format the
// analyser reads, colours files and cookie texts.
//
//   zelvane_fuzz_seeds OUTDIR   ->   OUTDIR/<kind>/<name>

#include "core/ColoursFile.h"
#include "engine/live/RecordWriter.h"
#include "core/RecordingFile.h"
#include "platform/Clock.h"
#include "engine/export/Conversion.h"
#include "core/WavFile.h"

#include <QDir>
#include <QFile>

#include <cstdio>

using namespace zelvane;

namespace {

// A clock whose time never moves, so every header and stamp in the seeds comes out the same on
// each run.
class FixedClock : public Clock
{
public:
    std::int64_t nowMs() const override { return 0; }
    QDateTime localNow() const override { return QDateTime(QDate(2026, 12, 11), QTime(10, 15, 30)); }
};

// Any failure ends the program with status 1 after a one-line message on stderr, so a partial
// corpus never exits as a success.
[[noreturn]] void die(const QString &what)
{
    std::fprintf(stderr, "zelvane_fuzz_seeds: %s\n", qPrintable(what));
    std::exit(1);
}

// Creates OUT/kind, parents included; an existing folder is accepted, and its path is returned for
// the files of that kind.
QString folder(const QString &out, const char *kind)
{
    const QString path = QDir(out).filePath(QLatin1String(kind));
    if (!QDir().mkpath(path))
        die(QStringLiteral("cannot create %1").arg(path));
    return path;
}

// Truncates and writes the whole array; a short write counts as a failure just like a failed open.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        die(QStringLiteral("cannot write %1").arg(path));
}

// Builds data record k. Marea steps by 7 per sample, shifted by 31 per record and wrapping at 256.
// Increspature alternates between 128-60 and 128+60 every 8 samples: k=0 gives 68 for samples 0 to
// 7 and 188 for 8 to 15, and odd k flips the phase. Both pass through storedReading, and the byte
// after the last sample is the '-' terminator.
RecordingRecord dataRecord(int k, bool marked, const QDateTime &completed)
{
    RecordingRecord record;
    char *marea = record.field(fieldMarea);
    char *increspature = record.field(fieldIncrespature);
    for (int i = 0; i < kSamplesPerRecord; ++i) {
        marea[i] = char(storedReading((i * 7 + k * 31) % 256));
        increspature[i] = char(storedReading(128 + ((i / 8 + k) % 2 ? 60 : -60)));
    }
    marea[kSamplesPerRecord] = '-';
    increspature[kSamplesPerRecord] = '-';
    record.setFieldText(fieldStamp, stampText(marked, completed));
    return record;
}

// A recording of `marks.size()` data records through the record writer.
void writeRecording(const QString &path, const QString &comment, const QList<bool> &marks)
{
    FixedClock clock;
    RecordWriter writer(clock);
    QString error;
    if (!writer.open(path, &error))
        die(error);
    const QDateTime created = clock.localNow();
    // The header goes in as record 1. Data record k is written as number k+2, stamped 5*(k+1)
    // seconds after the header's time, so two records get stamps 5 and 10 seconds later.
    if (!writer.writeRecord(1, makeHeaderRecord(comment, headerInfoText(created, 100.0, 3600.0, 20.0)), &error))
        die(error);
    for (int k = 0; k < marks.size(); ++k) {
        if (!writer.writeRecord(k + 2, dataRecord(k, marks[k], created.addSecs(5 * (k + 1))), &error))
            die(error);
    }
    writer.close();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        die(QStringLiteral("usage: zelvane_fuzz_seeds OUTDIR"));
    const QString out = QFile::decodeName(argv[1]);

    const QString recordings = folder(out, "recording");
    writeRecording(recordings + QStringLiteral("/header_only.txt"), QStringLiteral("Ficus € è"), {});
    writeRecording(recordings + QStringLiteral("/two_records.txt"), QStringLiteral("prova"), {false, true});
    writeRecording(recordings + QStringLiteral("/three_records.txt"), QString(), {true, false, true});

    // The WAV analyser reads 8 and 16 bits, mono and stereo: one conversion
    // of the same recording into each.
    const QString wavs = folder(out, "wav");
    const QString scratch = folder(out, "scratch");
    const QString source = scratch + QStringLiteral("/source.txt");
    // 24 records: more frames than the waveform has units, so it samples them.
    writeRecording(source, QStringLiteral("wav"), QList<bool>(24, false));
    const struct
    {
        int rate, channels, bits;
    } formats[] = {{8000, 1, 8}, {11025, 2, 8}, {22050, 1, 16}, {44100, 2, 16}};
    for (const auto &f : formats) {
        // The converter writes to the paths wavPathsFor derives from the source. Each format's
        // pair is therefore moved away under its own name before the next conversion reuses those
        // paths.
        const ConversionPaths paths = wavPathsFor(source);
        QString error;
        if (!convertToWavPair(paths.increspature, paths.marea, source, conversionFormat(f.rate, f.channels, f.bits), &error))
            die(error);
        const QString name = QStringLiteral("%1/%2hz_%3ch_%4bit").arg(wavs).arg(f.rate).arg(f.channels).arg(f.bits);
        // Old seeds are removed first, since QFile::rename does not replace an existing file.
        QFile::remove(name + QStringLiteral("_marea.wav"));
        QFile::remove(name + QStringLiteral("_increspatura.wav"));
        if (!QFile::rename(paths.marea, name + QStringLiteral("_marea.wav"))
            || !QFile::rename(paths.increspature, name + QStringLiteral("_increspatura.wav")))
            die(QStringLiteral("cannot move the WAV files of %1").arg(source));
    }
    // The companion pair a recording writes as it goes: the empty one.
    {
        // Opening and closing at once leaves a pair that holds no samples.
        WavPair pair;
        QString error;
        if (!pair.openPair(wavs + QStringLiteral("/pair_increspatura.wav"),
                              wavs + QStringLiteral("/pair_marea.wav"), &error)
            || !pair.close(&error))
            die(error);
    }
    // The scratch folder held only the conversion source, so it does not end up in the corpus.
    QDir(scratch).removeRecursively();

    // The viewer's inputs: where the mouse selects (two x positions, little
    // endian), then the file.
    const QString viewer = folder(out, "wavviewer");
    const QByteArray selections[] = {QByteArray::fromHex("00000000"), QByteArray::fromHex("e803b80b"),
                                     QByteArray::fromHex("d007e803")};
    // QDir lists the WAV files sorted by name, and the counter cycles the three selections over
    // them: the first and fourth files get selection 0. Each seed's name starts with the index of
    // its selection.
    int seed = 0;
    for (const QString &name : QDir(wavs).entryList(QDir::Files)) {
        QFile file(QDir(wavs).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            die(QStringLiteral("cannot read %1").arg(file.fileName()));
        const QByteArray wav = file.readAll();
        writeBytes(QStringLiteral("%1/%2_%3").arg(viewer).arg(seed % 3).arg(name), selections[seed % 3] + wav);
        ++seed;
    }

    const QString colours = folder(out, "colours");
    // The first set is value-initialised; the other two give the traces different numbers.
    const TraceColours all[] = {{}, {255, 65280}, {0, 16777215}};
    for (int i = 0; i < 3; ++i) {
        QString error;
        if (!writeColoursFile(QStringLiteral("%1/colours_%2.txt").arg(colours).arg(i), all[i], &error))
            die(error);
    }

    // The page sets the cookie; these are the shapes it takes.
    const QString cookies = folder(out, "cookie");
    // Each text is written as is, with no encoding step, and named by its place in the array.
    const char *texts[] = {"ver=5.6", "ver=5.7", "ver=5.6.1&ver=6.0", "nome=x&+ver=+6%2E1+",
                           "ver=5%2C10%ZZ", "ver=4.9&ver=5.10&ver=abc"};
    for (int i = 0; i < int(std::size(texts)); ++i)
        writeBytes(QStringLiteral("%1/cookie_%2.txt").arg(cookies).arg(i), QByteArray(texts[i]));
    return 0;
}
