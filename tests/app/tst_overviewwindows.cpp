// The "Panoramica" and "Eventi" windows of the menu "Strumenti", on the main
// window with fakes.

#include "engine/review/MarkCommands.h"
#include "engine/RecordingBuilder.h"
#include "fakes/MainWindowRig.h"
#include "app/EventsWindow.h"
#include "app/OverviewStrip.h"
#include "app/OverviewWindow.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QWheelEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace zelvane;
using namespace zelvane::test;

namespace {

// Record 2 (first reading at 10:15:29.880) has increspatura 240 at 100..149
// and 20 at 400..409; four records in all.
QByteArray recording()
{
    return header()
           + record("011/12/2026-10:15:35", [](int p) { return p >= 100 && p < 150 ? 240 : p >= 400 && p < 410 ? 20 : 128; },
                    [](int) { return 128; })
           + flat("011/12/2026-10:15:40") + flat("011/12/2026-10:15:45") + flat("011/12/2026-10:15:50");
}

// The recording chosen in the file dialog that the menu entry `action` opens.
template<typename Window>
Window *openWindow(MainWindowRig &rig, const char *action, const char *name, QString *path)
{
    *path = rig.write(QStringLiteral("rec.txt"), recording());
    rig.prompts.answers.push_back(QVariant::fromValue(FileChoice{*path, QStringLiteral("rec.txt")}));
    rig.form->findChild<QAction *>(QLatin1String(action))->trigger();
    return rig.form->findChild<Window *>(QLatin1String(name));
}

} // namespace

class TestOverviewWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stripSeeksAsTheScrollBar();
    void toolsOpenAnyRecording();
    void wheelTellsWhatIsUnderTheMouse();
    void eventsListSortSaveAndPlay();
    void growsWithTheRecording();
    void stripShowsMarksAsTheyAreSet();
};

void TestOverviewWindows::stripSeeksAsTheScrollBar()
{
    MainWindowRig rig;
    QString path;
    auto *window = openWindow<OverviewWindow>(rig, "overviewAction", "OverviewWindow", &path);
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("Zelvane - Panoramica"));
    // Only shown: the chosen file did not become the current recording.
    QCOMPARE(rig.form->currentRecording().path(), QString());
    QCOMPARE(rig.form->currentRecording().title(), QString());
    OverviewStrip *strip = window->strip();
    QCOMPARE(strip->overview().dataRecords(), 4);

    // With nothing playing, a click at the right edge plays the recording
    // from its last record, and "n° record" says so.
    const Playback &s = rig.form->playback();
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(strip->width() - 1, strip->height() / 2));
    QVERIFY(rig.form->playback().isPlaying());
    QCOMPARE(rig.form->currentRecording().path(), path);
    QCOMPARE(rig.form->playback().recordNumber(), 5);
    QCOMPARE(rig.child<QLineEdit>(QStringLiteral("recordNumberBox"))->text(), QStringLiteral("5"));
    QVERIFY(s.jumpPending());
    QCOMPARE(int(rig.form->playback().posInRecord()), 0);
    QCOMPARE(rig.child<QScrollBar>(QStringLiteral("positionScrollBar"))->value(), 5);
    QVERIFY(s.scrollFromUser());
    // The left edge: the first data record.
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(0, strip->height() / 2));
    QCOMPARE(rig.form->playback().recordNumber(), 2);
    QVERIFY(s.jumpPending());
    rig.child(QStringLiteral("playbackStopButton"))->click();
    QTRY_VERIFY(!rig.form->playback().isPlaying());

    // A live session has no place to seek: a click leaves "n° record" alone.
    rig.prompts.answers.push_back(false); // only watch
    rig.child(QStringLiteral("startButton"))->click();
    QVERIFY(rig.form->session().isRunning());
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(strip->width() - 1, strip->height() / 2));
    QCOMPARE(rig.child<QLineEdit>(QStringLiteral("recordNumberBox"))->text(), QStringLiteral("0"));
    rig.form->session().stopAction();
    QCOMPARE(rig.prompts.unexpected, 0);
}

