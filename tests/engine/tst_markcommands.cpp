/*
 * Tests the mark commands of the chart and the comment window against a database of marks:
 * stepping between marks, setting a mark by a chart click, showing notes during playback, deleting
 * all marks or one, and the texts the comment window opens with, lists and saves. Rig extends
 * MarksRig with a session activity, time scale, scripted recorder, fake clock, recording control
 * and chart trace, all wired into one MarkCommands; tests of the comment window alone use a bare
 * MarksRig. Prompts are scripted: answers are queued before a call and the texts shown are
 * compared after it. A translator giving English texts checks that comments saved from an English
 * window are stored as the Italian one stores them.
 */
#include "engine/live/ChartTrace.h"
#include "fakes/MarksFixtures.h"
#include "engine/review/MarkComment.h"
#include "engine/review/MarkCommands.h"
#include "engine/live/RecordingControl.h"
#include "fakes/FakeClock.h"
#include "fakes/ScriptedRecorder.h"

#include "engine/export/NotesExport.h"
#include "core/Cp1252.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QTranslator>
#include <QUuid>

using namespace zelvane;
using namespace zelvane::test;

namespace {

// Rows of a table for a title, counted on a connection of the test's own.
int countRows(const QString &dbPath, const QString &table, const QString &title)
{
    // A fresh connection name each call, so this count never shares or clashes with the connection
    // the database under test holds open.
    const QString name = QUuid::createUuid().toString();
    // Stays -1 when the file cannot be opened or the query fails, so a broken database is told
    // apart from zero rows.
    int n = -1;
    {
        // The handle lives only inside this block, so no QSqlDatabase still refers to the
        // connection when removeDatabase runs below.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dbPath);
        if (db.open()) {
            QSqlQuery q(db);
            // A table name cannot be bound, so it is pasted in; the title is bound, so titles with
            // quotes such as the Rig's own go through unchanged.
            q.prepare(QStringLiteral("SELECT count(*) FROM %1 WHERE NomeFile = ?").arg(table));
            q.addBindValue(title);
            if (q.exec() && q.next())
                n = q.value(0).toInt();
        }
    }
    // Drops the connection only after the handle above has gone out of scope.
    QSqlDatabase::removeDatabase(name);
    return n;
}

// Members are built in declaration order, and each later one takes references to earlier ones, so
// the order here must be kept.
struct Rig : MarksRig
{
    SessionActivity activity;
    TimeScale scale;
    ScriptedRecorder recorder;
    FakeClock clock;
    // Built from the scale's settings, the recorder, the clock and the prompts declared above it.
    RecordingControl control{scale.settings(), recorder, clock, prompts};
    // A reference into the control's current recording; it stays valid as long as the Rig.
    CurrentRecording &current = control.current();
    ChartTrace chart{scale};
    // Takes the activity, control, database, prompts and chart, so it comes last.
    MarkCommands marks{activity, control, *db, prompts, chart};

    Rig()
    {
        chart.keepStrokes(false);
        // The title holds both single and double quotes, so every query the tests make on it must
        // carry them through intact.
        current.set(path(QStringLiteral("Pianta 'A' \"1\".txt")), QStringLiteral("Pianta 'A' \"1\".txt"));
    }
    // Inserts one mark per record number, all for the current recording's title.
    void addMarks(std::initializer_list<int> records)
    {
        for (int r : records)
            db->insertMark(current.title(), r);
    }
};

// The English window's texts of the comment box, as the translation gives them.
class EnglishComments : public QTranslator
{
public:
    // Reports texts present although no file is loaded; the texts come from translate below.
    bool isEmpty() const override { return false; }
    // An empty result leaves the source text as it is, so only the strings matched here turn
    // English.
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        const QString text = QString::fromUtf8(source);
        // Only the text shown when no mark has a comment is translated in the Texts context.
        if (qstrcmp(context, "zelvane::Texts") == 0
            && text == QStringLiteral("Non sono stati inseriti dei mark su questa registrazione..."))
            return QStringLiteral("No marks have been set on this recording...");
        // Every other context keeps its Italian source text.
        if (qstrcmp(context, "zelvane::MarkComment") != 0)
            return {};
        // The header the comment window puts before each record number.
        if (text == QStringLiteral("n° record="))
            return QStringLiteral("record no.=");
        // The line the window opens with on a mark that has no comment yet.
        if (text == QStringLiteral("è stato inserito un mark, ma senza nessun commento. Inserire un commento..."))
            return QStringLiteral("a mark has been set, but without a comment. Write a comment...");
        return {};
    }
};

} // namespace

