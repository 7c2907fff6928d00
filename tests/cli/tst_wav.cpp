/*
 * Tests the tool's convert, info, wavinfo, spectrum and readout commands on inputs built in
 * memory. cli turns each runTool result into an exit code, stdout lines and stderr. The
 * data-driven slots pair arguments with the exact stdout lines expected, and badInput expects
 * empty stdout with a single stderr line. convertKilledBetweenItsRenames runs convertToWavPair in
 * this process through runKilledAt, then checks through the tool that a half-finished pair is
 * reported and set right by the next read.
 */
#include "fakes/CliProcess.h"
#include "fakes/FailingFileIO.h"
#include "fakes/WavBytes.h"
#include "engine/export/Conversion.h"

#include <QDir>

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace zelvane::test;

namespace {

// Like CliRun, but with stdout already split into lines.
struct Run
{
    int code = -1;
    QStringList out; // lines
    QString err;
};

Run cli(const QStringList &args)
{
    const CliRun run = runTool(args);
    return {run.code, run.lines(), run.err};
}

// A 440 Hz tone of amplitude 8000 in 16-bit samples; in stereo the left sample is always 0, so
// only the right channel carries the tone. The mask keeps the low 16 bits of the two's complement
// for le16: -8000 becomes 0xE0C0.
QByteArray sine(int rate, int frames, bool stereo)
{
    QByteArray samples;
    for (int i = 0; i < frames; ++i) {
        const int s = int(std::lround(8000 * std::sin(2 * M_PI * 440.0 * i / rate)));
        samples += stereo ? le16(0) + le16(s & 0xFFFF) : le16(s & 0xFFFF);
    }
    return simpleWav(stereo ? 2 : 1, rate, 16, samples);
}

// A recording of a header (a blank comment, its date) and zero bytes, then
// `records` data records of letters.
QByteArray letterRecording(int records)
{
    // The header is 513 + 513 + 1026 = 2052 bytes, and so is each record: 512 + 1 + 512 + 1 + 513
    // + 513. Record r is filled with 'A' + r and 'a' + r, so each record's bytes can be told apart
    // in the output.
    QByteArray bytes = QByteArray(513, ' ') + QByteArray("11/12/2026 10:15:30:100:0:20").leftJustified(513, ' ')
                       + QByteArray(1026, '\0');
    for (int r = 0; r < records; ++r)
        bytes += QByteArray(512, char('A' + r)) + '-' + QByteArray(512, char('a' + r)) + '-'
                 + QByteArray(513, '\0') + QByteArray("011/12/2026-10:15:35").leftJustified(513, ' ');
    return bytes;
}

} // namespace

class TestWavCli : public QObject
{
    Q_OBJECT

private slots:
    void convert();
    void convertKilledBetweenItsRenames();
    void wavinfo_data();
    void wavinfo();
    void spectrum_data();
    void spectrum();
    void readout_data();
    void readout();
    void badInput_data();
    void badInput();
};

void TestWavCli::convert()
{
    QTemporaryDir dir;
    const QString recording = dir.filePath("prova.txt");
    QVERIFY(writeFile(recording, letterRecording(3)));
    const Run run = cli({"convert", recording});
    QCOMPARE(run.code, 0);
    QCOMPARE(run.out, (QStringList{"increspatura: " + dir.filePath("prova_Increspatura.wav"),
                                   "marea: " + dir.filePath("prova_Marea.wav")}));
    QFile inc(dir.filePath("prova_Increspatura.wav"));
    QVERIFY(inc.open(QIODevice::ReadOnly));
    const QByteArray wav = inc.readAll();
    // 44 header bytes plus 1536 data bytes: three records of 512 one-byte samples each.
    QCOMPARE(wav.size(), 1580);
    // Bytes 40 to 43 of the 44-byte header hold the data size.
    QCOMPARE(wav.mid(40, 4), le32(1536));
    // The second 512 data bytes are 'b', the second record's lowercase half: Increspatura takes
    // that half of each record, in record order.
    QCOMPARE(wav.mid(44 + 512, 512), QByteArray(512, 'b'));

    const Run info = cli({"wavinfo", dir.filePath("prova_Marea.wav")});
    QCOMPARE(info.code, 0);
    QVERIFY(info.out.contains("samples: 1536"));
    // 1536 samples in 0.192 s is 8000 samples a second.
    QVERIFY(info.out.contains("length_s: 0.192"));
}

