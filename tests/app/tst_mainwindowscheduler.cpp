/*
 * Drives the scheduler frame of the main window through its boxes and buttons, on a fake clock, a
 * scripted recorder and scripted prompts. Each test builds a Window that points the program folder
 * at a temporary directory, answers the update question, shows the form, opens the frame and
 * clears the prompt log, so only the test's own messages are counted. Values go in as typed keys,
 * so the boxes' input rules apply. Start then either shows one validation message or, given a
 * queued file choice, puts the scheduler in its waiting phase. Polling after the clock passes the
 * start begins a cycle, and while it runs the playback controls are disabled.
 */
#include "fakes/FakeClock.h"
#include "fakes/ScriptedPrompts.h"
#include "fakes/ScriptedRecorder.h"
#include "platform/AppPaths.h"
#include "engine/schedule/Scheduler.h"
#include "app/MainWindow.h"
#include "app/KnobsWindow.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace zelvane;
using namespace zelvane::test;

namespace {

// The main window on fakes, its frame "Schedulatore" shown; the clock stands
// at 15:00:30 on 11 December 2026.
struct Window
{
    QTemporaryDir dir;
    // Set to 15:00:29, so a start at 15:01 comes 31 seconds later.
    FakeClock clock{QDateTime(QDate(2026, 12, 11), QTime(15, 0, 29))};
    ScriptedRecorder recorder;
    ScriptedPrompts prompts;
    std::unique_ptr<MainWindow> form;

    Window()
    {
        // Set before the window is made, so its settings and files go to the temporary directory.
        setProgramFolder(dir.path());
        prompts.answers.push_back(false); // no update check
        form = std::make_unique<MainWindow>(recorder, clock, prompts);
        form->load();
        form->show();
        // Opens the scheduler frame that every test drives.
        child<QToolButton>("schedulerButton")->click();
        // Drops the startup messages, so each test sees only its own.
        prompts.shown.clear();
    }
    template<typename T>
    T *child(const char *name) const
    {
        // qFatal stops the run on a missing control and names it, so no test goes on with a null
        // pointer.
        T *c = form->findChild<T *>(QLatin1String(name));
        if (!c)
            qFatal("no control %s", name);
        return c;
    }
    QLineEdit *box(const char *name) const { return child<QLineEdit>(name); }
    // Types into a box as the user would: select all, then the keys.
    void type(const char *name, const QString &keys)
    {
        QLineEdit *b = box(name);
        // Select all and then Backspace empty the box, so the keys replace its text instead of
        // adding to it.
        b->selectAll();
        QTest::keyClick(b, Qt::Key_Backspace);
        QTest::keyClicks(b, keys);
    }
    // Needs six values, in this order: start hour and minute, cycle hours and minutes, interval
    // hours and minutes.
    void fill(const QStringList &six)
    {
        const char *names[] = {"startHourBox", "startMinuteBox", "cycleHoursBox", "cycleMinutesBox",
                               "intervalHoursBox", "intervalMinutesBox"};
        for (int i = 0; i < 6; ++i)
            type(names[i], six[i]);
    }
};

} // namespace

