// A recording's ledger as the windows show it: losses and stalls placed on
// the readings, the surroundings as traces, the rows of the sample viewer and
// of the events window, and a ledger read as it grows.

#include "engine/LedgerFixture.h"
#include "engine/overview/LedgerEventTableModel.h"
#include "engine/overview/RecordingLedger.h"
#include "engine/review/RecordingTableModel.h"

#include <QTemporaryDir>
#include <QTest>

using namespace zelvane;
using namespace zelvane::test;

class TestRecordingLedger : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void marksFallOnTheirReadings();
    void environmentBecomesTraces();
    void viewerRowsCarryTheMarks_data();
    void viewerRowsCarryTheMarks();
    void eventsListLossesStallsAndLight();
    void followsAGrowingLedger();
    void stopsAtADamagedLine();
    void recordingWithoutLedgerShowsNothing();

private:
    // One temporary directory serves every test; each test writes its recording under its own
    // name, so files from different tests do not overwrite one another.
    QTemporaryDir m_dir;
};

void TestRecordingLedger::marksFallOnTheirReadings()
{
    const QString path = writeLedgerRecording(m_dir.path(), QStringLiteral("marks"));
    RecordingLedger ledger;
    QString error;
    // The error text is printed only when the read fails, so a broken fixture shows its cause in
    // the test log.
    QVERIFY2(ledger.updateFromFile(path, &error), qPrintable(error));
    QVERIFY(ledger.exists());
    QCOMPARE(ledger.readings(), qint64(2048));

    struct Expected
    {
        const char *event;
        LedgerMark::Kind kind;
        qint64 reading;
        qint64 lost;
        qint64 ms;
    };
    // Marks are expected in ledger order. Both port events sit on reading 1599, and only port_back
    // carries a count and a duration, which are 300 readings and 3000 ms.
    const Expected expected[] = {{"jump", LedgerMark::Loss, 699, 100, 0},
                                 {"stall", LedgerMark::Stall, 1099, 0, 2000},
                                 {"port_lost", LedgerMark::Loss, 1599, 0, 0},
                                 {"port_back", LedgerMark::Loss, 1599, 300, 3000}};
    QCOMPARE(ledger.marks().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const LedgerMark &m = ledger.marks()[i];
        QCOMPARE(m.event, QString::fromLatin1(expected[i].event));
        QCOMPARE(m.kind, expected[i].kind);
        QCOMPARE(m.reading, expected[i].reading);
        QCOMPARE(m.lost, expected[i].lost);
        QCOMPARE(m.ms, expected[i].ms);
    }
    // Three marks are of Loss kind, yet two losses are expected. They are the two that carry a
    // count, and 100 + 300 gives the 400 lost readings; port_lost counts nothing.
    QCOMPARE(ledger.losses(), 2);
    QCOMPARE(ledger.lostReadings(), qint64(400));
    QVERIFY(!ledger.lostUnknown());
    QCOMPARE(ledger.stalls(), 1);
    QCOMPARE(ledger.marks()[0].text(), QStringLiteral("letture perse: 100"));
    QCOMPARE(ledger.marks()[3].text(), QStringLiteral("registratore ritrovato dopo 3 s: circa 300 letture mancanti"));
}

void TestRecordingLedger::environmentBecomesTraces()
{
    RecordingLedger ledger;
    // update takes the recording path plus two counts and reports whether anything was read; 2048
    // is the same reading count that updateFromFile finds for this fixture.
    QVERIFY(ledger.update(writeLedgerRecording(m_dir.path(), QStringLiteral("env")), 100, 2048));
    using Points = std::vector<std::pair<qint64, double>>;
    const std::vector<EnvironmentTrace> &traces = ledger.environment();
    QCOMPARE(traces.size(), std::size_t(3));
    QCOMPARE(traces[0].name, QStringLiteral("T"));
    // Each point pairs the reading a sample falls on with its value, and lowest and highest span
    // the trace's values.
    QCOMPARE(traces[0].points, (Points{{199, 21.5}, {1399, 22}}));
    QCOMPARE(traces[0].lowest, 21.5);
    QCOMPARE(traces[0].highest, 22.0);
    QCOMPARE(traces[1].name, QStringLiteral("H"));
    QCOMPARE(traces[1].points, (Points{{199, 55}, {1099, 56}})); // the second came while readings stood still
    QCOMPARE(traces[2].name, QStringLiteral("L"));
    QCOMPARE(traces[2].points, (Points{{199, 5}, {899, 830}}));
    QCOMPARE(environmentValueText(QStringLiteral("T"), 21.5), QStringLiteral("T 21.5 °C"));
    // A known name gets its unit appended, while CO2 is shown with the bare number.
    QCOMPARE(environmentValueText(QStringLiteral("CO2"), 410), QStringLiteral("CO2 410"));
}