// A conversion killed between its two renames leaves the new Increspatura
// beside the older Marea: info says so, and the next reader of the pair
// finishes the conversion's set.
void TestWavCli::convertKilledBetweenItsRenames()
{
    QTemporaryDir dir;
    const QString recording = dir.filePath("prova.txt");
    const QString incr = dir.filePath("prova_Increspatura.wav");
    const QString marea = dir.filePath("prova_Marea.wav");
    QVERIFY(writeFile(recording, letterRecording(3)));
    QCOMPARE(cli({"convert", recording}).code, 0);
    QVERIFY(cli({"info", recording}).out.contains("wav_pair: complete"));

    // One record now, so a new file holds 512 samples and an old one 1536: the sizes below tell
    // which file was replaced.
    QVERIFY(writeFile(recording, letterRecording(1)));
    QVERIFY(runKilledAt(QStringLiteral("rename"), 2, true, [&](zelvane::FileIO &io) {
        QString error;
        zelvane::convertToWavPair(incr, marea, recording, zelvane::conversionFormat(), &error, io);
    }));
    // Increspatura already has the new one-record data while Marea is still the three-record file.
    QCOMPARE(QFileInfo(incr).size(), 44 + 512);
    QCOMPARE(QFileInfo(marea).size(), 44 + 1536);
    QVERIFY(cli({"info", recording}).out.contains("wav_pair: mixed"));

    // Reading Marea gives the new 512 samples, and info then reports the pair complete: the read
    // finished the conversion's set.
    const Run repaired = cli({"wavinfo", marea});
    QCOMPARE(repaired.code, 0);
    QVERIFY2(repaired.out.contains("samples: 512"), qPrintable(repaired.out.join('\n')));
    QVERIFY(cli({"info", recording}).out.contains("wav_pair: complete"));
    // QDir::Hidden lists dot-files too, so any leftover hidden file would make this fail.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({"prova.txt", "prova_Increspatura.wav", "prova_Marea.wav"}));
}

void TestWavCli::wavinfo_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("header only") << simpleWav(1, 8000, 8, {})
                                 << QStringList{"frequency: 8000", "channels: 1", "bits: 8", "samples: 0",
                                                "length_s: 0", "data_offset: 45", "data_size: 0"};
    // 16384 one-byte mono frames at 8000 a second last 2.048 s.
    QTest::newRow("16384 frames") << simpleWav(1, 8000, 8, QByteArray(16384, char(128)))
                                  << QStringList{"frequency: 8000", "channels: 1", "bits: 8", "samples: 16384",
                                                 "length_s: 2.048", "data_offset: 45", "data_size: 16384"};
    // The fmt chunk is found after an unknown JUNK chunk; 8004 bytes of 16-bit stereo are 2001
    // four-byte frames, and 2001 / 44100 is printed as 0.045.
    QTest::newRow("fmt after JUNK, stereo 16")
        << riff(chunk("JUNK", "xyz") + chunk("fmt ", fmtPayload(2, 44100, 16)) + chunk("data", QByteArray(8004, 'q')))
        << QStringList{"frequency: 44100", "channels: 2", "bits: 16", "samples: 2001",
                       "length_s: 0.045", "data_offset: 57", "data_size: 8004"};
}

void TestWavCli::wavinfo()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("f.wav"), bytes));
    const Run run = cli({"wavinfo", dir.filePath("f.wav")});
    QCOMPARE(run.code, 0);
    QTEST(run.out, "lines");
}

void TestWavCli::spectrum_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("lines");
    // 440 Hz at 7040 per second: bin 64 of 1024 frames.
    QTest::newRow("2000 frames analyse 1024") << sine(7040, 2048, false) << QStringList{"--start", "0", "--frames", "2000"}
                                              << QStringList{"frames: 1024", "rate: 7040", "peak_bin: 64", "peak_hz: 440"};
    // From frame 100, the 40 frames asked for are analysed as 32, as 2000 gave 1024; 440 × 32 /
    // 7040 = 2, so the peak is bin 2 and still reads 440 Hz.
    QTest::newRow("40 frames analyse 32") << sine(7040, 2048, false) << QStringList{"--start", "100", "--frames", "40"}
                                          << QStringList{"frames: 32", "rate: 7040", "peak_bin: 2", "peak_hz: 440"};
    // A power of two is analysed whole: bin 256 of 4096, 2048 of 32768.
    QTest::newRow("right channel") << sine(7040, 4096, true)
                                   << QStringList{"--start", "0", "--frames", "4096", "--right"}
                                   << QStringList{"frames: 4096", "rate: 7040", "peak_bin: 256", "peak_hz: 440"};
    QTest::newRow("32768 frames analyse 32768") << sine(7040, 32768, false)
                                               << QStringList{"--start", "0", "--frames", "32768"}
                                               << QStringList{"frames: 32768", "rate: 7040", "peak_bin: 2048",
                                                              "peak_hz: 440"};
    // No bin stands out of silence or of a constant: no peak is named.
    for (const char level : {char(128), char(200)})
        QTest::newRow(level == char(128) ? "silence" : "constant")
            << simpleWav(1, 8000, 8, QByteArray(1024, level)) << QStringList{"--start", "0", "--frames", "1024"}
            << QStringList{"frames: 1024", "rate: 8000", "peak_bin: ", "peak_hz: "};
}

