/*
 * Exercises the main window's mark, note, knob, recording-viewer and notes-export windows. Window
 * builds the main window on fakes in a temporary program folder, loads and shows it, makes kTitle
 * the current recording, and opens its own Database on the same zelvane.mdb. Tests can therefore
 * seed marks and notes directly and read back what the windows stored. Scripted answers are
 * consumed in the order the windows ask, and prompts.shown keeps each message for checking.
 */
#include "fakes/FakeClock.h"
#include "fakes/MarksFixtures.h"
#include "fakes/ScriptedRecorder.h"
#include "platform/AppPaths.h"
#include "app/MainWindow.h"
#include "app/RecordingViewerWindow.h"
#include "app/MarkCommentWindow.h"
#include "app/NotesWindow.h"
#include "app/KnobsWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QDial>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace zelvane;
using namespace zelvane::test;

namespace {

// Holds an apostrophe and double quotes, so every title the windows store or look up carries both
// characters.
const QString kTitle = QStringLiteral("Ficus l'\"alto\".txt");

// The main window on fakes, its program folder (and database) in a
// temporary folder, with a recording current.
struct Window
{
    QTemporaryDir dir;
    FakeClock clock;
    ScriptedRecorder recorder;
    ScriptedPrompts prompts;
    std::unique_ptr<MainWindow> form;
    std::unique_ptr<Database> db; // the test's own look at the same file

    Window()
    {
        setProgramFolder(dir.path());
        // The start-up update question is answered No before the window is built, so no check
        // runs.
        prompts.answers.push_back(false); // no update check
        form = std::make_unique<MainWindow>(recorder, clock, prompts);
        form->load();
        form->show();
        // No file is written at this path; the tests use only the current title and path.
        form->currentRecording().set(path(kTitle), kTitle);
        db = std::make_unique<Database>(path(QStringLiteral("zelvane.mdb")));
    }
    SessionActivity &activity() { return form->activity(); }
    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }

    template<typename T>
    T *child(const char *name) const
    {
        T *c = form->findChild<T *>(QLatin1String(name));
        // qFatal stops the whole run and names the missing control, rather than returning a null
        // pointer to the caller.
        if (!c)
            qFatal("no control %s", name);
        return c;
    }
    void click(const char *button) { QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton); }
    void trigger(const char *menu) { child<QAction>(menu)->trigger(); }
    void clickChart()
    {
        QWidget *chart = child<QWidget>("chartView");
        // The mark line's position comes from the displayed record, not from this click point, as
        // the first test shows by finding it at the chart's middle.
        QTest::mouseClick(chart, Qt::LeftButton, {}, QPoint(20, 20));
    }
    QString flyNote() { return child<QPlainTextEdit>("markNoteBox")->toPlainText(); }
};

template<typename W>
W *button(QWidget *window, const char *name)
{
    // Unlike Window::child, this searches the given window and returns null when nothing matches.
    return window->findChild<W *>(QLatin1String(name));
}

} // namespace

class TestMarksWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void chartClickMarksAndComments();
    void commentWindowSavesAndDeletes();
    void listMarksWindow();
    void markStepsMoveThePlaybackOnly();
    void showNoteBoxDuringSession();
    void notesWindow();
    void knobWindowSavesKnobValues();
    void viewerListsRecording();
    void viewerNumberColumnFitsSevenDigits();
    void exportOfMissingRecording();
    void openCommentWindowGivesWayToTheNewMark();
    void exportLeavesTheCurrentRecording();
};

