// The research exports of the menu "File" and the box "Vai a" of the main
// window, driven through their widgets offscreen.

#include "fakes/MainWindowRig.h"
#include "core/Database.h"
#include "platform/AppPaths.h"
#include "app/MainWindow.h"
#include "engine/schedule/Scheduler.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace zelvane;
using namespace zelvane::test;

namespace {

// Pads text with spaces to exactly 513 bytes. For example, "prova" gets 508 spaces. recording()
// builds every text field of the file this way.
QByteArray field(const QByteArray &text)
{
    return text + QByteArray(513 - text.size(), ' ');
}

// Data records stamped as given, "dd/mm/yyyy-hh:mm:ss".
QByteArray recording(const QList<QByteArray> &stamps)
{
    // The header is two padded fields and 1026 zero bytes, 2052 bytes in all. Each stamp then
    // appends a record of the same 2052 bytes: 512 bytes of value 100, a dash, 512 of value 128, a
    // dash, 513 zeros, and a padded field holding "0" followed by the stamp.
    QByteArray bytes = field("prova") + field("11/12/2026 23:59:20:100:0:20") + QByteArray(1026, '\0');
    for (const QByteArray &stamp : stamps)
        bytes += QByteArray(512, char(100)) + '-' + QByteArray(512, char(128)) + '-' + QByteArray(513, '\0')
                 + field("0" + stamp);
    return bytes;
}

// Eight stamps five seconds apart, six on 11/12/2026 and two on 12/12/2026, so the recording
// crosses midnight. The go-to rows below pick times on both sides of it and one past the last
// stamp.
const QList<QByteArray> kMidnight = {"11/12/2026-23:59:30", "11/12/2026-23:59:35", "11/12/2026-23:59:40",
                                     "11/12/2026-23:59:45", "11/12/2026-23:59:50", "11/12/2026-23:59:55",
                                     "12/12/2026-00:00:00", "12/12/2026-00:00:05"};

// Adds to the shared main-window rig a lookup of the entries in the "File" menu.
struct Harness : MainWindowRig
{
    // Walks the menu bar for the menu titled "File" and returns its first entry whose text matches
    // exactly. It returns null when either is missing, so the export test checks it before
    // triggering.
    QAction *fileEntry(const QString &text) const
    {
        for (QAction *menu : form->menuBar()->actions())
            if (menu->text() == QLatin1String("File"))
                for (QAction *a : menu->menu()->actions())
                    if (a->text() == text)
                        return a;
        return nullptr;
    }
};

} // namespace

class TestMainWindowExport : public QObject
{
    Q_OBJECT

private slots:
    void exportsFromTheFileMenu();
    void refusedExportSaysWhy();
    void goToADateAndTime_data();
    void goToADateAndTime();
    void goToStartsAnIdlePlayback();
};