class TestMarkCommands : public QObject
{
    Q_OBJECT

private slots:
    void stepsToNearestMark_data();
    void stepsToNearestMark();
    void chartClick_data();
    void chartClick();
    void chartClickOnDamagedDatabaseSaysSo();
    void showMarkNoteOncePerScreen();
    void showNoteQuestion();
    void deleteAllMarks();
    void deleteAllKeepsRecordingBeingWritten();
    void listMarksNeedsRecording();
    void commentWindowIsForTheMarkSet();

    void commentWindowOpeningText_data();
    void commentWindowOpeningText();
    void listAllComments();
    void saveCommentStoresExactText_data();
    void saveCommentStoresExactText();
    void saveCommentEdgeCases();
    void englishWindowStoresWhatItalianStores();
    void deleteOneMark();
};

// Marks are set at records 5, 40 and 90; expected is the record signalled, or 0 when no signal may
// come.
void TestMarkCommands::stepsToNearestMark_data()
{
    QTest::addColumn<int>("displayed");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("expected"); // 0: no move

    // Stepping back from 40 skips 40 itself and lands on the nearest mark below it.
    QTest::newRow("back from 40") << 40 << false << 5;
    QTest::newRow("forward from 40") << 40 << true << 90;
    // No mark lies below 5, so nothing is signalled.
    QTest::newRow("back from first") << 5 << false << 0;
    QTest::newRow("forward from last") << 90 << true << 0;
    // From 60, between marks, back goes to 40, not to 5.
    QTest::newRow("back between") << 60 << false << 40;
    QTest::newRow("forward from before all") << 1 << true << 5;
}

void TestMarkCommands::stepsToNearestMark()
{
    QFETCH(int, displayed);
    QFETCH(bool, forward);
    QFETCH(int, expected);

    Rig rig;
    rig.addMarks({90, 5, 40});
    // Had titles not been kept apart, stepping forward from 40 would find this 41; the expected 90
    // shows only the current title's marks count.
    rig.db->insertMark(QStringLiteral("other.txt"), 41); // another recording's mark
    rig.chart.setDisplayedRecord(displayed);
    QSignalSpy found(&rig.marks, &MarkCommands::markFound);

    forward ? rig.marks.nextMarkClicked() : rig.marks.previousMarkClicked();

    if (expected == 0) {
        QCOMPARE(found.count(), 0);
    } else {
        QCOMPARE(found.count(), 1);
        QCOMPARE(found.first().first().toInt(), expected);
    }
    // Stepping never prompts, not even when no mark lies that way.
    QVERIFY(rig.prompts.shown.isEmpty());
}

// Each row sets the tick, whether a recording is current, whether record 40 is marked already and
// the answer to the comment question, then what must follow.
void TestMarkCommands::chartClick_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("current");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QVariant>("answer");     // to "Vuoi inserire anche un commento?"
    QTest::addColumn<bool>("line");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("window");

    // An unticked click sets no flag, draws nothing and stores nothing.
    QTest::newRow("mark unticked") << false << true << false << QVariant() << false << 0 << false << false;
    // Without a current recording the line is still drawn, but no row is stored and nothing is
    // asked.
    QTest::newRow("no recording") << true << false << false << QVariant() << true << 0 << false << false;
    QTest::newRow("new mark, no comment") << true << true << false << QVariant(false) << true << 1 << true << false;
    QTest::newRow("new mark, comment") << true << true << false << QVariant(true) << true << 1 << true << true;
    // A mark already on record 40 is not stored twice, and the comment window opens without the
    // question.
    QTest::newRow("existing mark") << true << true << true << QVariant() << true << 1 << false << true;
}