void TestMarksWindows::chartClickMarksAndComments()
{
    Window w;
    // With record 40 on screen, a new mark belongs to record 40.
    w.form->trace().setDisplayedRecord(40);
    const QImage before = w.form->chartSurface().image();

    // With the mark box unticked, a click changes neither the chart nor the writer's pending mark.
    w.clickChart(); // "mark" unticked
    QCOMPARE(w.form->chartSurface().image(), before);
    QVERIFY(!w.form->recordingControl().writer().markPending());

    w.child<QCheckBox>("markBox")->setChecked(true);
    // Yes to the question whether to add a comment, which opens the comment window.
    w.prompts.answers = {true};
    w.clickChart();
    QVERIFY(w.form->recordingControl().writer().markPending());
    // A red line from the bottom edge to the top, at half the width.
    const QImage &after = w.form->chartSurface().image();
    // Checks the top row, a third of the way down and the bottom row, allowing one pixel either
    // side of the x for time 6000.
    const int middle = qRound(w.form->chartSurface().toPixel(6000, 0).x());
    for (int y : {0, after.height() / 3, after.height() - 1}) {
        int x = middle - 1;
        while (x <= middle + 1 && after.pixelColor(x, y) != QColor(255, 0, 0))
            ++x;
        QVERIFY2(x <= middle + 1, qPrintable(QStringLiteral("no red at y=%1").arg(y)));
    }
    QCOMPARE(w.prompts.shown.last(), QStringLiteral("Vuoi inserire anche un commento?"));
    // Setting a mark pauses the session and turns the pause button yellow.
    QVERIFY(w.activity().isPaused());
    QCOMPARE(w.child<QPushButton>("pauseButton")->palette().color(QPalette::Button), QColor(255, 255, 0));

    auto *window = w.form->findChild<MarkCommentWindow *>();
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("Commento su mark"));
    QCOMPARE(window->commentBox->toPlainText(),
             QStringLiteral("n° record=40\nè stato inserito un mark, ma senza nessun commento. Inserire un commento..."));
    const QStringList captions = {window->clearButton->text(), window->listButton->text(), window->deleteButton->text(),
                                  window->saveButton->text(), window->exitButton->text()};
    QCOMPARE(captions, QStringList({"Clear", "Lista tutti i mark", "Elimina", "Salva", "Esci"}));
    // The mark is stored at once, before any comment is written.
    QCOMPARE(w.db->listMarks(kTitle).size(), 1u);

    // A second click on the same screen opens the same mark, adds nothing.
    w.activity().setPaused(false);
    const int asked = w.prompts.shown.size();
    w.clickChart();
    // No new question is asked: the record already has a mark, so the existing window serves and
    // no second window opens.
    QCOMPARE(w.prompts.shown.size(), asked);
    QVERIFY(w.activity().isPaused());
    QCOMPARE(w.db->listMarks(kTitle).size(), 1u);
    QCOMPARE(w.form->findChildren<MarkCommentWindow *>().size(), 1);
}

void TestMarksWindows::commentWindowSavesAndDeletes()
{
    Window w;
    // Seeded directly, so the click finds an existing mark and asks nothing.
    w.db->insertMark(kTitle, 12);
    w.form->trace().setDisplayedRecord(12);
    w.child<QCheckBox>("markBox")->setChecked(true);
    w.clickChart(); // existing mark: straight to the window
    auto *window = w.form->findChild<MarkCommentWindow *>();
    QVERIFY(window);

    // The window keeps to its mark when the playback moves on.
    w.form->trace().setDisplayedRecord(13);
    const QString comment = QStringLiteral("n° record=12\nè \"piegata\"\nall'alba");
    window->commentBox->setPlainText(comment);
    QTest::mouseClick(window->saveButton, Qt::LeftButton);
    QCOMPARE(w.prompts.shown.last(), QStringLiteral("Note salvate"));
    QCOMPARE(w.db->findMark(kTitle, 12).front().markNote.value_or(QString()), comment);

    // Yes to the delete confirmation.
    w.prompts.answers = {true};
    QTest::mouseClick(window->deleteButton, Qt::LeftButton);
    QCOMPARE(w.flyNote(), QStringLiteral("Mark su record n°12 è stato elinimanato"));
    QVERIFY(w.db->listMarks(kTitle).empty());

    // A comment that cannot be stored stays in the box.
    w.db->insertMark(kTitle, 12);
    // The test's own connection is released so the file can be overwritten with 4096 bytes of 'x',
    // on which the window's save must fail.
    w.db->release();
    writeBytes(w.path(QStringLiteral("zelvane.mdb")), QByteArray(4096, 'x'));
    window->commentBox->setPlainText(QStringLiteral("da non perdere"));
    QTest::mouseClick(window->saveButton, Qt::LeftButton);
    QVERIFY(w.prompts.shown.last().startsWith(QStringLiteral("Il commento non è stato salvato: ")));
    QCOMPARE(window->commentBox->toPlainText(), QStringLiteral("da non perdere"));

    QTest::mouseClick(window->clearButton, Qt::LeftButton);
    QVERIFY(window->commentBox->toPlainText().isEmpty());
    QTest::mouseClick(window->exitButton, Qt::LeftButton);
    // Exit removes the window through a deferred delete, so posted deletions are processed before
    // checking that it is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!w.form->findChild<MarkCommentWindow *>());
}

