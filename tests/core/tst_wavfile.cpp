/*
 * Tests the WAV header builder and WavPair, which writes two 8-bit mono WAV files side by side,
 * one record of samples to each per append. Each test reads the files from outside with readAll
 * and checkWav, so they must be complete, correctly sized WAVs after every open, append and close,
 * even while the pair is still open. Failures are forced with a missing folder, /dev/full, a
 * file-size limit and the FailingFileIO fake given to the WavPair constructor. Each failure case
 * expects the error text to name the file, and both files to stay at their last good state.
 */
#include "fakes/FailingFileIO.h"
#include "core/WavFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <csignal>
#include <sys/resource.h>

#include <vector>

using namespace zelvane;
using namespace zelvane::test;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file fails the size
// comparison instead of stopping the test some other way.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// WAV header sizes are stored little-endian; the caller must keep offset + 4 within the array.
quint32 u32At(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

// Reads the pair's files from outside, as a player would after a crash.
void checkWav(const QString &path, const QByteArray &samples)
{
    const QByteArray bytes = readAll(path);
    QCOMPARE(bytes.size(), kWavHeaderSize + samples.size());
    // The expected header comes from wavHeader with a default WavFormat, so the pair must write
    // that format. The RIFF size is the 36 header bytes after the size field plus the samples:
    // after three 512-byte records that is 36 + 1536 = 1572.
    QCOMPARE(bytes.left(kWavHeaderSize),
             wavHeader(WavFormat{}, quint32(36 + samples.size()), quint32(samples.size())));
    QCOMPARE(bytes.mid(kWavHeaderSize), samples);
}

// Each byte is start + i truncated to 8 bits, so values wrap: ramp(512, 100) runs 100..255, then
// 0..255, then 0..99. Different starts make each record and each file differ, so swapped or
// repeated data shows.
std::vector<std::uint8_t> ramp(int n, int start)
{
    std::vector<std::uint8_t> out(n);
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(start + i);
    return out;
}

QByteArray bytesOf(const std::vector<std::uint8_t> &samples)
{
    // Copies the vector's bytes so they can be concatenated and compared with file contents.
    return QByteArray(reinterpret_cast<const char *>(samples.data()), qsizetype(samples.size()));
}

} // namespace

// Each slot is one test; a slot with a _data partner runs once per row added there.
class TestWavFile : public QObject
{
    Q_OBJECT

private slots:
    void blockAlign_data();
    void blockAlign();
    void header_data();
    void header();
    void emptyPair();
    void sizesAreRightAfterEveryAppend();
    void replacesLongerFile();
    void failedOpenLeavesNothingOpen_data();
    void failedOpenLeavesNothingOpen();
    void failedAppendNamesTheFile();
    void failedAppendKeepsThePairEqual_data();
    void failedAppendKeepsThePairEqual();
};

void TestWavFile::blockAlign_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("align");

    // The rows expect bytes per sample times channels, e.g. 16-bit stereo is 2 × 2 = 4.
    QTest::newRow("8 bit mono") << 8 << 1 << 1;
    QTest::newRow("8 bit stereo") << 8 << 2 << 2;
    QTest::newRow("16 bit mono") << 16 << 1 << 2;
    QTest::newRow("16 bit stereo") << 16 << 2 << 4;
}

void TestWavFile::blockAlign()
{
    QFETCH(int, bits);
    QFETCH(int, channels);
    QFETCH(int, align);
    QCOMPARE(blockAlignFor(bits, channels), align);
}