// Both windows show any recording; the current one, which notes and marks
// go onto, stays the same.
void TestOverviewWindows::toolsOpenAnyRecording()
{
    MainWindowRig rig;
    const QString current = rig.write(QStringLiteral("corrente.txt"), recording());
    const QString other = rig.write(QStringLiteral("altra.txt"), recording() + flat("011/12/2026-10:15:55"));
    rig.form->currentRecording().set(current, QStringLiteral("corrente.txt"));

    rig.form->findChild<QAction *>(QStringLiteral("overviewAction"))->trigger();
    auto *overview = rig.form->findChild<OverviewWindow *>(QStringLiteral("OverviewWindow"));
    QVERIFY(overview);
    QCOMPARE(overview->path(), current);
    rig.prompts.answers.push_back(QVariant::fromValue(FileChoice{other, QStringLiteral("altra.txt")}));
    overview->findChild<QPushButton *>(QStringLiteral("openButton"))->click();
    QCOMPARE(overview->path(), other);
    QCOMPARE(overview->strip()->overview().dataRecords(), 5);
    QCOMPARE(rig.prompts.initialPaths.last(), current);

    rig.form->findChild<QAction *>(QStringLiteral("eventsAction"))->trigger();
    auto *events = rig.form->findChild<EventsWindow *>(QStringLiteral("EventsWindow"));
    QVERIFY(events);
    QCOMPARE(events->recording(), current);
    rig.prompts.answers.push_back(QVariant::fromValue(FileChoice{other, QStringLiteral("altra.txt")}));
    events->findChild<QPushButton *>(QStringLiteral("openButton"))->click();
    QCOMPARE(events->recording(), other);
    // Cancelled: the list stays on the recording it had.
    events->findChild<QPushButton *>(QStringLiteral("openButton"))->click();
    QCOMPARE(events->recording(), other);

    QCOMPARE(rig.form->currentRecording().path(), current);
    QCOMPARE(rig.form->currentRecording().title(), QStringLiteral("corrente.txt"));
    QCOMPARE(rig.prompts.unexpected, 1); // the cancelled dialog
}