void TestMarkCommands::chartClick()
{
    QFETCH(bool, ticked);
    QFETCH(bool, current);
    QFETCH(bool, existing);
    QFETCH(QVariant, answer);
    QFETCH(bool, line);
    QFETCH(int, rows);
    QFETCH(bool, asked);
    QFETCH(bool, window);

    Rig rig;
    const QString title = rig.current.title();
    if (existing)
        rig.addMarks({40});
    if (!current) {
        rig.current.clear();
    }
    if (answer.isValid())
        rig.prompts.answers.push_back(answer);
    rig.chart.setDisplayedRecord(40);
    QSignalSpy windows(&rig.marks, &MarkCommands::commentWindowRequested);
    QSignalSpy pauses(&rig.marks, &MarkCommands::pauseRequested);

    rig.marks.chartClicked(ticked);

    // The writer's flag for the next record follows the tick whatever else happens.
    QCOMPARE(rig.control.writer().markPending(), ticked);
    const std::vector<ChartStroke> strokes = rig.chart.takeStrokes();
    if (line) {
        QCOMPARE(strokes.size(), std::size_t(1));
        const ChartStroke &red = strokes.front();
        // One full-height vertical line at x 6000, from y 6000 up to 0.
        QCOMPARE(QLineF(red.x1, red.y1, red.x2, red.y2), QLineF(6000, 6000, 6000, 0));
        QCOMPARE(red.colour, 255u); // red 255, green 0, blue 0
    } else {
        QVERIFY(strokes.empty());
    }
    QCOMPARE(countRows(rig.db->filePath(), QStringLiteral("marker"), title), rows);
    QCOMPARE(rig.prompts.shown, asked ? QStringList{QStringLiteral("Vuoi inserire anche un commento?")} : QStringList{});
    QCOMPARE(windows.count(), window ? 1 : 0);
    // Opening the comment window also asks for, and gets, a pause of the session.
    QCOMPARE(pauses.count(), window ? 1 : 0);
    QCOMPARE(rig.activity.isPaused(), window);
    // False here asks for one mark's window; listing all marks asks with true.
    if (window)
        QCOMPARE(windows.first().first().toBool(), false);
    const std::vector<MarkRow> marks = rig.db->listMarks(title);
    if (rows == 1) {
        QCOMPARE(marks.front().numeroRecord, 40);
        // A mark set by a click has no note until one is saved.
        QVERIFY(!marks.front().markNote.has_value());
    }
}

// With the database broken the flag is still set, one message names the database file, and the
// comment question is never asked.
void TestMarkCommands::chartClickOnDamagedDatabaseSaysSo()
{
    Rig rig;
    rig.breakDatabase();
    rig.chart.setDisplayedRecord(3);
    rig.marks.chartClicked(true);
    QVERIFY(rig.control.writer().markPending()); // the record flag still marks the moment
    QCOMPARE(rig.prompts.shown.size(), 1);
    QVERIFY(rig.prompts.shown.first().contains(QStringLiteral("zelvane.mdb")));
    QVERIFY(!rig.prompts.shown.contains(QStringLiteral("Vuoi inserire anche un commento?")));
}

void TestMarkCommands::showMarkNoteOncePerScreen()
{
    Rig rig;
    rig.addMarks({40, 41});
    // The note keeps its own line break, which must reach the signal unchanged.
    rig.db->updateMarkNote(rig.current.title(), 40, QStringLiteral("foglia mossa\nall'improvviso"));
    QSignalSpy notes(&rig.marks, &MarkCommands::flyNoteChanged);

    rig.marks.showMarkNote(40, QStringLiteral("10:00:05"));
    QCOMPARE(notes.count(), 1);
    // Header with record number and time, a CRLF, then the note as stored.
    QCOMPARE(notes.first().first().toString(),
             QStringLiteral("n° Record 40 alle 10:00:05\r\nfoglia mossa\nall'improvviso"));
    QCOMPARE(rig.marks.lastNotedRecord(), std::optional<qint32>(40));

    // The same record again sends nothing; a mark without a note or no mark at all sends nothing
    // either, yet the last noted record still moves to 42.
    rig.marks.showMarkNote(40, QStringLiteral("10:00:09")); // same screen: no second look-up
    rig.marks.showMarkNote(41, QStringLiteral("10:00:10")); // mark without comment: text stays
    rig.marks.showMarkNote(42, QStringLiteral("10:00:15")); // no mark
    QCOMPARE(notes.count(), 1);
    QCOMPARE(rig.marks.lastNotedRecord(), std::optional<qint32>(42));

    // With an empty title nothing is looked up and the last noted record stays 42.
    rig.current.set(rig.current.path(), {});
    rig.marks.showMarkNote(40, QStringLiteral("10:00:20"));
    QCOMPARE(rig.marks.lastNotedRecord(), std::optional<qint32>(42));
}