void TestWavFile::header_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("byteRate");
    QTest::addColumn<int>("bits");
    // Both sizes are passed in rather than computed, so each row can check where their bytes land;
    // the companion row's 548 is 36 + 512 for one record.
    QTest::addColumn<quint32>("riffSize");
    QTest::addColumn<quint32>("dataSize");
    QTest::addColumn<QByteArray>("expected");

    // clang-format off
    const unsigned char companion[] = {
        'R','I','F','F', 0x24,0x02,0x00,0x00, 'W','A','V','E',
        'f','m','t',' ', 0x10,0x00,0x00,0x00, 0x01,0x00, 0x01,0x00,
        0x40,0x1F,0x00,0x00, 0x40,0x1F,0x00,0x00, 0x01,0x00, 0x08,0x00,
        'd','a','t','a', 0x00,0x02,0x00,0x00,
    };
    // Every byte of the sizes differs, so a swapped or misplaced byte shows.
    const unsigned char cd[] = {
        'R','I','F','F', 0x04,0x03,0x02,0x01, 'W','A','V','E',
        'f','m','t',' ', 0x10,0x00,0x00,0x00, 0x01,0x00, 0x02,0x00,
        0x44,0xAC,0x00,0x00, 0x10,0xB1,0x02,0x00, 0x04,0x00, 0x10,0x00,
        'd','a','t','a', 0x0D,0x0C,0x0B,0x0A,
    };
    // clang-format on
    QTest::newRow("companion file, one record")
        << 1 << 8000 << 8000 << 8 << quint32(548) << quint32(512)
        << QByteArray(reinterpret_cast<const char *>(companion), sizeof companion);
    // These sizes match no data; wavHeader must copy both size arguments unchanged. The byte rate
    // is given as 44100 × 2 × 2 = 176400.
    QTest::newRow("16 bit stereo")
        << 2 << 44100 << 176400 << 16 << quint32(0x01020304) << quint32(0x0A0B0C0D)
        << QByteArray(reinterpret_cast<const char *>(cd), sizeof cd);
}

void TestWavFile::header()
{
    QFETCH(int, channels);
    QFETCH(int, sampleRate);
    QFETCH(int, byteRate);
    QFETCH(int, bits);
    QFETCH(quint32, riffSize);
    QFETCH(quint32, dataSize);
    QFETCH(QByteArray, expected);
    // Checks the table's length first, so a mistyped table fails here with a clear message rather
    // than as a byte mismatch.
    QCOMPARE(expected.size(), kWavHeaderSize);

    // WavFormat is built in the order channels, sample rate, byte rate, bits, matching the
    // columns.
    QCOMPARE(wavHeader(WavFormat{channels, sampleRate, byteRate, bits}, riffSize, dataSize), expected);
}

void TestWavFile::emptyPair()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString ripples = dir.filePath(QStringLiteral("r.wav"));
    const QString tide = dir.filePath(QStringLiteral("m.wav"));

    WavPair pair;
    QString error;
    // openPair must write both headers at once; the comparisons below read them before any append.
    QVERIFY2(pair.openPair(ripples, tide, &error), qPrintable(error));
    QVERIFY(pair.isOpen());
    // Valid from the start: a pair cut off before its first record reads as
    // an empty WAV, not as a header with sizes 0.
    const QByteArray empty("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0"
                           "data\0\0\0\0",
                           44);
    QCOMPARE(readAll(ripples), empty);
    QCOMPARE(readAll(tide), empty);
    QVERIFY2(pair.close(&error), qPrintable(error));
    QVERIFY(!pair.isOpen());

    // Closing must leave the header alone: 44 bytes, RIFF size 36 at offset 4, data size 0 at
    // offset 40.
    for (const QString &path : {ripples, tide}) {
        const QByteArray bytes = readAll(path);
        QCOMPARE(bytes.size(), 44);
        QCOMPARE(u32At(bytes, 4), 36u);
        QCOMPARE(u32At(bytes, 40), 0u);
    }
}

