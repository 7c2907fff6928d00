/*
 * Tests WAV parsing and the readers built on it. parseWav and openWav fill a WavInfo from a device
 * or a path; readWaveTrace, readFrameValues and measureChannel then read frames from the data
 * chunk it locates. Files are built with the WavBytes helpers or as literal bytes. Parse rows are
 * also run through describedSearch, a plain byte scan, to show both agree wherever that scan finds
 * the chunks. Other tests check error codes, the rounding of the length text, the sample-to-pixel
 * mapping, and that reads stop at the bytes the file really holds, whatever its header claims.
 */
#include "fakes/WavBytes.h"
#include "core/WaveTrace.h"
#include "core/WavReader.h"
#include "core/WavStats.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace zelvane;
using namespace zelvane::test;

namespace {

// The old loader's search, written out as described, to show that the chunk
// walk reads every file it reads with the same labels.
struct Described
{
    // Channels, rate, align and bits are read straight from the fmt payload.
    int channels, rate, align, bits;
    qint64 dataPosition; // 1-based
    quint32 dataSize;
};

// Returns nullopt when either scan gives up. It does not follow chunk sizes, so a fmt at an odd
// offset or "data" text inside another chunk misleads it, which is why some parse rows skip it.
std::optional<Described> describedSearch(const QByteArray &b)
{
    qint64 pos = 0;
    // Little-endian reads assembled from single bytes, with no bounds check; callers check pos
    // first.
    const auto u16 = [&](qint64 at) { return int(quint8(b[at])) | int(quint8(b[at + 1])) << 8; };
    const auto u32 = [&](qint64 at) { return quint32(u16(at)) | quint32(u16(at + 2)) << 16; };
    // Steps four bytes at a time from the start, for at most 100 steps, so "fmt " is only found at
    // offsets divisible by four; afterwards pos is just past the tag.
    for (int g = 0; g < 100 && pos + 4 <= b.size(); ++g) {
        const bool found = b.mid(pos, 4) == "fmt ";
        pos += 4;
        if (found)
            break;
    }
    if (pos + 24 > b.size())
        return std::nullopt;
    // From pos: chunk size, then format tag at +4, channels at +6, rate at +8, block align at +16,
    // bits at +18.
    Described d{u16(pos + 6), int(u32(pos + 8)), u16(pos + 16), u16(pos + 18), 0, 0};
    // Skips the size field and a 16-byte payload; an 18-byte fmt chunk leaves two bytes for the
    // "d" scan to pass over.
    pos += 20;
    for (;;) {
        int scanned = 0;
        // Looks byte by byte for a "d", giving up after 100 bytes without one.
        while (scanned < 100 && pos < b.size() && b[pos] != 'd')
            ++pos, ++scanned;
        if (pos >= b.size() || scanned >= 100)
            return std::nullopt;
        ++pos; // past the "d"
        if (pos + 3 > b.size())
            return std::nullopt;
        if (b.mid(pos, 3) == "ata") {
            pos += 3;
            break;
        }
        if (scanned > 90)
            return std::nullopt;
        pos += 3 - 3; // the three bytes read are stepped back over
    }
    // pos is now just past "data". The size comes next and the samples 4 bytes later, plus 1 for
    // the 1-based position: for a 44-byte header, 40 + 4 + 1 = 45.
    d.dataSize = u32(pos);
    d.dataPosition = pos + 4 + 1;
    return d;
}

QByteArray bytesOf(int n, char value)
{
    return QByteArray(n, value);
}

} // namespace

class TestWavReader : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void errors_data();
    void errors();
    void lengthRounding_data();
    void lengthRounding();
    void sampleY_data();
    void sampleY();
    void drawsFewFramesAtTheirPlaces();
    void longFileReadsOneFramePerUnit();
    void readsNothingPastTheEnd();
    void readsWideFramesInPieces();
};