void TestMarkCommands::showNoteQuestion()
{
    Rig rig;
    QSignalSpy visible(&rig.marks, &MarkCommands::flyNoteVisibleChanged);
    QSignalSpy notes(&rig.marks, &MarkCommands::flyNoteChanged);

    // Answering no to the question leaves the box hidden and the toggle off.
    rig.prompts.answers = {false};
    QVERIFY(!rig.marks.showNoteToggled(true));
    QCOMPARE(visible.takeFirst().first().toBool(), false);
    QCOMPARE(rig.prompts.shown, QStringList{QStringLiteral("Questa funzione permette di visualizzare le note inserite sui mark, attivo?")});

    // Answering yes shows the box with its help text in place of a note.
    rig.prompts.answers = {true};
    QVERIFY(rig.marks.showNoteToggled(true));
    QCOMPARE(visible.takeFirst().first().toBool(), true);
    QCOMPARE(notes.takeFirst().first().toString(), QStringLiteral("In questo riquadro vengono visualizzate le note inserite sui mark, mentre scorre la lettura dei dati"));

    QVERIFY(!rig.marks.showNoteToggled(false));
    QCOMPARE(visible.takeFirst().first().toBool(), false);
    QCOMPARE(rig.prompts.shown.size(), 2); // unticking asks nothing
}

// Two marks for one title, plus one for a title differing only in case.
void TestMarkCommands::deleteAllMarks()
{
    Rig rig;
    const QString path = rig.path(QStringLiteral("sub/Rosa d'inverno.txt"));
    rig.db->insertMark(QStringLiteral("Rosa d'inverno.txt"), 4);
    rig.db->insertMark(QStringLiteral("Rosa d'inverno.txt"), 9);
    rig.db->insertMark(QStringLiteral("rosa d'inverno.txt"), 9); // another title

    // A cancelled dialog leaves no current recording and deletes nothing.
    rig.prompts.answers = {QVariant::fromValue(FileChoice{})};
    // A cancelled file dialog leaves no current recording.
    rig.marks.deleteAllMarksClicked();
    QVERIFY(rig.current.path().isEmpty());
    // Shows the filter handed to the file dialog.
    QCOMPARE(rig.prompts.filters, QStringList{QStringLiteral("Text files (*.TXT)|*.txt")});

    // Choosing the file but answering no to the question deletes nothing.
    rig.prompts.answers = {QVariant::fromValue(choiceOf(path)), false};
    rig.marks.deleteAllMarksClicked();
    QCOMPARE(rig.db->listMarks(QStringLiteral("Rosa d'inverno.txt")).size(), 2u);

    rig.prompts.shown.clear();
    // The question names the whole path; the confirmation names only the file name.
    rig.prompts.answers = {QVariant::fromValue(choiceOf(path)), true};
    rig.marks.deleteAllMarksClicked();
    QCOMPARE(rig.prompts.shown,
             QStringList({QStringLiteral("Vuoi eliminare tutti i mark dal file di registrazione: ") + path,
                          QStringLiteral("Tutti i marker sono stati eliminati dal file di registrazione: Rosa "
                                         "d'inverno.txt")}));
    QVERIFY(rig.db->listMarks(QStringLiteral("Rosa d'inverno.txt")).empty());
    // The title differing in case keeps its mark, so titles are matched case by case.
    QCOMPARE(rig.db->listMarks(QStringLiteral("rosa d'inverno.txt")).size(), 1u);
    // The file chosen becomes the current recording.
    QCOMPARE(rig.current.path(), path);
    QCOMPARE(rig.current.title(), QStringLiteral("Rosa d'inverno.txt"));
}