void TestMarksWindows::listMarksWindow()
{
    Window w;
    w.db->insertMark(kTitle, 30);
    // Inserted out of order: the list below is sorted by record number, with 4 before 30.
    w.db->insertMark(kTitle, 4);
    w.db->updateMarkNote(kTitle, 30, QStringLiteral("trenta"));
    w.db->updateMarkNote(kTitle, 4, QStringLiteral("quattro\nrighe"));
    w.click("markListButton");
    auto *window = w.form->findChild<MarkCommentWindow *>();
    QVERIFY(window);
    // Opened from the list button with no mark chosen, so saving and deleting are disabled.
    QVERIFY(!window->saveButton->isEnabled());
    QVERIFY(!window->deleteButton->isEnabled());
    QTest::mouseClick(window->listButton, Qt::LeftButton);
    QCOMPARE(window->commentBox->toPlainText(),
             QStringLiteral("n° record=4\nquattro\nrighe\n\nn° record=30\ntrenta\n"));

    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // With no current path, the list button only shows a message.
    w.form->currentRecording().setPath({});
    w.click("markListButton");
    QCOMPARE(w.prompts.shown.last(), QStringLiteral("Per vedere i mark devi prima aprire un file"));
}

void TestMarksWindows::markStepsMoveThePlaybackOnly()
{
    Window w;
    // While the live chart runs there is no playback to move.
    Q_EMIT w.form->session().runningChanged(true);
    QVERIFY(!w.child<QPushButton>("previousMarkButton")->isEnabled());
    QVERIFY(!w.child<QPushButton>("nextMarkButton")->isEnabled());
    Q_EMIT w.form->session().runningChanged(false);
    // A schedule waiting for its start leaves them to the review.
    Q_EMIT w.form->recordingControl().recIndicatorChanged(true);
    QVERIFY(w.child<QPushButton>("previousMarkButton")->isEnabled());
    QVERIFY(w.child<QPushButton>("nextMarkButton")->isEnabled());

    w.db->insertMark(kTitle, 5);
    w.db->insertMark(kTitle, 90);
    w.form->trace().setDisplayedRecord(40);
    const std::int32_t written = w.form->recordingControl().writer().recordNumber();
    // From record 40 the previous mark is 5 and the next is 90; the writer's record number stays
    // as it was.
    w.click("previousMarkButton");
    QCOMPARE(w.form->playback().recordNumber(), 5);
    QCOMPARE(w.child<QLineEdit>("recordNumberBox")->text(), QStringLiteral("5"));
    w.click("nextMarkButton");
    QCOMPARE(w.form->playback().recordNumber(), 90);
    QCOMPARE(w.form->recordingControl().writer().recordNumber(), written);
}