void TestWavReader::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("bits");
    QTest::addColumn<qint64>("frames");
    QTest::addColumn<qint64>("dataPosition");
    QTest::addColumn<quint32>("dataSize");
    QTest::addColumn<QString>("length");
    QTest::addColumn<bool>("describedReadsIt");

    const QByteArray header44 = QByteArray::fromHex("52494646" "24000000" "57415645" "666d7420" "10000000" "0100" "0100"
                                                    "401f0000" "401f0000" "0100" "0800" "64617461" "00000000");
    // A header with no samples: the data starts at position 45 and holds 0 frames.
    QTest::newRow("header-only pair file") << header44 << 1 << 8000 << 8 << qint64(0) << qint64(45) << quint32(0)
                                           << "Length: 0 seconds" << true;
    QByteArray neverFixed = header44;
    // Zeroes the RIFF size at bytes 4..7. The 512 trailing bytes lie past a data size of 0, so the
    // reader must report 0 frames rather than count them.
    neverFixed.replace(4, 4, QByteArray(4, '\0'));
    QTest::newRow("sizes never fixed") << neverFixed + bytesOf(512, 'x') << 1 << 8000 << 8 << qint64(0) << qint64(45)
                                       << quint32(0) << "Length: 0 seconds" << true;
    // 16384 / 8000 = 2.048 s. In the next row 8001 / 8000 = 1.000125 s shows as 1, rounded to
    // milliseconds.
    QTest::newRow("16384 frames") << simpleWav(1, 8000, 8, bytesOf(16384, 'x')) << 1 << 8000 << 8 << qint64(16384)
                                  << qint64(45) << quint32(16384) << "Length: 2.048 seconds" << true;
    QTest::newRow("8001 frames") << simpleWav(1, 8000, 8, bytesOf(8001, 'x')) << 1 << 8000 << 8 << qint64(8001)
                                 << qint64(45) << quint32(8001) << "Length: 1 seconds" << true;
    // Positions add up from chunk sizes: 12 for the RIFF header, 24 for fmt, 12 for fact, 8 for
    // the data header, so samples start at byte 56, position 57.
    QTest::newRow("chunk between fmt and data")
        << riff(chunk("fmt ", fmtPayload(1, 8000, 8)) + chunk("fact", le32(10)) + chunk("data", bytesOf(10, 'x')))
        << 1 << 8000 << 8 << qint64(10) << qint64(57) << quint32(10) << "Length: 0.001 seconds" << true;
    // 400 bytes at 4 bytes a frame give 100 frames; 100 / 44100 is about 0.0023 s, shown as 0.002.
    QTest::newRow("stereo 16 bits") << simpleWav(2, 44100, 16, bytesOf(400, 'x')) << 2 << 44100 << 16 << qint64(100)
                                    << qint64(45) << quint32(400) << "Length: 0.002 seconds" << true;
    // The two extra fmt bytes move data to offset 46, position 47; 20 bytes of 16-bit mono are 10
    // frames.
    QTest::newRow("format chunk of 18 bytes")
        << riff(chunk("fmt ", fmtPayload(1, 11025, 16) + le16(0)) + chunk("data", bytesOf(20, 'x'))) << 1 << 11025
        << 16 << qint64(10) << qint64(47) << quint32(20) << "Length: 0.001 seconds" << true;
    // The old search missed these.
    QTest::newRow("fmt after an odd JUNK chunk")
        << riff(chunk("JUNK", "abcde") + chunk("fmt ", fmtPayload(1, 8000, 8)) + chunk("data", bytesOf(8, 'x'))) << 1
        << 8000 << 8 << qint64(8) << qint64(59) << quint32(8) << "Length: 0.001 seconds" << false;
    // The 5-byte JUNK chunk above takes 14 bytes with its pad byte, so its data starts at 12 + 14
    // + 24 + 8 = 58, position 59. Here the 22-byte LIST payload contains the text "data" but is
    // stepped over whole: 12 + 24 + 30 + 8 = 74, position 75. A byte scan would stop at the inner
    // text instead.
    QTest::newRow("LIST chunk holding data")
        << riff(chunk("fmt ", fmtPayload(1, 8000, 8)) + chunk("LIST", "INFOICMT" + le32(10) + "dataxxxxxx")
                + chunk("data", bytesOf(4, 'x')))
        << 1 << 8000 << 8 << qint64(4) << qint64(75) << quint32(4) << "Length: 0.001 seconds" << false;
    // Sizes that promise more than the file holds.
    QTest::newRow("data size past the end") << riff(chunk("fmt ", fmtPayload(1, 8000, 8)))
                                                       + QByteArray("data") + le32(1000) + bytesOf(100, 'x')
                                            << 1 << 8000 << 8 << qint64(100) << qint64(45) << quint32(1000)
                                            << "Length: 0.013 seconds" << false;
    // A 4 GiB promise in a file of 1 KB.
    QTest::newRow("4 GiB data size in 1 KB") << riff(chunk("fmt ", fmtPayload(1, 8000, 8))) + QByteArray("data")
                                                    + le32(0xFFFFFFFFu) + bytesOf(980, 'x')
                                             << 1 << 8000 << 8 << qint64(980) << qint64(45) << quint32(0xFFFFFFFFu)
                                             << "Length: 0.123 seconds" << false;
    // The two rows above keep dataSize as read but count frames from the bytes present: 100 / 8000
    // = 0.0125 shows as 0.013, and 980 / 8000 = 0.1225 as 0.123. Here 10 bytes at 4 a frame give 2
    // whole frames, and the odd 2 bytes are dropped.
    QTest::newRow("size not whole frames") << simpleWav(2, 8000, 16, bytesOf(10, 'x')) << 2 << 8000 << 16 << qint64(2)
                                           << qint64(45) << quint32(10) << "Length: 0 seconds" << false;
}

