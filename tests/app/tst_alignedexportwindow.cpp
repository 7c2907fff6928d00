// "Esporta CSV..." and "Esporta EDF+..." with several recordings chosen: one
// file on one time axis, the same bytes as the command line writes, and the
// window says what the command line says on stderr.

#include "fakes/CliProcess.h"
#include "fakes/MainWindowRig.h"
#include "engine/LedgerFixture.h"

#include <QAction>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTest>

using namespace zelvane;
using namespace zelvane::test;

class TestAlignedExportWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void severalRecordingsAsTheCommandLineWrites_data();
    void severalRecordingsAsTheCommandLineWrites();
};

// Each row names the value passed to --format, the objectName of the menu action, and a phrase
// that only that format's summary contains.
void TestAlignedExportWindow::severalRecordingsAsTheCommandLineWrites_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("summary");
    QTest::newRow("csv") << "csv" << "exportCsvAction" << "righe su un solo asse dei tempi";
    QTest::newRow("edf") << "edf" << "exportEdfAction" << "blocchi di dati da";
}

void TestAlignedExportWindow::severalRecordingsAsTheCommandLineWrites()
{
    QFETCH(QString, format);
    QFETCH(QString, action);
    QFETCH(QString, summary);
    MainWindowRig h;
    // One recording has a ledger and one is given an empty ledger, so the message must report both
    // ways of aligning.
    const QString withLedger = writeLedgerRecording(h.dir.path(), QStringLiteral("serra"));
    const QString stampsOnly = writeLedgerRecording(h.dir.path(), QStringLiteral("davanzale"), QByteArray());
    const QString out = h.dir.filePath(QStringLiteral("insieme.") + format);

    // The action is found by objectName, and one variable serves both rows.
    auto *csv = h.form->findChild<QAction *>(action);
    QVERIFY(csv);
    // The list is cleared so that the export's closing message is the only one counted.
    h.prompts.shown.clear();
    // The answers come first as the recordings to export, then as the output file.
    h.prompts.answers.push_back(QStringList{withLedger, stampsOnly});
    h.prompts.answers.push_back(QVariant::fromValue(FileChoice{out, QFileInfo(out).fileName()}));
    csv->trigger();
    // While the export runs, the action stays disabled and a progress dialog named exportProgress
    // is up; QTRY_COMPARE then polls until the message arrives.
    QVERIFY(!csv->isEnabled()); // one export at a time
    QVERIFY(h.form->findChild<QProgressDialog *>(QStringLiteral("exportProgress")));
    QTRY_COMPARE(h.prompts.shown.size(), 1);
    QVERIFY(csv->isEnabled());
    const QString said = h.prompts.shown.first();
    QVERIFY2(said.startsWith(QStringLiteral("Esportazione completata: %1\n").arg(out)), qPrintable(said));
    QVERIFY2(said.contains(summary), qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("(davanzale.txt): senza registro, allineata con i soli timbri al secondo")),
             qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("(serra.txt): allineata con il registro (2048 letture)")), qPrintable(said));
    QCOMPARE(h.prompts.unexpected, 0);

    const QString cliOut = h.dir.filePath(QStringLiteral("riga_di_comando.") + format);
    // The command line gets the same two recordings in the same order, with an output file of its
    // own.
    const CliRun run = runTool({QStringLiteral("export"), withLedger, stampsOnly, QStringLiteral("--format"), format,
                                QStringLiteral("--out"), cliOut});
    QCOMPARE(run.code, 0);
    QVERIFY(run.err.contains(QStringLiteral("aligned by its whole-second stamps")));
    const QByteArray window = readAll(out);
    // The output must be more than 2048 × 2 bytes, so two empty or nearly empty files cannot pass
    // the comparison.
    QVERIFY(window.size() > 2048 * 2);
    QCOMPARE(window, readAll(cliOut));
    // The progress dialog goes away once the export is over.
    QTRY_VERIFY(!h.form->findChild<QProgressDialog *>(QStringLiteral("exportProgress")));
}

QTEST_MAIN(TestAlignedExportWindow)
#include "tst_alignedexportwindow.moc"