// Rows list the first 100 of each record's 512 readings: a mark on a reading
// past them goes on its record's last row.
void TestRecordingLedger::viewerRowsCarryTheMarks_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QVariant>("kind");
    QTest::addColumn<QString>("tip");
    // Worked number: 699 − 512 = 187, which is past the first 100 positions, so the mark goes on
    // its record's last row. With four records of 100 rows that row is 199.
    QTest::newRow("jump at reading 699, position 187 of record 3")
        << 199 << QVariant(int(LedgerMark::Loss)) << QStringLiteral("letture perse: 100");
    QTest::newRow("the row before it") << 198 << QVariant() << QString();
    // 1099 − 2·512 = 75 is within the listed positions, so the row is 2·100 + 75 = 275.
    QTest::newRow("stall at reading 1099, position 75 of record 4")
        << 275 << QVariant(int(LedgerMark::Stall)) << QStringLiteral("stallo della lettura: 2 s");
    // 1599 − 3·512 = 63, giving row 363. Of the two marks on this reading, the tip checked is the
    // first, "registratore perso".
    QTest::newRow("recorder away at reading 1599, position 63 of record 5")
        << 363 << QVariant(int(LedgerMark::Loss)) << QStringLiteral("registratore perso");
    QTest::newRow("nothing happened here") << 0 << QVariant() << QString();
}

void TestRecordingLedger::viewerRowsCarryTheMarks()
{
    QFETCH(int, row);
    QFETCH(QVariant, kind);
    QFETCH(QString, tip);
    RecordingTableModel model;
    QString error;
    QVERIFY2(model.open(writeLedgerRecording(m_dir.path(), QStringLiteral("viewer")), 6, &error), qPrintable(error));
    // The 2048 readings form four records of 512, each shown as 100 rows, which gives 400.
    QCOMPARE(model.rowCount(), 400);
    const QModelIndex index = model.index(row, RecordingTableModel::Numero);
    QCOMPARE(model.data(index, RecordingTableModel::MarkRole), kind);
    const QString shown = model.data(index, Qt::ToolTipRole).toString();
    // The tooltip only has to contain the expected text, so it may add more. An empty expected tip
    // requires an empty tooltip.
    QVERIFY2(tip.isEmpty() ? shown.isEmpty() : shown.contains(tip), qPrintable(shown));
    // The listed values stay those of the file.
    QCOMPARE(model.data(model.index(row, RecordingTableModel::ValoreIncrespatura)).toString(), QStringLiteral("128"));
}

void TestRecordingLedger::eventsListLossesStallsAndLight()
{
    RecordingLedger ledger;
    QString error;
    QVERIFY(ledger.updateFromFile(writeLedgerRecording(m_dir.path(), QStringLiteral("events")), &error));
    LedgerEventTableModel model;
    model.setLedger(ledger);
    QStringList rows;
    // Each row is joined as event text and record so that the whole list, order included, is
    // checked in one comparison.
    for (int r = 0; r < model.rowCount(); ++r)
        rows << model.data(model.index(r, LedgerEventTableModel::Evento)).toString() + QStringLiteral(" | ")
                    + model.data(model.index(r, LedgerEventTableModel::Record)).toString();
    QCOMPARE(rows, (QStringList{QStringLiteral("letture perse: 100 | 3"), QStringLiteral("luce accesa: 5 → 830 lx | 3"),
                                QStringLiteral("stallo della lettura: 2 s | 4"),
                                QStringLiteral("registratore perso | 5"),
                                QStringLiteral("registratore ritrovato dopo 3 s: circa 300 letture mancanti | 5")}));
    // In time order, 2 s apart from the jump to the lamp.
    QCOMPARE(model.data(model.index(1, LedgerEventTableModel::Ora), Qt::UserRole).toLongLong()
                 - model.data(model.index(0, LedgerEventTableModel::Ora), Qt::UserRole).toLongLong(),
             2000);
}