void TestWavReader::parse()
{
    QFETCH(QByteArray, bytes);
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    WavInfo info;
    QCOMPARE(parseWav(buffer, info), WavError::None);
    QTEST(info.channels, "channels");
    QTEST(info.sampleRate, "rate");
    QTEST(info.bitsPerSample, "bits");
    QTEST(info.frames, "frames");
    // dataOffset is 0-based; adding 1 compares it with the 1-based positions in the rows.
    QTEST(info.dataOffset + 1, "dataPosition");
    QTEST(info.dataSize, "dataSize");
    // QLocale::c() fixes the decimal point, so the text does not depend on the machine's locale.
    QTEST(lengthText(info.seconds(), QLocale::c()), "length");

    QFETCH(bool, describedReadsIt);
    // Only rows the byte scan reads correctly are compared field by field, block align included.
    if (describedReadsIt) {
        const auto d = describedSearch(bytes);
        QVERIFY(d);
        QCOMPARE(d->channels, info.channels);
        QCOMPARE(d->rate, info.sampleRate);
        QCOMPARE(d->align, info.blockAlign);
        QCOMPARE(d->bits, info.bitsPerSample);
        QCOMPARE(d->dataPosition, info.dataOffset + 1);
        QCOMPARE(d->dataSize, info.dataSize);
    }
}

void TestWavReader::errors_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<WavError>("error");
    QTest::newRow("text") << QByteArray("just some text, no wave here at all\r\n") << WavError::NotWav;
    QTest::newRow("empty") << QByteArray() << WavError::NotWav;
    // Cut at 30 bytes, inside the fmt chunk.
    QTest::newRow("cut in the header") << simpleWav(1, 8000, 8, "xx").left(30) << WavError::NotWav;
    // A data chunk alone is NotWav, while fmt with no data below is NoData.
    QTest::newRow("no fmt") << riff(chunk("data", "xx")) << WavError::NotWav;
    QTest::newRow("3 channels") << simpleWav(3, 8000, 8, "xxx") << WavError::Channels;
    QTest::newRow("24 bits") << simpleWav(1, 8000, 24, "xxx") << WavError::Bits;
    QTest::newRow("rate 0") << simpleWav(1, 0, 8, "xx") << WavError::Format;
    // fmtPayload's fourth argument sets block align: 2 bytes cannot hold two 16-bit samples.
    QTest::newRow("frame smaller than its samples")
        << riff(chunk("fmt ", fmtPayload(2, 8000, 16, 2)) + chunk("data", "xxxx")) << WavError::Format;
    QTest::newRow("no data") << riff(chunk("fmt ", fmtPayload(1, 8000, 8))) << WavError::NoData;
    // Millions of empty chunks would keep the walk busy for minutes; it gives up.
    QByteArray junk;
    // 5000 empty chunks are 40000 bytes of 8-byte headers in front of fmt; the walk stops before
    // reaching it and reports NotWav.
    for (int i = 0; i < 5000; ++i)
        junk += chunk("JUNK", QByteArray());
    QTest::newRow("5000 empty chunks first") << riff(junk + chunk("fmt ", fmtPayload(1, 8000, 8)) + chunk("data", "xx"))
                                             << WavError::NotWav;
    // The fmt size runs far past the end of the file. The expected NoData, rather than NotWav,
    // shows the format is still taken while no data chunk is found.
    QTest::newRow("fmt size past the end") << riff(QByteArray("fmt ") + le32(0xFFFFFFF0u) + fmtPayload(1, 8000, 8))
                                           << WavError::NoData;
}

void TestWavReader::errors()
{
    QFETCH(QByteArray, bytes);
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    WavInfo info;
    // QTEST compares the result with the row's error column.
    QTEST(parseWav(buffer, info), "error");
}

void TestWavReader::lengthRounding_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("2.048") << 16384 / 8000.0 << "Length: 2.048 seconds";
    QTest::newRow("1.000125") << 8001 / 8000.0 << "Length: 1 seconds";
    // The expression comes to 1.0005 up to floating-point error, halfway between two milliseconds;
    // the row expects it rounded up to 1.001, while 1.00049 rounds down to 1.
    QTest::newRow("half up") << 0.0125 / 10 * 1 + 1.0005 - 0.00125 << "Length: 1.001 seconds";
    QTest::newRow("just under half") << 1.00049 << "Length: 1 seconds";
}

