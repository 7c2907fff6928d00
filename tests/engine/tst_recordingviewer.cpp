/*
 * Tests RecordingTableModel, which opens a recording file with a given full scale and shows it as
 * a six-column table with 100 rows for each whole data record. Each row gives its number, the two
 * raw readings and their volts, and an empty time cell. The fixtures build a header record and
 * data records from bytes, write them to a file, and read cells back through data(). The tests
 * also cover the header text, locale-dependent decimal separators, and files that are too short or
 * missing.
 */
#include "fakes/MarksFixtures.h"
#include "engine/review/RecordingTableModel.h"

#include <QLocale>
#include <QTest>

using namespace zelvane;
using namespace zelvane::test;

namespace {

// Reads a cell's display text, which is the form every check here compares.
QString cell(const RecordingTableModel &m, int row, int column)
{
    return m.data(m.index(row, column)).toString();
}

// Three data records; record k (1..3) holds increspature 100 + k at every
// position except the first, which is 128 in the first record, and marea
// 40 + k; a partial fourth record follows.
QByteArray threeRecords()
{
    QByteArray bytes = headerRecordBytes("11/12/2026 10:15:30:100:0:20", "Ficus \xe8");
    for (int k = 1; k <= 3; ++k) {
        // Record k gives 100 + k and 40 + k; for k = 2 that is increspatura 102 and marea 42.
        QByteArray record = dataRecordBytes(char(100 + k), char(40 + k), "11/12/2026-10:15:35");
        // Puts 128 at the first increspatura position of the first record only, which is where the
        // 3-volt row below comes from.
        if (k == 1)
            record[513] = char(128);
        bytes += record;
    }
    // The trailing 1000 bytes are shorter than a record and add no rows, so rowCount stays at 300.
    return bytes + QByteArray(1000, char(7));
}

// The three-record file, opened with the default full scale of 6 volts.
bool openThree(MarksRig &rig, RecordingTableModel &model)
{
    const QString path = rig.path(QStringLiteral("rec.txt"));
    return writeBytes(path, threeRecords()) && model.open(path, 6);
}

} // namespace

class TestRecordingViewer : public QObject
{
    Q_OBJECT

private slots:
    // Volts are formatted with the default locale, so every test starts from the C locale's
    // decimal point.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void listsHundredRowsPerRecord();
    void rowValues_data();
    void rowValues();
    void voltsUseUsersSeparator();
    void headerTextKeepsPadding();
    void emptyAndMissingFiles();
};

void TestRecordingViewer::listsHundredRowsPerRecord()
{
    MarksRig rig;
    RecordingTableModel model;
    QVERIFY(openThree(rig, model));
    // Three whole records of 100 rows each; the partial fourth record is ignored.
    QCOMPARE(model.rowCount(), 300);
    QCOMPARE(model.columnCount(), 6);
    const QStringList headers = {QStringLiteral("Numero"),      QStringLiteral("Valore Increspatura"),
                                 QStringLiteral("Volt Increspatura"), QStringLiteral("Valore Marea"),
                                 QStringLiteral("Volt Marea"),  QStringLiteral("Tempo")};
    for (int c = 0; c < 6; ++c)
        QCOMPARE(model.headerData(c, Qt::Horizontal).toString(), headers.at(c));
    for (int row = 0; row < 300; ++row) {
        QCOMPARE(cell(model, row, 0), QString::number(row + 1));
        // No row in these files has a time cell.
        QCOMPARE(cell(model, row, 5), QString());
    }
    QVERIFY(!model.index(300, 0).isValid());
}

void TestRecordingViewer::rowValues_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("cells");
    // Volts are the raw value over 256 times the full scale: 128 × 6 / 256 = 3, 101 × 6 / 256 =
    // 2.3671875, and marea 41 × 6 / 256 = 0.9609375.
    QTest::newRow("first: 128 is 3 volts") << 0 << QStringList{"1", "128", "3", "41", "0.9609375", ""};
    QTest::newRow("position 100 of record 2") << 99 << QStringList{"100", "101", "2.3671875", "41", "0.9609375", ""};
    QTest::newRow("first of record 3") << 100 << QStringList{"101", "102", "2.390625", "42", "0.984375", ""};
    QTest::newRow("last") << 299 << QStringList{"300", "103", "2.4140625", "43", "1.0078125", ""};
}

void TestRecordingViewer::rowValues()
{
    QFETCH(int, row);
    QFETCH(QStringList, cells);
    MarksRig rig;
    RecordingTableModel model;
    QVERIFY(openThree(rig, model));
    QStringList got;
    for (int c = 0; c < 6; ++c)
        got << cell(model, row, c);
    QCOMPARE(got, cells);
}

void TestRecordingViewer::voltsUseUsersSeparator()
{
    MarksRig rig;
    const QString path = rig.path(QStringLiteral("rec.txt"));
    // Increspatura 100 and marea 0x80 (128) at the default full scale of 6 give 2.34375 and 3
    // volts.
    writeBytes(path, headerRecordBytes("x", "y") + dataRecordBytes(100, 0x80, "11/12/2026-10:15:35"));
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    RecordingTableModel model;
    QVERIFY(model.open(path, 6));
    // The Italian locale prints the decimal comma, while the whole number 3 has no separator at
    // all.
    QCOMPARE(cell(model, 5, 2), QStringLiteral("2,34375"));
    QCOMPARE(cell(model, 5, 4), QStringLiteral("3"));
    QLocale::setDefault(QLocale::c());
    // The full scale is the one given at opening.
    QVERIFY(model.open(path, 12));
    // Reopening with 12 doubles the result: 100 × 12 / 256 = 4.6875.
    QCOMPARE(cell(model, 5, 2), QStringLiteral("4.6875"));
}

void TestRecordingViewer::headerTextKeepsPadding()
{
    MarksRig rig;
    RecordingTableModel model;
    QVERIFY(openThree(rig, model));
    // Each header field is padded with spaces to 513 characters and followed by CRLF. The single
    // byte \xe8 comes back as è, so the 7-character name gets 506 spaces.
    const QString expected = QStringLiteral("11/12/2026 10:15:30:100:0:20") + QString(513 - 28, u' ')
        + QStringLiteral("\r\nFicus è") + QString(513 - 7, u' ') + QStringLiteral("\r\n");
    QCOMPARE(model.headerText(), expected);
}

void TestRecordingViewer::emptyAndMissingFiles()
{
    MarksRig rig;
    RecordingTableModel model;
    const QString header = rig.path(QStringLiteral("solo.txt"));
    writeBytes(header, headerRecordBytes("x", "y"));
    // A file holding only a header opens and has no rows.
    QVERIFY(model.open(header, 6));
    QCOMPARE(model.rowCount(), 0);

    const QString shortFile = rig.path(QStringLiteral("corto.txt"));
    writeBytes(shortFile, "abc");
    QString error;
    // A 3-byte file is refused, and the reason is written through the optional error pointer.
    QVERIFY(!model.open(shortFile, 6, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!model.open(rig.path(QStringLiteral("manca.txt")), 6, &error));
    // After the failed opens, the model shows nothing of the header-only file it held before.
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(model.headerText().isEmpty());
}

QTEST_GUILESS_MAIN(TestRecordingViewer)
#include "tst_recordingviewer.moc"