void TestWavFile::sizesAreRightAfterEveryAppend()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString ripples = dir.filePath(QStringLiteral("r.wav"));
    const QString tide = dir.filePath(QStringLiteral("m.wav"));
    QByteArray rippleSamples;
    QByteArray tideSamples;
    {
        WavPair pair;
        QString error;
        QVERIFY2(pair.openPair(ripples, tide, &error), qPrintable(error));
        // Three 512-byte records, with ripple and tide data starting at different values, so a
        // record sent to the wrong file or written twice shows.
        for (int record = 0; record < 3; ++record) {
            const auto r = ramp(512, record);
            const auto m = ramp(512, 100 + record);
            QVERIFY2(pair.append(r.data(), m.data(), 512, &error), qPrintable(error));
            rippleSamples += bytesOf(r);
            tideSamples += bytesOf(m);
            // Still open: the files must already be complete on disk.
            checkWav(ripples, rippleSamples);
            checkWav(tide, tideSamples);
        }
        // After three records: 44 + 1536 = 1580 bytes, RIFF size 1572 at offset 4, data size 1536
        // at offset 40.
        const QByteArray bytes = readAll(ripples);
        QCOMPARE(bytes.size(), 44 + 3 * 512);
        QCOMPARE(u32At(bytes, 4), 36u + 3 * 512);
        QCOMPARE(u32At(bytes, 40), 3u * 512);
        // The pair goes out of scope open: the destructor finishes it.
    }
    // Rechecked after destruction, so the destructor's closing must leave the same contents.
    checkWav(ripples, rippleSamples);
    checkWav(tide, tideSamples);
}

void TestWavFile::replacesLongerFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString ripples = dir.filePath(QStringLiteral("r.wav"));
    const QString tide = dir.filePath(QStringLiteral("m.wav"));
    // Both paths already hold 5000 bytes of 0xAA, more than the pair will write, so any old bytes
    // left past the new end would show.
    for (const QString &path : {ripples, tide}) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        QVERIFY(old.write(QByteArray(5000, '\xAA')) == 5000);
    }

    WavPair pair;
    QString error;
    QVERIFY2(pair.openPair(ripples, tide, &error), qPrintable(error));
    // 128 is the byte 0x80 checked below; the same buffer goes to both files.
    const std::vector<std::uint8_t> silence(512, 128);
    QVERIFY2(pair.append(silence.data(), silence.data(), 512, &error), qPrintable(error));
    QVERIFY2(pair.close(&error), qPrintable(error));

    for (const QString &path : {ripples, tide}) {
        checkWav(path, QByteArray(512, '\x80'));
        // checkWav already fixes the size at 44 + 512 = 556 bytes; this also rules out old bytes
        // inside them.
        QVERIFY(!readAll(path).contains('\xAA'));
    }
}

void TestWavFile::failedOpenLeavesNothingOpen_data()
{
    QTest::addColumn<QString>("ripples");
    QTest::addColumn<QString>("tide");
    QTest::addColumn<QString>("named");

    // Paths are relative and are joined to a fresh temporary directory, so the "missing" folder
    // never exists.
    const QString ripples = QStringLiteral("r.wav");
    const QString tide = QStringLiteral("m.wav");
    const QString missingRipples = QStringLiteral("missing/r.wav");
    const QString missingTide = QStringLiteral("missing/m.wav");
    const QString fullDevice = QStringLiteral("/dev/full");
    QTest::newRow("first in a missing folder") << missingRipples << tide << missingRipples;
    QTest::newRow("second in a missing folder") << ripples << missingTide << missingTide;
    // Both halves of a pair on one path must be refused, and the error must name that path.
    QTest::newRow("same file twice") << ripples << ripples << ripples;
    // Opens, but the header cannot be written.
    if (QFile::exists(fullDevice))
        QTest::newRow("second on a full device") << ripples << fullDevice << fullDevice;
}

void TestWavFile::failedOpenLeavesNothingOpen()
{
    QFETCH(QString, ripples);
    QFETCH(QString, tide);
    QFETCH(QString, named);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir base(dir.path());

    WavPair pair;
    QString error;
    // named picks which of the two paths the row expects the error to cite, in native separators.
    QVERIFY(!pair.openPair(base.filePath(ripples), base.filePath(tide), &error));
    QVERIFY(!pair.isOpen());
    QVERIFY2(error.contains(QDir::toNativeSeparators(base.filePath(named))), qPrintable(error));
    // No half-made pair: not one file, not even a temporary one.
    QCOMPARE(base.entryList(QDir::Files | QDir::Hidden), QStringList());

    // The same object opens a good pair afterwards.
    QVERIFY2(pair.openPair(base.filePath("a.wav"), base.filePath("b.wav"), &error), qPrintable(error));
    // The same object must reopen after a failed open; an empty pair after close is a header-only
    // WAV.
    QVERIFY(pair.close(&error));
    checkWav(base.filePath("a.wav"), QByteArray());
}