void TestWavReader::lengthRounding()
{
    QFETCH(double, seconds);
    QTEST(lengthText(seconds, QLocale::c()), "text");
}

void TestWavReader::sampleY_data()
{
    QTest::addColumn<int>("sample");
    QTest::addColumn<int>("bits");
    QTest::addColumn<bool>("stereo");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("y");
    // The centre line is half the height: 2415 / 2 = 1207 in mono, 1185 / 2 = 592 in stereo.
    // Larger samples give smaller y: one 8-bit step moves 15 pixels in mono and 7 in stereo. A
    // 16-bit 1700 moves 100 up in mono, and -3500 moves 100 down in stereo.
    QTest::newRow("8 mono centre") << 128 << 8 << false << 2415 << 1207;
    QTest::newRow("8 mono one step") << 129 << 8 << false << 2415 << 1207 - 15;
    QTest::newRow("8 stereo centre") << 128 << 8 << true << 1185 << 592;
    QTest::newRow("8 stereo one step") << 127 << 8 << true << 1185 << 592 + 7;
    QTest::newRow("16 mono") << 1700 << 16 << false << 2415 << 1207 - 100;
    QTest::newRow("16 stereo") << -3500 << 16 << true << 1185 << 592 + 100;
}

void TestWavReader::sampleY()
{
    QFETCH(int, sample);
    QFETCH(int, bits);
    QFETCH(bool, stereo);
    QFETCH(int, height);
    // Qualified with zelvane:: because this slot has the same name.
    QTEST(zelvane::sampleY(sample, bits, stereo, height), "y");
}

void TestWavReader::drawsFewFramesAtTheirPlaces()
{
    // Three frames: points at x = 0, W/3 and 2W/3 joined by lines.
    QByteArray bytes = simpleWav(1, 8000, 8, QByteArray::fromHex("80 90 80"));
    QTemporaryDir dir;
    const QString path = dir.filePath("three.wav");
    QVERIFY(writeFile(path, bytes));
    QFile file;
    WavInfo info;
    QCOMPARE(openWav(path, file, info), WavError::None);
    WaveTrace trace;
    QVERIFY(readWaveTrace(file, info, 0, 3, trace));
    QCOMPARE(trace.framesRead, qint64(3));
    // For an 8-bit mono sample s the rows expect y = mid + 1920 - 15 s, that is mid - 15 (s -
    // 128), so 128 lies on the centre line and 144 lies 240 pixels above it.
    const int mid = kWaveHeightMono / 2;
    const auto &cols = trace.columns[0];
    QCOMPARE(cols[0].yMax, mid);
    // The peak 0x90 = 144 sits at x = 3325, pixel column 221.
    const int peakY = mid + 1920 - 15 * 144;
    // Columns are indexed by x / 15, so x = 3325 falls in column 221.
    QCOMPARE(cols[3325 / 15].yMin, peakY);
    // Column 100 lies on the rising line from the first point to the peak, strictly between the
    // two.
    QVERIFY(cols[100].yMin > peakY && cols[100].yMax < mid);
    QVERIFY(cols[kWaveWidth * 2 / 3 / 15 + 1].yMax < cols[0].yMin); // nothing drawn past the last frame
}

void TestWavReader::longFileReadsOneFramePerUnit()
{
    // 2W frames: unit x reads frame 2x. Frame 14 (x = 7, column 0) is a
    // spike that must show; frame 15 is never read and must not.
    QByteArray samples(2 * kWaveWidth, char(128));
    // Frame 14's 200 is read; frame 15's 0 would show as a deep trough in column 1 if it were
    // read.
    samples[14] = char(200);
    samples[15] = char(0);
    QTemporaryDir dir;
    const QString path = dir.filePath("long.wav");
    QVERIFY(writeFile(path, simpleWav(1, 8000, 8, samples)));
    QFile file;
    WavInfo info;
    QCOMPARE(openWav(path, file, info), WavError::None);
    WaveTrace trace;
    // Asked for all 2W frames, the trace reads only kWaveWidth of them, one per unit.
    QVERIFY(readWaveTrace(file, info, 0, info.frames, trace));
    QCOMPARE(trace.framesRead, qint64(kWaveWidth));
    const int mid = kWaveHeightMono / 2;
    // mid + 1920 - 3000 = mid - 1080: the spike reaches 1080 pixels above the centre in column 0.
    QCOMPARE(trace.columns[0][0].yMin, mid + 1920 - 15 * 200);
    QCOMPARE(trace.columns[0][0].yMax, mid);
    // Column 1 stays flat on the centre line, so frame 15 was skipped.
    QCOMPARE(trace.columns[0][1].yMin, mid);
    QCOMPARE(trace.columns[0][1].yMax, mid);
}