void TestMarksWindows::showNoteBoxDuringSession()
{
    Window w;
    auto *box = w.child<QCheckBox>("showMarkNotesBox");
    auto *note = w.child<QPlainTextEdit>("markNoteBox");
    QVERIFY(box->isChecked());

    w.db->insertMark(kTitle, 3);
    w.db->updateMarkNote(kTitle, 3, QStringLiteral("apice mosso"));
    w.child<QLabel>("readingTimeLabel")->setText(QStringLiteral("10:00:05"));
    w.form->trace().setDisplayedRecord(3);
    // A live session that does not record: the current file is only the
    // last one played, and its notes are not this screen's.
    const QString before = w.flyNote();
    // Without recording, a new screen leaves the note text as it was.
    Q_EMIT w.form->session().chartChanged();
    QCOMPARE(w.flyNote(), before);
    w.form->recordingControl().recordingOn(); // the session records into the current file
    Q_EMIT w.form->session().chartChanged(); // the live session began a new screen
    // Built from the displayed record, the reading-time label and the mark's note.
    QCOMPARE(w.flyNote(), QStringLiteral("n° Record 3 alle 10:00:05\napice mosso"));
    // The next session starts without it.
    Q_EMIT w.form->session().runningChanged(true);
    QCOMPARE(w.flyNote(), QStringLiteral("In questo riquadro vengono visualizzate le note inserite sui mark, "
                                         "mentre scorre la lettura dei dati"));
    w.form->recordingControl().recordingEnd();

    // Unticking hides the box without asking; ticking asks, and a No answer leaves it unticked and
    // hidden.
    QTest::mouseClick(box, Qt::LeftButton); // untick: hidden, nothing asked
    QVERIFY(!box->isChecked());
    QVERIFY(note->isHidden());
    w.prompts.answers = {false};
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(!box->isChecked());
    QVERIFY(note->isHidden());
    w.prompts.answers = {true};
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(box->isChecked());
    QVERIFY(!note->isHidden());
    QCOMPARE(w.flyNote(), QStringLiteral("In questo riquadro vengono visualizzate le note inserite sui mark, "
                                         "mentre scorre la lettura dei dati"));
}

void TestMarksWindows::notesWindow()
{
    Window w;
    // The description uses CRLF line ends; the label shows them as plain newlines.
    w.form->currentRecording().setDescription(QStringLiteral("Nome del file:x.txt\r\ndata e ora creazione file: 11/12/2026\r\ncommento: c"));
    // Creates the recording's row with knob values, which the note is then added to.
    w.db->insertKnobs(kTitle, 1, 2, 3, 4);
    w.db->updateNote(kTitle, QStringLiteral("già \"scritta\"\ndue righe"));
    w.click("notesButton");
    auto *window = w.form->findChild<NotesWindow *>();
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("Zelvane - Note su registrazione"));
    QCOMPARE(window->fileInfoLabel->text(),
             QStringLiteral("Nome del file:x.txt\ndata e ora creazione file: 11/12/2026\ncommento: c"));
    QCOMPARE(window->noteBox->toPlainText(), QStringLiteral("già \"scritta\"\ndue righe"));

    window->noteBox->setPlainText(QStringLiteral("nuova\nnota"));
    QTest::mouseClick(window->saveButton, Qt::LeftButton);
    QCOMPARE(w.prompts.shown.last(), QStringLiteral("Note salvate"));
    const std::optional<RegInfoRow> row = w.db->findRegInfo(kTitle);
    QCOMPARE(row->regNote.value_or(QString()), QStringLiteral("nuova\nnota"));
    // The note save leaves the knob values in place: 4 is the last value given to insertKnobs.
    QCOMPARE(row->mR2, std::optional<int>(4));

    QTest::mouseClick(window->exitButton, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!w.form->findChild<NotesWindow *>());
    // Without a current path, Note shows a message and opens no window.
    w.form->currentRecording().setPath({});
    w.click("notesButton");
    QCOMPARE(w.prompts.shown.last(), QStringLiteral("Per inserire le note devi prima aprire un file"));
    QVERIFY(!w.form->findChild<NotesWindow *>());
}

