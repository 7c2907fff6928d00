/*
 * Runs the tool's `peaks` subcommand on recordings built from byte helpers and checks its exit
 * status and both output streams. listsPeaks writes one four-record file and, for each --squares
 * value, compares the whole standard output. That output is one tab-separated line per peak
 * (record, position, value, stamp) followed by a count. It then checks that a header-only file
 * gives a count of 0. badInput feeds unusable files and bad options and expects an exit code,
 * empty standard output and a reason.
 */
#include "fakes/CliProcess.h"
#include "engine/RecordingBytes.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace zelvane::test;

namespace {

struct Result
{
    int code = -1;
    QString out;
    QString err;
};

// Prepends the subcommand name, so callers pass only the file and its options.
Result peaks(const QStringList &args)
{
    const CliRun run = runTool(QStringList{QStringLiteral("peaks")} + args);
    return {run.code, run.text(), run.err};
}

// Record 3: 140 at position 10 and 200 at 300; record 4 starts with a zero
// byte (read as 1); record 5 ends with 240; record 2 lies on the centre line.
QByteArray sample()
{
    // Each dataBytes call takes a per-position value for each of two channels and a stamp. The
    // second function returns 128 everywhere, so only the first channel varies. The header comes
    // first, which puts the flat record at number 2.
    return headerBytes() + flatRecord(128, "10:15:35")
        + dataBytes([](int p) { return p == 10 ? 140 : p == 300 ? 200 : 128; }, [](int) { return 128; }, "10:15:40")
        + dataBytes([](int p) { return p == 1 ? 0 : p == 5 ? 255 : 128; }, [](int) { return 128; }, "10:15:46")
        + dataBytes([](int p) { return p == 512 ? 240 : 128; }, [](int) { return 128; }, "ab:cd:ef");
}

} // namespace

class TestPeaksCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsPeaks_data();
    void listsPeaks();
    void badInput_data();
    void badInput();

private:
    QTemporaryDir m_dir;
};

void TestPeaksCli::listsPeaks_data()
{
    QTest::addColumn<QString>("squares");
    QTest::addColumn<QString>("out");
    // Raising --squares from 0 to 1 moves record 3's peak from 140 at 10 to 200 at 300. From 3 up,
    // record 3 is not listed, while records 4 and 5 appear in every row.
    const QString r3low = QStringLiteral("3\t10\t140\t10:15:40\n");
    const QString r3high = QStringLiteral("3\t300\t200\t10:15:40\n");
    const QString r4 = QStringLiteral("4\t1\t1\t10:15:46\n");
    const QString r5 = QStringLiteral("5\t512\t240\t\n"); // its stamp is not a time
    QTest::newRow("0") << "0" << r3low + r4 + r5 + "peaks: 3\n";
    QTest::newRow("1") << "1" << r3high + r4 + r5 + "peaks: 3\n";
    QTest::newRow("2") << "2" << r3high + r4 + r5 + "peaks: 3\n";
    QTest::newRow("3") << "3" << r4 + r5 + "peaks: 2\n";
    QTest::newRow("4") << "4" << r4 + r5 + "peaks: 2\n";
}

void TestPeaksCli::listsPeaks()
{
    QFETCH(QString, squares);
    QFETCH(QString, out);
    const QString path = m_dir.filePath(QStringLiteral("sample.txt"));
    QVERIFY(writeBytes(path, sample()));
    const Result r = peaks({path, QStringLiteral("--squares"), squares});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, out);
    QCOMPARE(r.err, QString());

    const QString header = m_dir.filePath(QStringLiteral("header.txt"));
    QVERIFY(writeBytes(header, headerBytes()));
    // The `--squares=N` form is accepted as well as two separate arguments; with no data records
    // only the count line is printed.
    QCOMPARE(peaks({header, QStringLiteral("--squares=") + squares}).out, QStringLiteral("peaks: 0\n"));
}

void TestPeaksCli::badInput_data()
{
    QTest::addColumn<QByteArray>("bytes"); // written to the file unless empty and named "missing"
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("reason");
    const QByteArray good = headerBytes() + flatRecord();
    QTest::newRow("missing") << QByteArray() << QStringList{"--squares", "2"} << 1 << "no such file";
    QTest::newRow("folder") << QByteArray() << QStringList{"--squares", "2"} << 1 << "is a folder";
    QTest::newRow("empty") << QByteArray() << QStringList{"--squares", "2"} << 1 << "empty file";
    // Three bytes past a whole header-plus-record file leave a size that is not a multiple of
    // 2052.
    QTest::newRow("part record") << good + "xyz" << QStringList{"--squares", "2"} << 1
                                 << "is not a whole number of 2052-byte records";
    // Exit 1 is for file problems, 2 for options; values outside 0..4 and non-numbers get the same
    // range message.
    QTest::newRow("5 squares") << good << QStringList{"--squares", "5"} << 2 << "from 0 to 4";
    QTest::newRow("-1 squares") << good << QStringList{"--squares=-1"} << 2 << "from 0 to 4";
    QTest::newRow("not a number") << good << QStringList{"--squares", "tre"} << 2 << "from 0 to 4";
    QTest::newRow("no squares") << good << QStringList{} << 2 << "--squares N is required";
}

void TestPeaksCli::badInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, extra);
    QFETCH(int, code);
    QFETCH(QString, reason);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    QString path = m_dir.filePath(tag);
    // Only the folder row creates a directory and only the missing row leaves the path absent.
    if (tag == QLatin1String("folder"))
        QVERIFY(QDir(m_dir.path()).mkpath(tag));
    else if (tag != QLatin1String("missing"))
        QVERIFY(writeBytes(path, bytes));
    const Result r = peaks(QStringList{path} + extra);
    QCOMPARE(r.code, code);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.contains(reason), qPrintable(r.err));
    QCOMPARE(r.err.count(u'\n'), 1);
}

QTEST_GUILESS_MAIN(TestPeaksCli)
#include "tst_peaks.moc"