void TestMainWindowExport::exportsFromTheFileMenu()
{
    Harness h;
    const QString rec = h.write(QStringLiteral("notte.txt"), recording(kMidnight));
    {
        // The block scope releases the database before the window is driven. The mark on record 4
        // and its note must already be stored, since the EDF+ run looks for the note text in its
        // output.
        Database db(h.dir.filePath(QStringLiteral("zelvane.mdb")));
        QVERIFY(db.connectDatabase());
        QVERIFY(db.insertMark(QStringLiteral("notte.txt"), 4));
        QVERIFY(db.updateMarkNote(QStringLiteral("notte.txt"), 4, QStringLiteral("foglia mossa")));
        db.release();
    }

    QAction *csv = h.fileEntry(QStringLiteral("Esporta CSV..."));
    QAction *edf = h.fileEntry(QStringLiteral("Esporta EDF+..."));
    QVERIFY(csv && edf);
    // Each run pairs a menu entry with its output path and a byte string its file must contain: a
    // CSV data line for the CSV export, and the mark note for the EDF+ one.
    struct Run
    {
        QAction *entry;
        QString out;
        QByteArray expected;
    } runs[] = {{csv, h.dir.filePath(QStringLiteral("notte.csv")), "0,2026-12-11 23:59:24.880,3,2.34375,0\n"},
                {edf, h.dir.filePath(QStringLiteral("notte.edf")), "foglia mossa"}};
    for (const Run &run : runs) {
        // Clearing the prompt log on each run lets the check below count only this export's
        // completion message.
        h.prompts.shown.clear();
        // The two queued answers are taken in order: first the recording to export, then the file
        // to write.
        h.prompts.answers.push_back(QVariant::fromValue(FileChoice{rec, QStringLiteral("notte.txt")}));
        h.prompts.answers.push_back(QVariant::fromValue(FileChoice{run.out, QFileInfo(run.out).fileName()}));
        run.entry->trigger();
        // Checked right after trigger, before any event is processed. The export is still running,
        // so the CSV entry is disabled and the progress dialog exists even when the EDF+ entry
        // started it.
        QVERIFY(!csv->isEnabled()); // one export at a time
        QVERIFY(h.form->findChild<QProgressDialog *>(QStringLiteral("exportProgress")));
        // QTRY runs the event loop until the completion message arrives, which also lets the
        // export finish.
        QTRY_COMPARE(h.prompts.shown.size(), 1);
        // Both formats report the same counts; the 8 records are the eight stamps of kMidnight.
        QCOMPARE(h.prompts.shown.first(),
                 QStringLiteral("Esportazione completata: %1\n8 record, 4096 letture per canale.").arg(run.out));
        // Enabled again once the export has ended, so the next run's trigger is accepted.
        QVERIFY(csv->isEnabled());
        QFile out(run.out);
        QVERIFY(out.open(QIODevice::ReadOnly));
        QVERIFY2(out.readAll().contains(run.expected), qPrintable(run.out));
    }
    // Across both runs no prompt was counted as unexpected.
    QCOMPARE(h.prompts.unexpected, 0);
    // The progress dialog can outlive the message until more events run, hence QTRY.
    QTRY_VERIFY(!h.form->findChild<QProgressDialog *>(QStringLiteral("exportProgress")));
}

void TestMainWindowExport::refusedExportSaysWhy()
{
    Harness h;
    const QByteArray bytes = recording(kMidnight);
    const QString rec = h.write(QStringLiteral("notte.txt"), bytes);
    // Both answers name the recording itself, so the chosen output file is the input file.
    h.prompts.answers.push_back(QVariant::fromValue(FileChoice{rec, QStringLiteral("notte.txt")}));
    h.prompts.answers.push_back(QVariant::fromValue(FileChoice{rec, QStringLiteral("notte.txt")}));
    h.prompts.shown.clear();
    h.fileEntry(QStringLiteral("Esporta CSV..."))->trigger();
    // Checked without waiting: the refusal comes at once, before any export starts, as a single
    // message saying why.
    QCOMPARE(h.prompts.shown.size(), 1);
    QVERIFY2(h.prompts.shown.first().contains(QStringLiteral("è la registrazione stessa")),
             qPrintable(h.prompts.shown.first()));
    // A refused export leaves no progress dialog and keeps the entry enabled.
    QVERIFY(!h.form->findChild<QProgressDialog *>(QStringLiteral("exportProgress")));
    QVERIFY(h.fileEntry(QStringLiteral("Esporta CSV..."))->isEnabled());
    QFile f(rec);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The recording is byte for byte as written, so nothing was written over it.
    QCOMPARE(f.readAll(), bytes);
}

void TestMainWindowExport::goToADateAndTime_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("record"); // 0: no jump
    QTest::addColumn<QString>("message");
    QTest::newRow("before midnight") << "11/12/2026 23:59:41" << 5 << "";
    // The rows at and after midnight check that records are counted past the date change: 00:00:00
    // gives 8 and 00:00:03 gives 9.
    QTest::newRow("on midnight") << "12/12/2026 00:00:00" << 8 << "";
    QTest::newRow("after midnight") << "12/12/2026 00:00:03" << 9 << "";
    // 00:00:06 is past the last stamp, 00:00:05, so no record reaches it and the message repeats
    // the typed time.
    QTest::newRow("too late") << "12/12/2026 00:00:06" << 0
                              << "Nessun record della registrazione arriva alle 12/12/2026 00:00:06: la registrazione "
                                 "finisce prima.";
    // 31 November does not exist, so the text gives no valid date and the message shows the
    // expected format.
    QTest::newRow("not a date") << "31/11/2026 10:00:00" << 0
                                << "Data e ora non valide: scrivere gg/mm/aaaa hh:mm:ss, per esempio 11/12/2026 "
                                   "10:15:30";
}