void TestWavReader::readsNothingPastTheEnd()
{
    // A stereo 16-bit file whose header promises far more than it holds.
    QByteArray samples;
    for (int i = 0; i < 5; ++i)
        samples += le16(1700) + le16(-3500 & 0xFFFF);
    const QByteArray bytes = riff(chunk("fmt ", fmtPayload(2, 8000, 16))) + QByteArray("data") + le32(4000000) + samples;
    QTemporaryDir dir;
    const QString path = dir.filePath("short.wav");
    QVERIFY(writeFile(path, bytes));
    QFile file;
    WavInfo info;
    QCOMPARE(openWav(path, file, info), WavError::None);
    QCOMPARE(info.frames, qint64(5));
    WaveTrace trace;
    // Asking for a million frames must read only the five present.
    QVERIFY(readWaveTrace(file, info, 0, 1000000, trace));
    QCOMPARE(trace.framesRead, qint64(5));
    QVERIFY(trace.stereo);
    // Right channel, first column: -3500 lies 100 pixels below the stereo centre, as in the
    // sampleY rows.
    QCOMPARE(trace.columns[1][0].yMin, kWaveHeightStereo / 2 + 100);
    std::vector<double> values;
    QVERIFY(readFrameValues(file, info, 3, 4, true, values));
    // With true, the right channel's values come back from frame 3: frames 3 and 4 exist, and the
    // two past the end come back as 0.
    QCOMPARE(values, (std::vector<double>{-3500, -3500, 0, 0}));
}

void TestWavReader::readsWideFramesInPieces()
{
    // 40 frames of 40000 bytes each (the header may claim up to 64 KiB a
    // frame); the first byte of frame i is i + 1, the rest filler.
    QByteArray samples;
    // 40 × 40000 = 1,600,000 bytes of samples.
    for (int i = 0; i < 40; ++i)
        samples += char(i + 1) + bytesOf(39999, 'x');
    // fmtPayload's fourth argument sets each frame to 40000 bytes; for 8-bit mono only the first
    // byte of each frame is the sample.
    QByteArray bytes = riff(chunk("fmt ", fmtPayload(1, 8000, 8, 40000)) + chunk("data", samples));
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    WavInfo info;
    QCOMPARE(parseWav(buffer, info), WavError::None);
    QCOMPARE(info.frames, qint64(40));
    std::vector<double> values;
    // 64 values from frame 2: frames 2..39 give first bytes 3..40 less 128, and the remaining 26
    // values are 0.
    QVERIFY(readFrameValues(buffer, info, 2, 64, false, values));
    QCOMPARE(values.size(), size_t(64));
    for (int i = 0; i < 64; ++i)
        QCOMPARE(values[size_t(i)], i < 38 ? double(i + 3 - 128) : 0.0);
    // A negative first frame is refused.
    QVERIFY(!readFrameValues(buffer, info, -1, 4, false, values));

    // The waveform reads them a block at a time too.
    QTemporaryDir dir;
    const QString path = dir.filePath("wide.wav");
    QVERIFY(writeFile(path, bytes));
    QFile file;
    QCOMPARE(openWav(path, file, info), WavError::None);
    WaveTrace trace;
    QVERIFY(readWaveTrace(file, info, 0, 40, trace));
    QCOMPARE(trace.framesRead, qint64(40));
    // Frame 0 holds 1, so it lies at mid + 1920 - 15 × 1 = mid + 1905.
    QCOMPARE(trace.columns[0][0].yMax, kWaveHeightMono / 2 + 1920 - 15); // frame 0 holds 1

    // And the measurements: samples 1..40, less 128.
    ChannelStats stats;
    // 100 frames are asked for and 40 counted. The minimum -127 is 1 - 128 and the maximum -88 is
    // 40 - 128; the mean -107.5 is their midpoint, since the values are evenly spaced.
    QVERIFY(measureChannel(file, info, 0, 100, false, stats));
    QCOMPARE(stats.frames, qint64(40));
    QCOMPARE(stats.min, -127.0);
    QCOMPARE(stats.max, -88.0);
    QCOMPARE(stats.mean, -107.5);
}

QTEST_GUILESS_MAIN(TestWavReader)
#include "tst_wavreader.moc"