// While a recording is being written, the file chosen for deletion does not replace it as current.
void TestMarkCommands::deleteAllKeepsRecordingBeingWritten()
{
    Rig rig;
    const QString writing = rig.current.title();
    rig.control.recordingOn();
    rig.prompts.answers = {QVariant::fromValue(choiceOf(rig.path(QStringLiteral("old.txt")))), true};
    rig.marks.deleteAllMarksClicked();
    QCOMPARE(rig.current.title(), writing);
    QCOMPARE(rig.prompts.shown.last(),
             QStringLiteral("Tutti i marker sono stati eliminati dal file di registrazione: old.txt"));
}

void TestMarkCommands::listMarksNeedsRecording()
{
    Rig rig;
    QSignalSpy windows(&rig.marks, &MarkCommands::commentWindowRequested);
    // With a current recording the window opens for all marks, the flag true.
    rig.marks.listMarksClicked();
    QCOMPARE(windows.count(), 1);
    QCOMPARE(windows.first().first().toBool(), true);

    // With an empty path only the message comes and no window opens.
    rig.current.setPath({});
    rig.marks.listMarksClicked();
    QCOMPARE(windows.count(), 1);
    QCOMPARE(rig.prompts.shown, QStringList{QStringLiteral("Per vedere i mark devi prima aprire un file")});
}

// The playback runs on while "Vuoi inserire anche un commento?" is open:
// the comment window asked for is the mark's that was set, not the screen's
// shown when the question is answered.
void TestMarkCommands::commentWindowIsForTheMarkSet()
{
    // Prompts that move the chart to record 1065 while the question is open, as the running
    // playback would.
    struct MovingPrompts : ScriptedPrompts
    {
        ChartTrace *chart = nullptr;
        bool askYesNo(const QString &text, const QString &title, Icon icon, bool defaultNo) override
        {
            chart->setDisplayedRecord(1065);
            return ScriptedPrompts::askYesNo(text, title, icon, defaultNo);
        }
    } moving;
    Rig rig;
    moving.chart = &rig.chart;
    moving.answers = {true};
    // A second MarkCommands built on the moving prompts; the Rig's own keeps the plain ones.
    MarkCommands marks{rig.activity, rig.control, *rig.db, moving, rig.chart};
    QSignalSpy windows(&marks, &MarkCommands::commentWindowRequested);
    rig.chart.setDisplayedRecord(1061);
    marks.chartClicked(true);
    QCOMPARE(windows.count(), 1);
    QCOMPARE(windows.first().at(1).toString(), rig.current.title());
    // Record 1061, shown at the click, is both the window's record and the one stored; 1065 gets
    // nothing.
    QCOMPARE(windows.first().at(2).toInt(), 1061);
    QCOMPARE(rig.db->findMark(rig.current.title(), 1061).size(), std::size_t(1));
    QVERIFY(rig.db->findMark(rig.current.title(), 1065).empty());
}

// A null comment string means no note is written; an empty one would still be written.
void TestMarkCommands::commentWindowOpeningText_data()
{
    QTest::addColumn<bool>("marked");
    QTest::addColumn<QString>("comment"); // null: no comment
    QTest::addColumn<QString>("expected");

    QTest::newRow("no mark") << false << QString()
                             << QStringLiteral("Non è stato nessun inserito mark in questo punto della registrazione "
                                               "- n° Record=40");
    QTest::newRow("no comment") << true << QString()
                                << QStringLiteral("n° record=40\r\nè stato inserito un mark, ma senza nessun "
                                                  "commento. Inserire un commento...");
    // A note comes back after its header with a CRLF added at its end.
    QTest::newRow("comment") << true << QStringLiteral("riga \"uno\"\nriga 'due'")
                             << QStringLiteral("n° record=40\r\nriga \"uno\"\nriga 'due'\r\n");
}