class TestMainWindowScheduler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void boxesTakeTwoDigitsOnly()
    {
        Window w;
        // The letter, the dash and the space are refused and the box holds two digits, so "1a-4 7"
        // leaves "14".
        w.type("startHourBox", "1a-4 7");
        QCOMPARE(w.box("startHourBox")->text(), QStringLiteral("14"));
    }

    void validationMessages_data()
    {
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("resetBox");
        // An empty third column means no box is checked for a reset.
        QTest::newRow("no start minute") << QStringList{"14", "", "01", "00", "24", "00"}
                                         << "Inserire ora e minuti inizio" << QString();
        QTest::newRow("start hour 25") << QStringList{"25", "00", "01", "00", "24", "00"}
                                       << "Le ore vanno da 0 a 23" << "startHourBox";
        QTest::newRow("duration minutes 60") << QStringList{"14", "30", "01", "60", "24", "00"}
                                             << "I minuti vanno da 0 a 59" << "cycleMinutesBox";
        QTest::newRow("interval 30 hours") << QStringList{"14", "30", "01", "00", "30", "00"}
                                           << "Le ore schedulazione vanno fino ad un massimo di 24 ore"
                                           << "intervalHoursBox";
        // A cycle of 2:00 against an interval of 1:59 is one minute short.
        QTest::newRow("interval under duration")
            << QStringList{"14", "30", "02", "00", "01", "59"}
            << "L'intervallo di schedulazione non può essere inferiore alla durata del ciclo!!" << QString();
    }
    void validationMessages()
    {
        QFETCH(QStringList, boxes);
        QFETCH(QString, message);
        QFETCH(QString, resetBox);
        Window w;
        w.fill(boxes);
        w.child<QPushButton>("schedulerStartButton")->click();
        // Exactly one message, the one given in the row.
        QCOMPARE(w.prompts.shown, QStringList{message});
        // On a range error the offending box is set back to "00".
        if (!resetBox.isEmpty())
            QCOMPARE(w.box(resetBox.toLatin1())->text(), QStringLiteral("00"));
        QVERIFY(w.child<QPushButton>("schedulerStartButton")->isEnabled());
        // No file filter was asked, so validation stopped before any file choice.
        QVERIFY(w.prompts.filters.isEmpty());
    }

    void startWaitAndStop()
    {
        Window w;
        w.fill({"16", "00", "01", "30", "24", "00"});
        // Queues the recording file that Start asks for.
        w.prompts.answers.push_back(QVariant::fromValue(FileChoice{QDir(w.dir.path()).filePath("serra.txt"), "serra.txt"}));
        w.child<QPushButton>("schedulerStartButton")->click();
        QVERIFY(w.prompts.shown.isEmpty());
        // The boxes show the start and the cycle with seconds.
        QCOMPARE(w.box("scheduledStartBox")->text(), QStringLiteral("16:00:00"));
        QCOMPARE(w.box("scheduledCycleBox")->text(), QStringLiteral("01:30:00"));
        QCOMPARE(w.form->scheduler().phase(), Scheduler::Phase::Waiting);
        QVERIFY(!w.child<QPushButton>("schedulerStartButton")->isEnabled());
        QCOMPARE(w.child<QPushButton>("recLamp")->text(), QStringLiteral("REC on"));
        QVERIFY(w.form->knobWindow()->isVisible());
        // Review goes on beside the wait.
        const char *reviewing[] = {"replayButton"};
        for (const char *name : reviewing)
            QVERIFY2(w.child<QPushButton>(name)->isEnabled(), name);

        // The main window's Start is refused while the scheduler waits.
        w.child<QPushButton>("startButton")->click();
        // The refusal is a single message, and no session starts.
        QCOMPARE(w.prompts.shown, QStringList{kSchedulerBusyText});
        QVERIFY(!w.form->session().isRunning());

        w.child<QPushButton>("schedulerStopButton")->click();
        QCOMPARE(w.form->scheduler().phase(), Scheduler::Phase::Idle);
        QVERIFY(w.child<QPushButton>("schedulerStartButton")->isEnabled());
        for (const char *name : reviewing)
            QVERIFY2(w.child<QPushButton>(name)->isEnabled(), name);
        QCOMPARE(w.child<QPushButton>("recLamp")->text(), QStringLiteral("REC off"));
        // No file matching serra* was written, since the cycle never began.
        QVERIFY(QDir(w.dir.path()).entryList({"serra*"}, QDir::Files).isEmpty());
        // The cycle length stays the scheduler's: later sessions are not limited.
        QVERIFY(!w.form->timeScale().settings().durationEnabled);
    }

    // During a cycle the controls that would play a recording rest and say
    // why; after it they are as before.
    void reviewRestsDuringACycle()
    {
        Window w;
        w.fill({"15", "01", "00", "01", "24", "00"});
        w.prompts.answers.push_back(QVariant::fromValue(FileChoice{QDir(w.dir.path()).filePath("serra.txt"), "serra.txt"}));
        w.child<QPushButton>("schedulerStartButton")->click();
        // Kept to compare with the tool tip after the cycle.
        const QString goToTip = w.child<QPushButton>("goToButton")->toolTip();
        QVERIFY(!goToTip.isEmpty());
        // Taking the advance in milliseconds, 31000 carries the clock from 15:00:29 to 15:01:00,
        // the typed start; poll then begins the cycle and its session.
        w.clock.advance(31000);
        w.form->scheduler().poll();
        QCOMPARE(w.form->scheduler().phase(), Scheduler::Phase::Running);
        QVERIFY(w.form->session().isRunning());
        // While the session runs, each of these controls is disabled and carries the same tool
        // tip.
        const char *resting[] = {"replayButton", "goToButton", "goToBox"};
        for (const char *name : resting) {
            QWidget *c = w.child<QWidget>(name);
            QVERIFY2(!c->isEnabled(), name);
            QCOMPARE(c->toolTip(), QStringLiteral("Non disponibile mentre una sessione è in corso"));
        }
        // First the scheduler's Stop, then the main Stop; QTRY waits for the session to end.
        w.child<QPushButton>("schedulerStopButton")->click();
        w.child<QPushButton>("stopButton")->click();
        QTRY_VERIFY(!w.form->session().isRunning());
        for (const char *name : resting)
            QVERIFY2(w.child<QWidget>(name)->isEnabled(), name);
        // The go-to button gets back the tool tip it had before the cycle, and the replay button's
        // is empty again.
        QCOMPARE(w.child<QPushButton>("goToButton")->toolTip(), goToTip);
        QCOMPARE(w.child<QPushButton>("replayButton")->toolTip(), QString());
    }
};

QTEST_MAIN(TestMainWindowScheduler)
#include "tst_mainwindowscheduler.moc"