void TestMarksWindows::knobWindowSavesKnobValues()
{
    Window w;
    KnobsWindow *knobs = w.form->knobWindow();
    knobs->g1Knob->setValue(7);
    QCOMPARE(knobs->g1Box->text(), QStringLiteral("7"));
    // Text typed into the box does not change the saved value; the knob's 7 is stored, as the
    // checks below show.
    knobs->g1Box->setText(QStringLiteral("3")); // typed over: the knob counts
    knobs->r2Knob->setValue(11);
    w.click("stopButton"); // Stop releases the connection; Salva opens a new one
    QTest::mouseClick(button<QPushButton>(knobs, "saveButton"), Qt::LeftButton);
    QCOMPARE(w.prompts.shown.last(), QStringLiteral("Regolazioni salvate"));
    std::optional<RegInfoRow> row = w.db->findRegInfo(kTitle);
    QVERIFY(row);
    QCOMPARE(row->mG1, std::optional<int>(7));
    QCOMPARE(row->mR2, std::optional<int>(11));

    // Without a current recording the Open dialog comes first; cancelling it
    // saves and shows nothing.
    w.form->currentRecording().clear();
    const int shown = w.prompts.shown.size();
    // An empty FileChoice cancels the Open dialog.
    w.prompts.answers = {QVariant::fromValue(FileChoice{})};
    QTest::mouseClick(button<QPushButton>(knobs, "saveButton"), Qt::LeftButton);
    QCOMPARE(w.prompts.shown.size(), shown);
    QCOMPARE(w.prompts.unexpected, 0);
}

void TestMarksWindows::viewerListsRecording()
{
    Window w;
    const QString path = w.path(QStringLiteral("rec.txt"));
    // A header and three data records; each record lists as 100 rows, giving 300.
    writeBytes(path, headerRecordBytes("11/12/2026 10:15:30:100:0:20", "pianta")
                         + dataRecordBytes(100, 128, "11/12/2026-10:15:35")
                         + dataRecordBytes(100, 128, "11/12/2026-10:15:40")
                         + dataRecordBytes(100, 128, "11/12/2026-10:15:45"));
    w.trigger("viewRecordingAction");
    auto *viewer = w.form->findChild<RecordingViewerWindow *>();
    QVERIFY(viewer && viewer->isVisible());
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Lettura file di registrazione"));

    // Yes to the viewer warning, then the file to read.
    w.prompts.answers = {true, QVariant::fromValue(choiceOf(path))};
    QTest::mouseClick(viewer->readButton, Qt::LeftButton);
    QVERIFY(w.prompts.shown.contains(kViewerWarning));
    QCOMPARE(viewer->sampleTable->model()->rowCount(), 300);
    QVERIFY(viewer->headerBox->toPlainText().startsWith(QStringLiteral("11/12/2026 10:15:30:100:0:20    ")));
    QCOMPARE(viewer->headerBox->toPlainText().count(u'\n'), 2);
    const QAbstractItemModel *model = viewer->sampleTable->model();
    // Row numbers count from 1, so the last of 300 rows reads 300.
    QCOMPARE(model->data(model->index(299, 0)).toString(), QStringLiteral("300"));
    QCOMPARE(model->data(model->index(299, 2)).toString(), QStringLiteral("2.34375"));

    // No to the warning keeps the list and the header text.
    const QString text = viewer->headerBox->toPlainText();
    // No to the warning: the earlier rows and header text stay.
    w.prompts.answers = {false};
    QTest::mouseClick(viewer->readButton, Qt::LeftButton);
    QCOMPARE(viewer->sampleTable->model()->rowCount(), 300);
    QCOMPARE(viewer->headerBox->toPlainText(), text);
    // The file read in the viewer does not become the current recording.
    QCOMPARE(w.form->currentRecording().title(), kTitle); // the viewer's choice is its own
}