void TestMarkCommands::commentWindowOpeningText()
{
    QFETCH(bool, marked);
    QFETCH(QString, comment);
    QFETCH(QString, expected);

    MarksRig rig;
    const QString title = QStringLiteral("prova.txt");
    if (marked)
        rig.db->insertMark(title, 40);
    if (!comment.isNull())
        rig.db->updateMarkNote(title, 40, comment);
    // The test's own connection is let go before the window reads.
    rig.db->release(); // the window opens its own connection
    QCOMPARE(MarkComment(*rig.db, rig.prompts, title, 40).openingText(), expected);
    // An empty title gives an empty opening text.
    QCOMPARE(MarkComment(*rig.db, rig.prompts, QString(), 40).openingText(), QString());
}

void TestMarkCommands::listAllComments()
{
    MarksRig rig;
    const QString title = QStringLiteral("prova.txt");
    // The window is made before any mark exists, yet it reads the marks at each call.
    MarkComment window(*rig.db, rig.prompts, title, 1);
    rig.db->insertMark(title, 12);
    rig.db->insertMark(title, 3);
    // Marks without notes count as none: the no-marks text is returned.
    QCOMPARE(window.listAllText(), QStringLiteral("Non sono stati inseriti dei mark su questa registrazione..."));

    rig.db->insertMark(title, 30);
    rig.db->updateMarkNote(title, 30, QStringLiteral("trenta"));
    rig.db->updateMarkNote(title, 12, QStringLiteral("dodici"));
    // Only commented marks, by ascending record though 30 was commented first: each gives header,
    // note and CRLF, with another CRLF between entries; record 3 is left out.
    QCOMPARE(window.listAllText(), QStringLiteral("n° record=12\r\ndodici\r\n\r\nn° record=30\r\ntrenta\r\n"));
}

// Quotes, semicolons, accents, mixed line ends and leading blanks must all reach the row exactly
// as typed.
void TestMarkCommands::saveCommentStoresExactText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("quotes") << QStringLiteral("disse \"basta\" e poi ''; DROP TABLE marker; --");
    QTest::newRow("accents and breaks") << QStringLiteral("n° record=7\nè già più alta\r\nà ù €\n");
    QTest::newRow("leading blanks") << QStringLiteral("   rientro");
}

void TestMarkCommands::saveCommentStoresExactText()
{
    QFETCH(QString, text);
    MarksRig rig;
    // The title holds both kinds of quote, so it too must be bound and not pasted.
    const QString title = QStringLiteral("l'ultima \"prova\".txt");
    rig.db->insertMark(title, 7);
    MarkComment window(*rig.db, rig.prompts, title, 7);
    QCOMPARE(window.save(text), MarkComment::Saved::Yes);
    QCOMPARE(rig.prompts.shown, QStringList{QStringLiteral("Note salvate")});
    const std::vector<MarkRow> rows = rig.db->findMark(title, 7);
    QCOMPARE(rows.size(), 1u);
    QCOMPARE(rows.front().markNote.value_or(QStringLiteral("<null>")), text);
}

void TestMarkCommands::saveCommentEdgeCases()
{
    MarksRig rig;
    const QString title = QStringLiteral("prova.txt");
    MarkComment window(*rig.db, rig.prompts, title, 7);
    // Text of blanks only saves nothing, and so does text for a record with no mark; neither shows
    // a message nor adds a mark.
    QCOMPARE(window.save(QStringLiteral(" \n\t ")), MarkComment::Saved::Nothing);
    QCOMPARE(window.save(QStringLiteral("senza mark")), MarkComment::Saved::Nothing);
    QVERIFY(rig.prompts.shown.isEmpty());
    QVERIFY(rig.db->listMarks(title).empty());

    rig.db->insertMark(title, 7);
    // With the database broken after the mark exists, saving reports failure and says why in one
    // message.
    rig.breakDatabase();
    QCOMPARE(window.save(QStringLiteral("da non perdere")), MarkComment::Saved::Failed);
    QCOMPARE(rig.prompts.shown.size(), 1);
    QVERIFY(rig.prompts.shown.first().startsWith(QStringLiteral("Il commento non è stato salvato: ")));
}