void TestWavFile::failedAppendNamesTheFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString ripples = dir.filePath(QStringLiteral("r.wav"));
    WavPair pair;
    QString error;
    QVERIFY2(pair.openPair(ripples, dir.filePath(QStringLiteral("m.wav")), &error), qPrintable(error));

    // A disk that fills up halfway through a record.
    rlimit saved{};
    // The current limits are saved so the exact values can be restored after the append.
    QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
    // Going over RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process; ignoring it
    // makes the write fail with an error instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 300 bytes leaves room for the 44-byte header but not for the 556 bytes one record needs.
    small.rlim_cur = 300;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
    const std::vector<std::uint8_t> samples(512, 128);
    const bool appended = pair.append(samples.data(), samples.data(), 512, &error);
    // Limits and handler are restored before any check, because a failing QVERIFY returns from the
    // slot at once and would leave them in force for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY(!appended);
    // The message names the ripples file, the first one written, in native separators.
    QCOMPARE(error, QStringLiteral("Impossibile scrivere il file %1: file troppo grande (limite di dimensione dei file)")
                        .arg(QDir::toNativeSeparators(ripples)));
    // Both files must still be valid empty WAVs: none of the record may remain in either.
    checkWav(ripples, QByteArray());
    checkWav(dir.filePath(QStringLiteral("m.wav")), QByteArray());
}

// A write that fails anywhere in an append takes both files back to what
// they held before it, sizes included.
void TestWavFile::failedAppendKeepsThePairEqual_data()
{
    // failAt is the 1-based count of the file call that fails, counted from startCounting. The
    // eight names give the calls of one append in order: ripple file first, then tide.
    QTest::addColumn<int>("failAt");
    QTest::addColumn<bool>("partial");
    const char *calls[] = {"ripple samples", "ripple RIFF size", "ripple data size", "ripple sync",
                           "tide samples",   "tide RIFF size",   "tide data size",   "tide sync"};
    for (int i = 0; i < 8; ++i)
        QTest::newRow(calls[i]) << i + 1 << false;
    // The partial row applies to the fifth call, the tide samples, after the ripple file is
    // already complete.
    QTest::newRow("tide samples cut short") << 5 << true;
}

void TestWavFile::failedAppendKeepsThePairEqual()
{
    QFETCH(int, failAt);
    QFETCH(bool, partial);
    QTemporaryDir dir;
    const QString ripples = dir.filePath(QStringLiteral("r.wav"));
    const QString tide = dir.filePath(QStringLiteral("m.wav"));
    // WavPair does its file work through the fake. Counting starts only at startCounting, so the
    // open and first append below are not counted.
    FailingFileIO io;
    WavPair pair(io);
    QString error;
    QVERIFY2(pair.openPair(ripples, tide, &error), qPrintable(error));
    const auto first = ramp(512, 1);
    // A first good record gives both files a state to return to.
    QVERIFY2(pair.append(first.data(), first.data(), 512, &error), qPrintable(error));

    io.startCounting();
    io.failAt = failAt;
    io.partialWrite = partial;
    const auto second = ramp(512, 7);
    QVERIFY(!pair.append(second.data(), second.data(), 512, &error));
    // failAt up to 4 falls within the ripple calls, so the message must name the ripples path.
    QCOMPARE(error, QStringLiteral("Impossibile scrivere il file %1: disco pieno").arg(failAt <= 4 ? ripples : tide));
    // Both files hold only the first record with matching header sizes, and samples() still counts
    // 512.
    checkWav(ripples, bytesOf(first));
    checkWav(tide, bytesOf(first));
    QCOMPARE(pair.samples(), 512);

    // The pair is still usable and still equal.
    QVERIFY2(pair.append(second.data(), second.data(), 512, &error), qPrintable(error));
    QVERIFY2(pair.close(&error), qPrintable(error));
    checkWav(ripples, bytesOf(first) + bytesOf(second));
    checkWav(tide, bytesOf(first) + bytesOf(second));
}

QTEST_MAIN(TestWavFile)
#include "tst_wavfile.moc"