// A line being written when the ledger is read is left for the next look;
// the records that come later move the marks after them into place.
void TestRecordingLedger::followsAGrowingLedger()
{
    // Dropping the last 20 bytes leaves a final line cut short, as if it were still being written.
    const qsizetype cut = kLedger.size() - 20;
    const QString path = writeLedgerRecording(m_dir.path(), QStringLiteral("growing"), kLedger.left(cut));
    RecordingLedger ledger;
    QVERIFY(ledger.update(path, 100, 2048));
    QCOMPARE(ledger.contents().entries.size(), qsizetype(12));
    // An unfinished last line is not treated as damage, so damagedLine stays 0.
    QCOMPARE(ledger.damagedLine(), 0);
    // The mark whose record is not yet known is placed at 2048, the reading count given to update.
    QCOMPARE(ledger.marks().back().reading, qint64(2048)); // past the last record it knows of
    // Reading again with no change in the file reports nothing new.
    QVERIFY(!ledger.update(path, 100, 2048));

    QFile file(ledgerPathFor(path));
    QVERIFY(file.open(QIODevice::Append));
    file.write(kLedger.mid(cut));
    file.close();
    // Once the rest of the line is appended, a further update parses the thirteenth entry and
    // moves the mark onto reading 1599.
    QVERIFY(ledger.update(path, 100, 2048));
    QCOMPARE(ledger.contents().entries.size(), qsizetype(13));
    QCOMPARE(ledger.marks().back().reading, qint64(1599));
}

void TestRecordingLedger::stopsAtADamagedLine()
{
    QList<QByteArray> lines = kLedger.split('\n');
    // The eighth line, index 7, is cut partway through a key, which leaves JSON that cannot be
    // parsed.
    lines[7] = "{\"t\":\"2026-12-11T10:00:13.000Z\",\"ev";
    const QString path = writeLedgerRecording(m_dir.path(), QStringLiteral("damaged"), lines.join('\n'));
    RecordingLedger ledger;
    QVERIFY(ledger.update(path, 100, 2048));
    // damagedLine counts lines from 1, so index 7 is reported as 8. Entries from there on are
    // ignored, which drops the stall along with everything after it.
    QCOMPARE(ledger.damagedLine(), 8);
    QCOMPARE(ledger.marks().size(), std::size_t(1)); // the jump, before the damage
    QCOMPARE(ledger.stalls(), 0);
}

void TestRecordingLedger::recordingWithoutLedgerShowsNothing()
{
    // Passing empty ledger content yields a recording with no ledger beside it. The read still
    // succeeds and simply reports that no ledger exists.
    const QString path = writeLedgerRecording(m_dir.path(), QStringLiteral("plain"), QByteArray());
    RecordingLedger ledger;
    QString error;
    QVERIFY(ledger.updateFromFile(path, &error));
    QVERIFY(!ledger.exists());
    QVERIFY(ledger.marks().empty());
    QVERIFY(ledger.environment().empty());
    QVERIFY(ledger.lightSteps().empty());
    RecordingTableModel model;
    QVERIFY(model.open(path, 6));
    // Row 199 carries the jump in the ledger fixture; with no ledger present it must have no mark.
    QCOMPARE(model.data(model.index(199, 0), RecordingTableModel::MarkRole), QVariant());
}

QTEST_GUILESS_MAIN(TestRecordingLedger)
#include "tst_recordingledger.moc"