void TestMainWindowExport::goToADateAndTime()
{
    QFETCH(QString, typed);
    QFETCH(int, record);
    QFETCH(QString, message);
    Harness h;
    const QString rec = h.write(QStringLiteral("notte.txt"), recording(kMidnight));
    // Play takes the queued recording, so the jump is tried during a running playback.
    h.prompts.answers.push_back(QVariant::fromValue(FileChoice{rec, QStringLiteral("notte.txt")}));
    h.child(QStringLiteral("playButton"))->click();
    QVERIFY(h.form->playback().isPlaying());
    // Kept to show that a refused jump leaves the position where it was.
    const int before = h.form->playback().recordNumber();
    h.prompts.shown.clear();

    // The text is set directly and then the button is clicked, so the jump is read from the box on
    // the click.
    h.child<QLineEdit>(QStringLiteral("goToBox"))->setText(typed);
    h.child(QStringLiteral("goToButton"))->click();
    if (record == 0) {
        QCOMPARE(h.prompts.shown, QStringList{message});
        QCOMPARE(h.form->playback().recordNumber(), before);
        return;
    }
    QVERIFY(h.prompts.shown.isEmpty());
    QCOMPARE(h.form->playback().recordNumber(), record);
    // The window has moved the position, and the scroll bar and record box show it, while the jump
    // itself stays pending until the next step.
    QVERIFY(h.form->playback().jumpPending());
    QCOMPARE(h.child<QScrollBar>(QStringLiteral("positionScrollBar"))->value(), record);
    QCOMPARE(h.child<QLineEdit>(QStringLiteral("recordNumberBox"))->text(), QString::number(record));
    // The next pass draws from there.
    h.clock.advance(10);
    // The step after 10 on the fake clock moves past the target, so the number is one more than
    // it.
    h.form->playback().step();
    QCOMPARE(h.form->playback().recordNumber(), record + 1);
}

void TestMainWindowExport::goToStartsAnIdlePlayback()
{
    Harness h;
    // The recording is set as current without Play, so the playback is idle when the go-to is
    // asked.
    h.form->currentRecording().set(h.write(QStringLiteral("notte.txt"), recording(kMidnight)), QStringLiteral("notte.txt"));
    QVERIFY(!h.form->playback().isPlaying());
    h.child<QLineEdit>(QStringLiteral("goToBox"))->setText(QStringLiteral("11/12/2026 23:59:50"));
    // Also while the scheduler waits for its start, as Play.
    QVERIFY(h.form->scheduler().prepareStart({"23", "58", "00", "01", "24", "00"}));
    // The schedule now waits for its start; the go-to must still start the playback.
    QVERIFY(h.form->scheduler().start(h.dir.filePath("serra.txt")));
    QCOMPARE(h.form->scheduler().phase(), Scheduler::Phase::Waiting);
    h.prompts.shown.clear();
    // Return in the box gives the same go-to as the button.
    QTest::keyClick(h.child<QLineEdit>(QStringLiteral("goToBox")), Qt::Key_Return);
    QCOMPARE(h.prompts.shown, QStringList{});
    QVERIFY(h.form->playback().isPlaying());
    // 23:59:50 lands on record 6, and the scroll bar shows it too.
    QCOMPARE(h.form->playback().recordNumber(), 6);
    QCOMPARE(h.child<QScrollBar>(QStringLiteral("positionScrollBar"))->value(), 6);
}

QTEST_MAIN(TestMainWindowExport)
#include "tst_mainwindowexport.moc"