// A recording of 10 000 records lists a million rows: the last row number
// shows whole.
void TestMarksWindows::viewerNumberColumnFitsSevenDigits()
{
    Window w;
    const QString path = w.path(QStringLiteral("lunga.txt"));
    writeBytes(path, headerRecordBytes("11/12/2026 10:15:30:100:0:20", "pianta"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Grows the file to the header plus 10 000 records of 2052 bytes; resize fills the added
        // bytes with zeros.
        QVERIFY(f.resize(10001LL * 2052));
    }
    w.trigger("viewRecordingAction");
    auto *viewer = w.form->findChild<RecordingViewerWindow *>();
    QVERIFY(viewer);
    w.prompts.answers = {true, QVariant::fromValue(choiceOf(path))};
    QTest::mouseClick(viewer->readButton, Qt::LeftButton);
    QCOMPARE(viewer->sampleTable->model()->rowCount(), 1000000);
    const int digits = viewer->sampleTable->fontMetrics().horizontalAdvance(QStringLiteral("1000000"));
    // At least the pixel width of 1000000 in the table's font, plus 8 pixels of margin.
    QVERIFY2(viewer->sampleTable->columnWidth(0) >= digits + 8,
             qPrintable(QStringLiteral("%1 < %2").arg(viewer->sampleTable->columnWidth(0)).arg(digits + 8)));
}

void TestMarksWindows::exportOfMissingRecording()
{
    Window w;
    // The file chosen for export does not exist; export reports this and creates nothing.
    w.prompts.answers = {QVariant::fromValue(choiceOf(w.path(QStringLiteral("manca.txt"))))};
    w.trigger("exportNotesAction");
    QVERIFY(w.prompts.shown.last().contains(QStringLiteral("non esiste")));
    QVERIFY(!QFileInfo::exists(w.path(QStringLiteral("manca.txt"))));
    QCOMPARE(w.prompts.unexpected, 0);
}

// A comment window left open from an earlier screen would save onto that
// screen's mark: the mark set now takes its place.
void TestMarksWindows::openCommentWindowGivesWayToTheNewMark()
{
    Window w;
    w.db->insertMark(kTitle, 12);
    w.db->insertMark(kTitle, 30);
    w.child<QCheckBox>("markBox")->setChecked(true);
    w.form->trace().setDisplayedRecord(12);
    w.clickChart(); // existing mark: straight to the window
    w.form->trace().setDisplayedRecord(30);
    // The first mark click paused the session, so it is unpaused before the second click.
    w.activity().setPaused(false);
    w.clickChart();
    // Only visible windows are counted: exactly one must remain, holding record 30.
    QList<MarkCommentWindow *> shown;
    for (MarkCommentWindow *window : w.form->findChildren<MarkCommentWindow *>())
        if (window->isVisible())
            shown << window;
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first()->comment().record(), 30);
    QCOMPARE(shown.first()->comment().title(), kTitle);
}

// Exporting notes reads one recording and writes another file: neither
// becomes the current recording, which RePlay and marks go on with.
void TestMarksWindows::exportLeavesTheCurrentRecording()
{
    Window w;
    const QString other = w.path(QStringLiteral("Pianta.txt"));
    QFile file(other);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(headerRecordBytes("11/12/2026 10:15:30:100:0:20", "pianta"));
    file.close();
    // First the recording to read, then the file to write the notes to.
    w.prompts.answers = {QVariant::fromValue(choiceOf(other)),
                         QVariant::fromValue(choiceOf(w.path(QStringLiteral("note.txt"))))};
    w.trigger("exportNotesAction");
    QCOMPARE(w.prompts.shown.last(), QStringLiteral("Completato "));
    // The current path and title are still the ones Window set.
    QCOMPARE(w.form->currentRecording().path(), w.path(kTitle));
    QCOMPARE(w.form->currentRecording().title(), kTitle);
}

QTEST_MAIN(TestMarksWindows)
#include "tst_marks.moc"