// The wheel changes what lies under the mouse: the line above the strip says
// it at once, as a move of the mouse to the same place does.
void TestOverviewWindows::wheelTellsWhatIsUnderTheMouse()
{
    MainWindowRig rig;
    QString path;
    auto *window = openWindow<OverviewWindow>(rig, "overviewAction", "OverviewWindow", &path);
    QVERIFY(window);
    OverviewStrip *strip = window->strip();
    auto *pointer = window->findChild<QLabel *>(QStringLiteral("pointerLabel"));
    const QPointF at(strip->width() * 0.9, strip->height() / 2.0);
    QWheelEvent wheel(at, strip->mapToGlobal(at), QPoint(), QPoint(0, 120 * 5), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(strip, &wheel);
    QVERIFY(strip->view().span() < 2048);
    const QString shown = pointer->text();
    QVERIFY(!shown.isEmpty());
    pointer->clear();
    QMouseEvent move(QEvent::MouseMove, at, strip->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(strip, &move);
    QCOMPARE(pointer->text(), shown);
    QVERIFY(shown.startsWith(QStringLiteral("11/12/2026 10:15:")));
}

void TestOverviewWindows::eventsListSortSaveAndPlay()
{
    MainWindowRig rig;
    QString path;
    auto *window = openWindow<EventsWindow>(rig, "eventsAction", "EventsWindow", &path);
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Zelvane - Eventi"));
    QCOMPARE(window->recording(), path);
    auto *soglia = window->findChild<QLineEdit *>(QStringLiteral("thresholdBox"));
    auto *cerca = window->findChild<QPushButton *>(QStringLiteral("searchButton"));

    soglia->setText(QStringLiteral("7"));
    cerca->click();
    QCOMPARE(rig.prompts.shown.last(), QStringLiteral("La soglia in quadretti deve essere un numero intero da 0 a 4."));
    QCOMPARE(window->model().rowCount(), 0);

    soglia->setText(QStringLiteral("3"));
    cerca->click();
    QCOMPARE(window->model().rowCount(), 2);
    auto *table = window->findChild<QTableView *>(QStringLiteral("eventTable"));
    QAbstractItemModel *shown = table->model();
    QCOMPARE(shown->headerData(EventTableModel::Estremo, Qt::Horizontal).toString(), QStringLiteral("Estremo"));
    // By extreme, lowest first: the excursion down (20, -2.53125 V) comes first.
    table->sortByColumn(EventTableModel::Estremo, Qt::AscendingOrder);
    QCOMPARE(shown->index(0, EventTableModel::Inizio).data().toString(), QStringLiteral("11/12/2026 10:15:33.880"));
    QCOMPARE(shown->index(0, EventTableModel::Segno).data().toString(), QStringLiteral("-"));
    QCOMPARE(shown->index(1, EventTableModel::Durata).data().toString(), QStringLiteral("0.5 s"));
    table->sortByColumn(EventTableModel::Durata, Qt::DescendingOrder);
    QCOMPARE(shown->index(0, EventTableModel::Estremo).data().toString(), QStringLiteral("240 (2.625 V)"));

    // Saved as CSV.
    const QString csv = rig.dir.filePath(QStringLiteral("eventi.csv"));
    rig.prompts.answers.push_back(QVariant::fromValue(FileChoice{csv, QStringLiteral("eventi.csv")}));
    window->findChild<QPushButton *>(QStringLiteral("saveCsvButton"))->click();
    const QList<QByteArray> lines = readAll(csv).split('\n');
    QCOMPARE(lines.value(1), QByteArray("increspatura,2026-12-11 10:15:30.880,2026-12-11 10:15:31.380,0.5,240,2.625,+,2,101"));

    // The EDF+ export of the recording it lists, with the events as
    // annotations; no dialog asks for the recording again.
    const QString edf = rig.dir.filePath(QStringLiteral("eventi.edf"));
    rig.prompts.answers.push_back(QVariant::fromValue(FileChoice{edf, QStringLiteral("eventi.edf")}));
    const qsizetype shownBefore = rig.prompts.shown.size();
    window->findChild<QPushButton *>(QStringLiteral("exportEdfButton"))->click();
    QTRY_COMPARE(rig.prompts.shown.size(), shownBefore + 1);
    QVERIFY2(rig.prompts.shown.last().startsWith(QStringLiteral("Esportazione completata")),
             qPrintable(rig.prompts.shown.last()));
    QVERIFY(readAll(edf).contains("evento increspatura +2.625 V"));
    QCOMPARE(rig.prompts.filters.last(), QStringLiteral("File EDF+ (*.edf)|*.edf"));

    // A double-click plays the recording from the event's record.
    emit table->doubleClicked(shown->index(0, EventTableModel::Inizio));
    QVERIFY(rig.form->playback().isPlaying());
    QCOMPARE(rig.form->playback().recordNumber(), 2);
    QVERIFY(rig.form->playback().jumpPending());
    rig.form->playback().abandon();
}

void TestOverviewWindows::growsWithTheRecording()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cresce.txt"));
    const QByteArray bytes = recording();
    QVERIFY(writeAll(path, bytes.left(2 * kRecordSize + 100)));
    OverviewWindow window;
    QString error;
    QVERIFY2(window.open(path, &error), qPrintable(error));
    OverviewStrip *strip = window.strip();
    QCOMPARE(strip->overview().dataRecords(), 1);
    QCOMPARE(strip->view().to(), 512.0);
    // Two more records written: the whole view grows with them.
    QVERIFY(writeAll(path, bytes.left(4 * kRecordSize)));
    window.refreshNow();
    QCOMPARE(strip->overview().dataRecords(), 3);
    QCOMPARE(strip->view().to(), 1536.0);
    // A file that can no longer be read is said once, and the strip stays.
    QSignalSpy failed(&window, &OverviewWindow::readFailed);
    QVERIFY(QFile::remove(path));
    window.refreshNow();
    window.refreshNow();
    QCOMPARE(failed.count(), 1);
    QCOMPARE(strip->overview().dataRecords(), 3);
}

void TestOverviewWindows::stripShowsMarksAsTheyAreSet()
{
    MainWindowRig rig;
    QString path;
    auto *window = openWindow<OverviewWindow>(rig, "overviewAction", "OverviewWindow", &path);
    QVERIFY(window);
    OverviewStrip *strip = window->strip();
    QVERIFY(strip->style().databaseMarks.empty());
    rig.form->currentRecording().set(path, QStringLiteral("rec.txt"));

    // A mark set on the chart, no comment: it is in the strip at once.
    rig.form->trace().setDisplayedRecord(3);
    rig.prompts.answers.push_back(false);
    rig.form->markCommands().chartClicked(true);
    QCOMPARE(strip->style().databaseMarks, std::vector<qint64>{3});

    // "Elimina tutti i mark" of this recording takes them off again.
    rig.prompts.answers.push_back(QVariant::fromValue(FileChoice{path, QStringLiteral("rec.txt")}));
    rig.prompts.answers.push_back(true);
    rig.form->markCommands().deleteAllMarksClicked();
    QVERIFY(strip->style().databaseMarks.empty());
    QCOMPARE(rig.prompts.unexpected, 0);
}

QTEST_MAIN(TestOverviewWindows)
#include "tst_overviewwindows.moc"
