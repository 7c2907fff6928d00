// "Esporta CSV..." with several recordings chosen: one file on one time
// axis, the same bytes as the command line writes, and the window says what
// the command line says on stderr.

#include "fakes/CliProcess.h"
#include "fakes/MainWindowRig.h"
#include "engine/LedgerFixture.h"

#include <QAction>
#include <QProgressDialog>
#include <QTest>

using namespace zelvane;
using namespace zelvane::test;

class TestAlignedExportWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void severalRecordingsAsTheCommandLineWrites();
    void edfOfSeveralIsRefused();
};

void TestAlignedExportWindow::severalRecordingsAsTheCommandLineWrites()
{
    MainWindowRig h;
    const QString withLedger = writeLedgerRecording(h.dir.path(), QStringLiteral("serra"));
    const QString stampsOnly = writeLedgerRecording(h.dir.path(), QStringLiteral("davanzale"), QByteArray());
    const QString out = h.dir.filePath(QStringLiteral("insieme.csv"));

    auto *csv = h.form->findChild<QAction *>(QStringLiteral("exportCsvAction"));
    QVERIFY(csv);
    h.prompts.shown.clear();
    h.prompts.answers.push_back(QStringList{withLedger, stampsOnly});
    h.prompts.answers.push_back(QVariant::fromValue(FileChoice{out, QStringLiteral("insieme.csv")}));
    csv->trigger();
    QVERIFY(!csv->isEnabled()); // one export at a time
    QVERIFY(h.form->findChild<QProgressDialog *>(QStringLiteral("exportProgress")));
    QTRY_COMPARE(h.prompts.shown.size(), 1);
    QVERIFY(csv->isEnabled());
    const QString said = h.prompts.shown.first();
    QVERIFY2(said.startsWith(QStringLiteral("Esportazione completata: %1\n").arg(out)), qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("(davanzale.txt): senza registro, allineata con i soli timbri al secondo")),
             qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("(serra.txt): allineata con il registro (2048 letture)")), qPrintable(said));
    QCOMPARE(h.prompts.unexpected, 0);

    const QString cliOut = h.dir.filePath(QStringLiteral("riga_di_comando.csv"));
    const CliRun run = runTool({QStringLiteral("export"), withLedger, stampsOnly, QStringLiteral("--format"),
                                QStringLiteral("csv"), QStringLiteral("--out"), cliOut});
    QCOMPARE(run.code, 0);
    QVERIFY(run.err.contains(QStringLiteral("aligned by its whole-second stamps")));
    const QByteArray window = readAll(out);
    QVERIFY(window.size() > 2048 * 10);
    QCOMPARE(window, readAll(cliOut));
    QTRY_VERIFY(!h.form->findChild<QProgressDialog *>(QStringLiteral("exportProgress")));
}

void TestAlignedExportWindow::edfOfSeveralIsRefused()
{
    MainWindowRig h;
    const QString a = writeLedgerRecording(h.dir.path(), QStringLiteral("a"));
    const QString b = writeLedgerRecording(h.dir.path(), QStringLiteral("b"));
    h.prompts.shown.clear();
    h.prompts.answers.push_back(QStringList{a, b});
    h.form->findChild<QAction *>(QStringLiteral("exportEdfAction"))->trigger();
    QCOMPARE(h.prompts.shown, QStringList{QStringLiteral("Più registrazioni insieme si esportano in CSV: scegliere \"Esporta CSV...\".")});
    QCOMPARE(h.prompts.unexpected, 0);
}

QTEST_MAIN(TestAlignedExportWindow)
#include "tst_alignedexportwindow.moc"