void TestWavCli::spectrum()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("s.wav"), bytes));
    // The options follow the file path.
    const Run run = cli(QStringList{"spectrum", dir.filePath("s.wav")} + args);
    QCOMPARE(run.code, 0);
    QTEST(run.out, "lines");
}

void TestWavCli::readout_data()
{
    QTest::addColumn<QString>("x");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("15900") << "15900" << QStringList{"frequency: 440", "note: (A)", "octave: 4"};
    // The rows fit 150 steps of x to a semitone with 15900 at 440 Hz: 16350 is three semitones up,
    // 440 × 2^(3/12) = 523.251.
    QTest::newRow("16350") << "16350" << QStringList{"frequency: 523.251", "note: (C)", "octave: 5"};
    // 75 steps is half a semitone above A, 452.893 Hz, named as A sharp or B flat.
    QTest::newRow("15975") << "15975" << QStringList{"frequency: 452.893", "note: (A #)   or   (B b)", "octave: 4"};
    // 0 is 15900 steps, 8.83 octaves, below 440 Hz: 0.965 Hz in octave -5.
    QTest::newRow("0") << "0" << QStringList{"frequency: 0.965", "note: (B)", "octave: -5"};
}

void TestWavCli::readout()
{
    QFETCH(QString, x);
    const Run run = cli({"readout", x});
    QCOMPARE(run.code, 0);
    QTEST(run.out, "lines");
}

void TestWavCli::badInput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("file"); // written as f.wav when not empty
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("reason");
    QTest::newRow("wavinfo on text") << QStringList{"wavinfo", "@f.wav"} << QByteArray("not a wave") << 1 << "Error!!";
    QTest::newRow("wavinfo 3 channels") << QStringList{"wavinfo", "@f.wav"} << simpleWav(3, 8000, 8, "abc") << 1
                                        << "Error!!";
    QTest::newRow("wavinfo missing") << QStringList{"wavinfo", "@none.wav"} << QByteArray() << 1 << "none.wav";
    QTest::newRow("wavinfo folder") << QStringList{"wavinfo", "@"} << QByteArray() << 1 << "non è un file normale";
    QTest::newRow("convert missing") << QStringList{"convert", "@none.txt"} << QByteArray() << 1 << "none.txt";
    QTest::newRow("convert folder") << QStringList{"convert", "@"} << QByteArray() << 1 << "non è un file normale";
    // "ab" is two one-byte mono frames. Usage errors (a missing --frames, --right on mono, a
    // non-number for readout) exit 2; an unreadable file or a start past the last frame exits 1.
    QTest::newRow("spectrum no frames") << QStringList{"spectrum", "@f.wav", "--start", "0"}
                                        << simpleWav(1, 8000, 8, "ab") << 2 << "--frames";
    QTest::newRow("spectrum past the end") << QStringList{"spectrum", "@f.wav", "--start", "5", "--frames", "32"}
                                           << simpleWav(1, 8000, 8, "ab") << 1 << "past the last frame";
    QTest::newRow("spectrum right of mono") << QStringList{"spectrum", "@f.wav", "--start", "0", "--frames", "32",
                                                           "--right"}
                                            << simpleWav(1, 8000, 8, "ab") << 2 << "stereo";
    QTest::newRow("readout not a number") << QStringList{"readout", "abc"} << QByteArray() << 2 << "readout";
}

void TestWavCli::badInput()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, file);
    QTemporaryDir dir;
    // Rows with an empty file column write nothing, so their '@' paths name a missing file or the
    // folder itself.
    if (!file.isEmpty())
        QVERIFY(writeFile(dir.filePath("f.wav"), file));
    // '@' arguments become paths in the temporary folder; "@" alone becomes the folder, which the
    // tool refuses as not a regular file.
    for (QString &a : args) {
        if (a.startsWith('@'))
            a = dir.filePath(a.mid(1));
    }
    const Run run = cli(args);
    QTEST(run.code, "code");
    QVERIFY(run.out.isEmpty());
    QFETCH(QString, reason);
    QVERIFY2(run.err.contains(reason), qPrintable(run.err));
    // Exactly one line on stderr, as in the other failure checks.
    QCOMPARE(run.err.count('\n'), 1);
}

// No GUI application object is made for these runs.
QTEST_GUILESS_MAIN(TestWavCli)
#include "tst_wav.moc"