// The box opens in English, the comment is typed under its opening text and
// saved: the database and the notes export hold what the Italian window
// would have stored.
void TestMarkCommands::englishWindowStoresWhatItalianStores()
{
    MarksRig rig;
    const QString title = QStringLiteral("prova.txt");
    rig.db->insertMark(title, 4);
    rig.db->release();
    EnglishComments english;
    QVERIFY(QCoreApplication::installTranslator(&english));
    MarkComment window(*rig.db, rig.prompts, title, 4);
    // "List all marks" with none commented is English on screen too.
    QCOMPARE(window.listAllText(), QStringLiteral("No marks have been set on this recording..."));
    // The English opening text carries the English header and hint.
    const QString opening = window.openingText();
    QCOMPARE(opening, QStringLiteral("record no.=4\r\na mark has been set, but without a comment. Write a comment..."));
    // Saved with typing under it, the note for record 4 is stored with its header and hint in
    // Italian.
    QCOMPARE(window.save(opening + QStringLiteral("\nla foglia si muove")), MarkComment::Saved::Yes);
    // The whole list saved onto another mark keeps its record numbers Italian.
    rig.db->insertMark(title, 9);
    MarkComment other(*rig.db, rig.prompts, title, 9);
    const QString list = other.listAllText();
    QVERIFY2(list.startsWith(QStringLiteral("record no.=4\r\n")), qPrintable(list));
    QCOMPARE(other.save(list), MarkComment::Saved::Yes);
    QCoreApplication::removeTranslator(&english);
    // Mark 9 holds the list header and mark 4's note, both now Italian, ending with the list's
    // CRLF.
    QCOMPARE(rig.db->findMark(title, 9).front().markNote.value_or(QString()),
             QStringLiteral("n° record=4\r\nn° record=4\r\nè stato inserito un mark, ma senza nessun commento. "
                            "Inserire un commento...\nla foglia si muove\r\n"));

    const QString italian = QStringLiteral("n° record=4\r\nè stato inserito un mark, ma senza nessun commento. "
                                           "Inserire un commento...\nla foglia si muove");
    QCOMPARE(rig.db->findMark(title, 4).front().markNote.value_or(QString()), italian);
    NotesExportContent content;
    QString error;
    // The notes export, encoded as CP1252, carries the Italian texts and none of the English ones.
    QVERIFY2(readNotesAndMarks(*rig.db, title, content, error), qPrintable(error));
    const QByteArray file = notesExportBytes(content);
    QVERIFY(file.contains(toCp1252(QStringLiteral("n° record=4\r\nn° record=4\r\nè stato inserito un mark"))));
    QVERIFY(!file.contains("record no."));
    QVERIFY(!file.contains("a mark has been set"));
}

void TestMarkCommands::deleteOneMark()
{
    MarksRig rig;
    const QString title = QStringLiteral("prova.txt");
    rig.db->insertMark(title, 7);
    rig.db->insertMark(title, 8);

    // No mark exists at record 9: after a yes, the not-found message follows and no text is
    // returned.
    MarkComment missing(*rig.db, rig.prompts, title, 9);
    rig.prompts.answers = {true};
    QCOMPARE(missing.deleteMark(), std::nullopt);
    QCOMPARE(rig.prompts.shown,
             QStringList({QStringLiteral("Vuoi togliere questo mark"), QStringLiteral("Il mark sul file:prova.txt N° record=9 non è stato "
                                                         "trovato, eliminazione non riuscita")}));

    MarkComment window(*rig.db, rig.prompts, title, 7);
    // Answering no returns nothing and keeps both marks.
    rig.prompts.answers = {false};
    QCOMPARE(window.deleteMark(), std::nullopt);
    QCOMPARE(rig.db->listMarks(title).size(), 2u);

    rig.prompts.answers = {true};
    // Answering yes deletes only record 7 and returns the confirmation text.
    QCOMPARE(window.deleteMark(), std::optional<QString>(QStringLiteral("Mark su record n°7 è stato elinimanato")));
    const std::vector<MarkRow> left = rig.db->listMarks(title);
    QCOMPARE(left.size(), 1u);
    QCOMPARE(left.front().numeroRecord, 8);
}

// Runs without a GUI; the core application is still there for installing the translator.
QTEST_GUILESS_MAIN(TestMarkCommands)
#include "tst_markcommands.moc"
