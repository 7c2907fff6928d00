/*
 * Tests the main window with a list of several recorders: the dialog that edits and saves the
 * list, the panel with one row per plant recorder, Start, Pause and Stop of all or of one,
 * failures, the scheduler, sensors and the chart of the clicked row. Rig writes the list into a
 * temporary program folder before it builds and loads the window, and its factory gives each
 * recorder a scripted, sensor or real serial device. The fake clock never moves by itself: run()
 * advances it and steps every session, so counts of readings follow from the milliseconds run.
 * Prompt answers are queued before the action that asks for them.
 */
#include "fakes/FailingFileIO.h"
#include "fakes/FakeClock.h"
#include "fakes/PtyPair.h"
#include "fakes/ScriptedPrompts.h"
#include "fakes/ScriptedRecorder.h"
#include "fakes/SensorDevice.h"
#include "app/ChartView.h"
#include "app/MainWindow.h"
#include "app/RecorderPanel.h"
#include "app/RecorderWindow.h"
#include "app/RecordersWindow.h"
#include "core/Database.h"
#include "engine/live/RecorderSet.h"
#include "engine/schedule/Scheduler.h"
#include "platform/AppPaths.h"
#include "platform/ChosenRecorder.h"
#include "platform/RecorderList.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace zelvane;
using namespace zelvane::test;

// Registers the list type with Qt's meta-type system, so a QVariant can hold it.
Q_DECLARE_METATYPE(QList<zelvane::NamedRecorder>)

namespace {

using A = RecorderSession::Activity;

// The window with the recorders of `list` kept in its settings, each a
// scripted device that gives (increspature, marea) = `values[i]`; a sensor
// of the list is a SensorDevice (the real one for a serial sensor with
// `serialSensors`), a serial plant recorder the real one.
struct Rig
{
    // Made the program folder by the constructor; being the first member, it is destroyed last,
    // after the window that writes into it.
    QTemporaryDir dir;
    FakeClock clock;
    // The window's own single recorder, which the list's recorders sit beside.
    ScriptedRecorder single;
    ScriptedPrompts prompts;
    // Constant (increspature, marea) pairs, given in turn to the scripted devices the factory
    // makes.
    std::vector<std::pair<int, int>> values;
    // Declared after the clock, the single recorder and the prompts it is built on, so it is
    // destroyed before any of them.
    std::unique_ptr<MainWindow> form;

    explicit Rig(const QList<NamedRecorder> &list, std::vector<std::pair<int, int>> values = {},
                 bool serialSensors = false)
        : values(std::move(values))
    {
        setProgramFolder(dir.path());
        QString error;
        // The list must be in the settings file before the window exists, so that load() builds
        // the recorders from it; a failed write ends the whole test run.
        if (!writeRecorderList(programFile(kSettingsFileName), list, &error))
            qFatal("%s", qPrintable(error));
        prompts.answers.push_back(false); // no update check
        form = std::make_unique<MainWindow>(single, clock, prompts);
        // The factory is set before load(), so every recorder of the list is built through it.
        // Sensors become SensorDevice fakes unless serialSensors asks for the real device of a
        // serial sensor; serial plant recorders get a ChosenRecorder on the fake clock; all others
        // get a ScriptedRecorder.
        form->setRecorderFactory([this, serialSensors](const NamedRecorder &recorder) -> std::unique_ptr<Recorder> {
            if (recorder.role == NamedRecorder::Role::Sensor
                && !(serialSensors && recorder.choice.kind == RecorderChoice::Kind::Serial)) {
                auto device = std::make_unique<SensorDevice>();
                // Raw pointers kept for the checks; the window owns the devices, so they are only
                // valid while form lives.
                sensors.push_back(device.get());
                return device;
            }
            if (recorder.choice.kind == RecorderChoice::Kind::Serial) {
                auto device = std::make_unique<ChosenRecorder>(clock);
                // The real serial device is aimed at the port of the list entry, which the tests
                // make a link to a pseudo-terminal.
                device->choose(recorder.choice);
                return device;
            }
            auto device = std::make_unique<ScriptedRecorder>();
            // Counts scripted devices only: values[0] goes to the first one made, whatever sensors
            // or serial recorders come before it. Past the end of values a device keeps its
            // default source.
            const size_t i = made++;
            if (i < this->values.size()) {
                const auto v = this->values[i];
                // The source ignores its argument, so every reading of this device has the same
                // pair.
                device->source = [v](long long) { return v; };
            }
            return device;
        });
        // Loading reads the settings file just written and answers the update check queued above.
        form->load();
    }
    // How many scripted devices the factory has made so far.
    size_t made = 0;
    // The sensor fakes made, in the order the list gives them.
    std::vector<SensorDevice *> sensors;

    RecorderSet &set() { return form->recorderSet(); }
    RecorderPanel *panel() { return form->recorderPanel(); }
    // Rows follow the order of the recorder set; a wrong index or object name gives a null pointer
    // and the test crashes there.
    RecorderRow *row(int i) { return panel()->row(i); }
    QString text(int row, const char *label) { return this->row(row)->findChild<QLabel *>(label)->text(); }
    void click(int row, const char *button) { this->row(row)->findChild<QPushButton *>(button)->click(); }
    void press(const char *button) { form->findChild<QPushButton *>(button)->click(); }

    // `ms` of readings at 100 a second, every session stepped as its timer would.
    void run(int ms)
    {
        // Steps of 10 ms, one reading each: run(1000) is 100 steps and 100 readings per running
        // session. A count that is not a multiple of 10 is rounded up to the next step.
        for (int t = 0; t < ms; t += 10) {
            clock.advance(10);
            for (int i = 0; i < set().size(); ++i)
                set().at(i).session().step();
        }
        // Delivers the updates the sessions posted, so the labels show the new state before they
        // are checked.
        QCoreApplication::sendPostedEvents();
    }
    // Main Start or a row's, answered with a recording "prova.txt", a comment and a WAV pair.
    void answerRecording()
    {
        // True first: record rather than only watch; the last true asks for the WAV pair.
        prompts.answers.push_back(true);
        prompts.answers.push_back(QVariant::fromValue(FileChoice{dir.filePath("prova.txt"), "prova.txt"}));
        prompts.answers.push_back(QStringLiteral("due piante"));
        prompts.answers.push_back(true);
    }
    QStringList recordings()
    {
        // Every file whose name starts with prova, sorted by name, so lists can be compared whole.
        return QDir(dir.path()).entryList({"prova*"}, QDir::Files, QDir::Name);
    }
};

// The simulated choice, which the factory turns into a scripted device for a plant recorder.
const RecorderChoice sim = RecorderChoice::simulated();
const QList<NamedRecorder> threePlants{{"Pianta A", sim}, {"Pianta B", sim}, {"Controllo", sim}};

RecordersWindow *openDialog(MainWindow &form)
{
    // The action opens the recorders dialog as a child of the window; findChild gives null if none
    // is there.
    form.findChild<QAction *>("recordersAction")->trigger();
    return form.findChild<RecordersWindow *>();
}

// Fills every box of the dialog as a user would, without pressing Add.
void fillBoxes(RecordersWindow *dialog, const QString &name, const QString &port, const QString &baud, bool sensor,
               const QStringList &serves)
{
    dialog->findChild<QLineEdit *>("nameBox")->setText(name);
    dialog->findChild<QComboBox *>("portBox")->setCurrentText(port);
    dialog->findChild<QLineEdit *>("baudBox")->setText(baud);
    // The kind box holds plant first and sensor second.
    dialog->findChild<QComboBox *>("kindBox")->setCurrentIndex(sensor ? 1 : 0);
    auto *list = dialog->findChild<QListWidget *>("servesList");
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(serves.contains(list->item(i)->text()) ? Qt::Checked : Qt::Unchecked);
}

} // namespace

// Several recorders in the main window: their list, their panel, the chart
// of the one clicked, Start and Stop of all or of one.
class TestRecorders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An empty refusal means the entry is accepted; any other text is the exact message the dialog
    // must show.
    void dialogRefuses_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("baud");
        QTest::addColumn<bool>("sensor");
        QTest::addColumn<QStringList>("serves");
        QTest::addColumn<QString>("refusal");
        // A simulated recorder needs no baud rate.
        QTest::newRow("a third plant") << "Pianta C" << "Simulato" << "" << false << QStringList() << "";
        // Names are compared after folding case and blanks, so " pianta   a" clashes with "Pianta
        // A".
        QTest::newRow("same name, other case and blanks")
            << " pianta   a" << "Simulato" << "" << false << QStringList() << "C'è già un registratore di nome \"Pianta A\".";
        // The port is already Pianta A's in the list given to the dialog.
        QTest::newRow("same port") << "Pianta C" << "/dev/ttyACM0" << "9600" << false << QStringList()
                                   << "La porta /dev/ttyACM0 è già del registratore \"Pianta A\".";
        QTest::newRow("no name") << "  " << "Simulato" << "" << false << QStringList()
                                 << "Scrivi il nome del registratore, per esempio \"Pianta A\".";
        QTest::newRow("a slash") << "A/B" << "Simulato" << "" << false << QStringList()
                                 << "Il nome \"A/B\" non può entrare nel nome di un file: non usare / \\ : * ? \" < > |.";
        QTest::newRow("no port") << "Pianta C" << " " << "" << false << QStringList() << "Scegli una porta o \"Simulato\".";
        QTest::newRow("bad baud") << "Pianta C" << "/dev/ttyACM1" << "12" << false << QStringList()
                                  << "La velocità va da 50 a 4000000 baud.";
        QTest::newRow("sensor serving nobody") << "Serra" << "/dev/ttyUSB0" << "115200" << true << QStringList()
                                               << "Segna quali registratori di pianta serve il sensore \"Serra\".";
        // A sensor may serve more than one plant.
        QTest::newRow("sensor serving two") << "Serra" << "/dev/ttyUSB0" << "115200" << true
                                            << QStringList{"Pianta A", "Pianta B"} << "";
    }
    // The dialog is built with two ports on offer and two recorders already in its list, and is
    // never shown.
    void dialogRefuses()
    {
        QFETCH(QString, name);
        QFETCH(QString, port);
        QFETCH(QString, baud);
        QFETCH(bool, sensor);
        QFETCH(QStringList, serves);
        QFETCH(QString, refusal);
        const QList<NamedRecorder> before{{"Pianta A", RecorderChoice::serial("/dev/ttyACM0")}, {"Pianta B", sim}};
        RecordersWindow dialog({"/dev/ttyACM0", "/dev/ttyACM1"}, before);
        fillBoxes(&dialog, name, port, baud, sensor, serves);
        dialog.findChild<QPushButton *>("addButton")->click();
        auto *error = dialog.findChild<QLabel *>("errorLabel");
        QCOMPARE(error->text(), refusal);
        // isVisibleTo(&dialog) asks whether the label would be seen inside the dialog, which works
        // with the dialog hidden.
        QCOMPARE(error->isVisibleTo(&dialog), !refusal.isEmpty());
        // Accepted: 2 + 1 = 3 recorders; refused: still 2.
        QCOMPARE(dialog.recorders().size(), before.size() + (refusal.isEmpty() ? 1 : 0));
        if (refusal.isEmpty())
            QCOMPARE(dialog.findChild<QTableWidget *>("recorderTable")->rowCount(), 3);
    }

    // Checks the list saved from the dialog, the panel and window width it gives, and the return
    // to the single-recorder window.
    void listIsKeptAndShapesTheWindow()
    {
        // An empty list: the one-recorder window, whose width is the yardstick for the rest of the
        // test.
        Rig h({});
        const int oneRecorderWidth = h.form->width();
        QVERIFY(!h.form->findChild<QWidget *>("recorderPanelArea")->isVisibleTo(h.form.get()));

        RecordersWindow *dialog = openDialog(*h.form);
        for (const char *name : {"Pianta A", "Pianta B", "Controllo"}) {
            fillBoxes(dialog, name, "Simulato", "", false, {});
            // addFromBoxes() returns the refusal text, empty when the entry is added.
            QCOMPARE(dialog->addFromBoxes(), QString());
        }
        fillBoxes(dialog, "Serra", "/dev/ttyUSB0", "115200", true, {"Controllo"});
        QCOMPARE(dialog->addFromBoxes(), QString());
        // The last plant a sensor serves stays while the sensor does.
        QCOMPARE(dialog->removeRow(2), QStringLiteral("Il sensore \"Serra\" serve solo \"Controllo\": togli prima il sensore."));
        QCOMPARE(dialog->removeRow(1), QString());
        QCOMPARE(dialog->findChild<QTableWidget *>("recorderTable")->item(2, 3)->text(), QStringLiteral("Controllo"));
        // OK writes the list to the settings file and applies it to the window.
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();

        const QList<NamedRecorder> kept{{"Pianta A", sim},
                                        {"Controllo", sim},
                                        {"Serra", RecorderChoice::serial("/dev/ttyUSB0"), NamedRecorder::Role::Sensor,
                                         {"Controllo"}}};
        QString warning;
        // The file read back must equal the list kept in the dialog, the sensor with its role and
        // served plant included; the warning is not checked.
        QCOMPARE(readRecorderList(programFile(kSettingsFileName), &warning), kept);
        // The two plant recorders, each its row; the sensor records nothing of its own.
        QCOMPARE(h.set().size(), 2);
        QCOMPARE(h.panel()->count(), 2);
        QCOMPARE(h.text(1, "nameLabel"), QStringLiteral("Controllo"));
        QCOMPARE(h.text(1, "stateLabel"), QStringLiteral("fermo"));
        QVERIFY(h.form->findChild<QWidget *>("recorderPanelArea")->isVisibleTo(h.form.get()));
        QVERIFY(h.form->width() > oneRecorderWidth);
        // Days of readings and a long file name still fit the panel.
        h.row(0)->showCounters(123456789, 12);
        h.row(0)->showFile(QStringLiteral("/dati/una_prova_lunga_Pianta-Alpha-Sinistra_31-12-2026@123.txt"));
        const auto *area = h.form->findChild<QScrollArea *>("recorderPanelArea");
        // Room beside a vertical scroll bar, as with rows for many recorders.
        const int room = area->width() - area->verticalScrollBar()->sizeHint().width();
        // The panel's smallest width must fit the room left beside the scroll bar.
        QVERIFY2(h.panel()->minimumSizeHint().width() <= room,
                 qPrintable(QStringLiteral("%1 > %2").arg(h.panel()->minimumSizeHint().width()).arg(room)));

        // Down to one: the window is the one-recorder window again.
        dialog = openDialog(*h.form);
        // Serra goes first (row 2), then Controllo (row 1): the other way round Controllo would be
        // refused while Serra serves it.
        QCOMPARE(dialog->removeRow(2), QString());
        QCOMPARE(dialog->removeRow(1), QString());
        dialog->accept();
        // Only Pianta A is left, and a single entry makes no recorder set.
        QCOMPARE(h.set().size(), 0);
        QCOMPARE(h.form->width(), oneRecorderWidth);
        QVERIFY(!h.form->findChild<QWidget *>("recorderPanelArea")->isVisibleTo(h.form.get()));
        QCOMPARE(h.form->findChild<QLabel *>("recorderLabel")->text(), QString());
    }

    // A serial recorder of the list whose board is not plugged in yet when
    // the window starts, is pulled before Start without having said a word,
    // or says nothing for the first five seconds: Start starts the others,
    // its session waits for it ("non risponde", no failure told), and
    // records once a device speaks under its name.
    void aSerialRecorderWaitsForItsDevice_data()
    {
        // absent: no device at all until after Start; pulled: a device that goes away before
        // Start; silent: a device present but quiet.
        QTest::addColumn<QString>("beforeStart");
        QTest::newRow("not plugged in yet") << "absent";
        QTest::newRow("pulled before Start") << "pulled";
        QTest::newRow("silent since start-up") << "silent";
    }
    void aSerialRecorderWaitsForItsDevice()
    {
        QFETCH(QString, beforeStart);
        // The link stands for the device's stable name; it points at the pseudo-terminal's path,
        // so plugging and pulling are making and removing the link.
        QTemporaryDir links;
        const QString link = links.filePath("usb-Zelvane_pianta-b-if00");
        std::unique_ptr<PtyPair> device;
        if (beforeStart != "absent") {
            device = std::make_unique<PtyPair>();
            QVERIFY(QFile::link(device->path(), link));
        }
        // Pianta B is serial, so the factory gives it the real device aimed at the link.
        Rig h({{"Pianta A", sim}, {"Pianta B", RecorderChoice::serial(link)}});
        QCOMPARE(h.set().size(), 2);
        if (beforeStart == "pulled") {
            // The device hangs up and its link disappears before Start, without a line ever sent.
            device->hangUp();
            QVERIFY(QFile::remove(link));
            device.reset();
        }
        // Five seconds of silence on the fake clock, with the device still there.
        if (beforeStart == "silent")
            h.clock.advance(5000);
        // In every case the recorder must be seen as not responding before Start is pressed.
        QVERIFY(PtyPair::pumpUntil([&] { return !h.set().at(1).responding(); }));

        h.answerRecording();
        h.press("startButton");
        QCOMPARE(h.set().at(0).activity(), A::Recording);
        QCOMPARE(h.set().at(1).activity(), A::NotResponding);
        // One second at 100 a second: Pianta A has 100 readings while Pianta B still waits.
        h.run(1000);
        QCOMPARE(h.text(1, "stateLabel"), QStringLiteral("non risponde"));
        QCOMPARE(h.text(0, "countersLabel"), QStringLiteral("letture: 100  perdite: 0"));
        // A waiting recorder has its file name chosen already, under its own name.
        QCOMPARE(h.text(1, "fileLabel"), QFileInfo(h.set().at(1).filePath()).fileName());
        QVERIFY(QFileInfo(h.set().at(1).filePath()).fileName().startsWith("prova_Pianta-B_"));

        // Plugged in (or speaking at last): tried every second, it records
        // within the next tries.
        if (!device) {
            device = std::make_unique<PtyPair>();
            QVERIFY(QFile::link(device->path(), link));
        }
        // The board sends as soon as it is powered, whether or not anyone listens.
        QElapsedTimer waited;
        waited.start();
        // Writes a line every pass, as a powered board does, and pumps the pseudo-terminal and
        // steps the sessions, for at most four seconds of real time.
        while (h.set().at(1).activity() != A::Recording && waited.elapsed() < 4000) {
            QVERIFY(device->write("600,200\n"));
            PtyPair::pumpUntil([] { return false; }, 50);
            h.run(10);
        }
        QCOMPARE(h.set().at(1).activity(), A::Recording);
        const long long before = h.set().at(1).readings();
        // Thirty more lines must each become a reading once the recorder is recording.
        QVERIFY(device->write(QByteArray("600,200\n").repeated(30)));
        QVERIFY(PtyPair::pumpUntil([&] {
            h.run(10);
            return h.set().at(1).readings() >= before + 30;
        }));
        QCOMPARE(h.text(1, "stateLabel"), QStringLiteral("registra"));
        // The wait must never have been told as a failure of Pianta B.
        for (const QString &text : h.prompts.shown)
            QVERIFY2(!text.startsWith("Pianta B"), qPrintable(text));
        h.press("stopButton");
        h.run(100);
        // Every session must have stopped after the last pass.
        QVERIFY(!h.set().anyRunning());
    }

    // A serial sensor of the list that is not plugged in yet is waited for
    // as a plant recorder is: nothing fails, and once it is there its values
    // reach the recorder it serves.
    void aSerialSensorWaitsForItsDevice()
    {
        // A link name for the sensor's device, created only after Start.
        QTemporaryDir links;
        const QString link = links.filePath("by-id-serra");
        Rig h({{"Pianta A", sim},
               {"Pianta B", sim},
               {"Serra", RecorderChoice::serial(link), NamedRecorder::Role::Sensor, {"Pianta A"}}},
              {}, true);
        h.answerRecording();
        h.press("startButton");
        h.run(1000);
        // Pianta A records although its sensor is not there.
        QCOMPARE(h.set().at(0).activity(), A::Recording);

        PtyPair device;
        QVERIFY(QFile::link(device.path(), link));
        QElapsedTimer waited;
        waited.start();
        // Keeps sending a reading line of the sensor until Pianta A has taken its values, for at
        // most six seconds of real time.
        while (h.set().at(0).session().latestEnvironment().isEmpty() && waited.elapsed() < 6000) {
            QVERIFY(device.write("E T=21.5 H=55\n"));
            PtyPair::pumpUntil([] { return false; }, 50);
            h.run(10);
        }
        // The line's T and H reach Pianta A, which the sensor serves; Pianta B, which it does not
        // serve, gets nothing.
        QCOMPARE(h.set().at(0).session().latestEnvironment(),
                 (QMap<QString, double>{{QStringLiteral("T"), 21.5}, {QStringLiteral("H"), 55}}));
        QVERIFY(h.set().at(1).session().latestEnvironment().isEmpty());
        // No prompt may name the sensor or its port.
        for (const QString &text : h.prompts.shown)
            QVERIFY2(!text.contains("Serra") && !text.contains(link), qPrintable(text));
        h.press("stopButton");
        h.run(100);
    }

    // With a list in use, the one recorder's entry says so rather than
    // choosing a recorder nothing would read.
    void theOneRecorderEntrySaysTheListIsInUse()
    {
        // Built without Rig, with a real ChosenRecorder as the single recorder, so the entry's
        // refusal can be checked against a device that could be chosen.
        QTemporaryDir dir;
        setProgramFolder(dir.path());
        QString error;
        QVERIFY(writeRecorderList(programFile(kSettingsFileName), threePlants, &error));
        FakeClock clock;
        ChosenRecorder single(clock);
        ScriptedPrompts prompts;
        prompts.answers.push_back(false); // no update check
        MainWindow form(single, clock, prompts);
        form.load();
        // The three plants of the list are in the set after load().
        QCOMPARE(form.recorderSet().size(), 3);
        form.findChild<QAction *>("recorderAction")->trigger();
        // The entry refuses and opens no window; the prompt explains why.
        QVERIFY(!form.findChild<RecorderWindow *>());
        QCOMPARE(prompts.shown.last(),
                 QStringLiteral("È in uso l'elenco dei registratori: cambiali in Strumenti › Registratori..."));
    }

    void rowsFollowTheirSessions()
    {
        // Three simulated plants, so three rows, in the order of the list.
        Rig h(threePlants);
        QCOMPARE(h.panel()->count(), 3);
        h.prompts.answers.push_back(false); // watch, no recording
        h.press("startButton");
        for (int i = 0; i < 3; ++i)
            QCOMPARE(h.text(i, "stateLabel"), QStringLiteral("in diretta"));
        // Main Start is disabled while every recorder runs.
        QVERIFY(!h.form->findChild<QPushButton *>("startButton")->isEnabled());

        h.run(1000);
        h.click(1, "rowPauseButton");
        h.click(2, "rowStopButton");
        // Recorder 0 is told its device stopped answering, with the reason given.
        h.set().at(0).deviceResponding(false, QStringLiteral("scollegato"));
        h.run(2000);
        QCOMPARE(h.text(0, "stateLabel"), QStringLiteral("non risponde"));
        QCOMPARE(h.text(1, "stateLabel"), QStringLiteral("in pausa"));
        QCOMPARE(h.text(2, "stateLabel"), QStringLiteral("fermo"));
        // 100 readings a second: the paused and the stopped one took the first second's only.
        QCOMPARE(h.text(0, "countersLabel"), QStringLiteral("letture: 300  perdite: 1"));
        QCOMPARE(h.text(1, "countersLabel"), QStringLiteral("letture: 100  perdite: 0"));
        QCOMPARE(h.text(2, "countersLabel"), QStringLiteral("letture: 100  perdite: 0"));
        // The strip beside row 0 holds every one of its 300 readings.
        QCOMPARE(h.row(0)->strip()->count(), 300);
        // One stopped: the main Start may start it again.
        QVERIFY(h.form->findChild<QPushButton *>("startButton")->isEnabled());
        QVERIFY(h.row(2)->findChild<QPushButton *>("rowStartButton")->isEnabled());

        // Past a minute the strip keeps the last minute only.
        h.set().at(0).deviceResponding(true);
        // Another minute: 300 + 6000 readings, of which the strip keeps the last 6000, a minute at
        // 100 a second.
        h.run(60000);
        QCOMPARE(h.row(0)->strip()->count(), 6000);

        // The main Pause holds every running one, and lets them go again.
        h.press("pauseButton");
        QCOMPARE(h.text(0, "stateLabel"), QStringLiteral("in pausa"));
        QCOMPARE(h.text(1, "stateLabel"), QStringLiteral("in pausa"));
        h.press("pauseButton");
        QCOMPARE(h.text(0, "stateLabel"), QStringLiteral("in diretta"));
        QCOMPARE(h.text(1, "stateLabel"), QStringLiteral("in diretta"));
        // A stopped recorder stays stopped through Pause and its release.
        QCOMPARE(h.text(2, "stateLabel"), QStringLiteral("fermo"));

        // A click on the chart's frame pauses the recorder shown alone.
        QCOMPARE(h.form->shownRecorder(), 0);
        // Only the chart frame of the main window is clicked; other windows may have frames of the
        // same name.
        for (QWidget *frame : h.form->findChildren<QWidget *>("chartFrame"))
            if (frame->window() == h.form.get())
                QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(h.text(0, "stateLabel"), QStringLiteral("in pausa"));
        QCOMPARE(h.text(1, "stateLabel"), QStringLiteral("in diretta"));
        // The main window's own activity stays unpaused; only the recorder shown is paused.
        QVERIFY(!h.form->activity().isPaused());

        h.press("stopButton");
        for (int i = 0; i < 3; ++i)
            QCOMPARE(h.text(i, "stateLabel"), QStringLiteral("fermo"));
        QCOMPARE(h.prompts.unexpected, 0);
    }

    void startAllRecordsEachUnderItsName()
    {
        Rig h(threePlants);
        h.answerRecording();
        h.press("startButton");
        // Six seconds at 100 a second: 600 readings, so one whole record of 512 is written and 88
        // wait.
        h.run(6000);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(h.text(i, "stateLabel"), QStringLiteral("registra"));
        // The file name joins the chosen name, the recorder's name with its blank as a dash, the
        // day and the recording number.
        QCOMPARE(h.text(2, "fileLabel"), QStringLiteral("prova_Controllo_11-12-2026@0.txt"));
        h.press("stopButton");
        // Each its file, ledger and WAV pair, numbered on its own.
        QCOMPARE(h.recordings(), (QStringList{"prova_Controllo_11-12-2026@0.ledger",
                                               "prova_Controllo_11-12-2026@0.txt",
                                               "prova_Controllo_11-12-2026@0_Increspatura.wav",
                                               "prova_Controllo_11-12-2026@0_Marea.wav",
                                               "prova_Pianta-A_11-12-2026@0.ledger",
                                               "prova_Pianta-A_11-12-2026@0.txt",
                                               "prova_Pianta-A_11-12-2026@0_Increspatura.wav",
                                               "prova_Pianta-A_11-12-2026@0_Marea.wav",
                                               "prova_Pianta-B_11-12-2026@0.ledger",
                                               "prova_Pianta-B_11-12-2026@0.txt",
                                               "prova_Pianta-B_11-12-2026@0_Increspatura.wav",
                                               "prova_Pianta-B_11-12-2026@0_Marea.wav"}));
        // Header and one whole record of 512 readings each.
        QCOMPARE(QFileInfo(h.dir.filePath("prova_Pianta-B_11-12-2026@0.txt")).size(), 2 * 2052);
        h.run(10); // the sessions' last pass

        // A row's Start acts on its recorder alone, with the next number of its own.
        h.answerRecording();
        // Only row 1's recorder is started; the others stay stopped.
        h.click(1, "rowStartButton");
        QCOMPARE(h.text(0, "stateLabel"), QStringLiteral("fermo"));
        QCOMPARE(h.text(1, "stateLabel"), QStringLiteral("registra"));
        QCOMPARE(h.text(2, "stateLabel"), QStringLiteral("fermo"));
        QCOMPARE(h.text(1, "fileLabel"), QStringLiteral("prova_Pianta-B_11-12-2026@1.txt"));
        h.click(1, "rowStopButton");
        // The first 12 files plus four more of Pianta B's second recording.
        QCOMPARE(h.recordings().size(), 16);
        QCOMPARE(h.prompts.unexpected, 0);
    }

    void anUnwritableRecordingStopsItsRecorderAlone()
    {
        // Fails the second write to Pianta B's file only, and only once the rig has given it to
        // that recorder.
        FailingFileIO io;
        Rig h(threePlants);
        io.failOn = QStringLiteral("write prova_Pianta-B_11-12-2026@0.txt");
        io.failAt = 2; // the header goes, the first record fails
        h.set().at(1).control().setFileIO(io);
        h.answerRecording();
        h.press("startButton");
        // Only messages shown after Start are counted.
        const qsizetype before = h.prompts.shown.size();
        h.run(6000);
        QCOMPARE(h.text(0, "stateLabel"), QStringLiteral("registra"));
        QCOMPARE(h.text(1, "stateLabel"), QStringLiteral("fermo"));
        QCOMPARE(h.text(2, "stateLabel"), QStringLiteral("registra"));
        const QStringList told = h.prompts.shown.mid(before);
        // A single message, and it names Pianta B.
        QVERIFY2(told.size() == 1 && told[0].startsWith(QStringLiteral("Pianta B: ")), qPrintable(told.join('|')));
        // The other two keep recording six more seconds after Pianta B stopped.
        h.run(6000);
        h.press("stopButton");
        // The others wrote on: header and two whole records.
        QCOMPARE(QFileInfo(h.dir.filePath("prova_Pianta-A_11-12-2026@0.txt")).size(), 3 * 2052);
        QCOMPARE(QFileInfo(h.dir.filePath("prova_Pianta-B_11-12-2026@0.txt")).size(), 2052);
    }

    void theSchedulerRecordsEveryRecorderPerCycle()
    {
        // Two simulated plants that the scheduler starts and stops together.
        Rig h({{"Pianta A", sim}, {"Pianta B", sim}});
        // From 10:16, cycles of a minute every two minutes; the clock stands at 10:15:30.
        const char *names[] = {"startHourBox", "startMinuteBox", "cycleHoursBox", "cycleMinutesBox",
                               "intervalHoursBox", "intervalMinutesBox"};
        const char *values[] = {"10", "16", "00", "01", "00", "02"};
        // The six boxes are filled in the order of names, each with the value at the same index.
        for (int i = 0; i < 6; ++i)
            h.form->findChild<QLineEdit *>(names[i])->setText(values[i]);
        // The recording name the scheduler asks for when it is started.
        h.prompts.answers.push_back(QVariant::fromValue(FileChoice{h.dir.filePath("serra.txt"), "serra.txt"}));
        h.press("schedulerStartButton");
        QVERIFY(!h.form->findChild<QPushButton *>("schedulerStartButton")->isEnabled());
        // While the schedule waits, the main Start is refused.
        h.press("startButton");
        QCOMPARE(h.prompts.shown.last(), kSchedulerBusyText);
        // The clock moves 31 s, from 10:15:30 to past 10:16, the start time filled in above.
        h.clock.advance(31000);
        // Nothing fires timers in this test, so each recorder's scheduler is polled by hand.
        for (int i = 0; i < 2; ++i)
            h.form->recorderScheduler(i).poll();
        QCOMPARE(h.text(0, "stateLabel"), QStringLiteral("registra"));
        QCOMPARE(h.text(1, "stateLabel"), QStringLiteral("registra"));
        QVERIFY(!h.form->findChild<QPushButton *>("startButton")->isEnabled());
        // Just past the minute of the cycle, so the scheduler has stopped them again.
        h.run(61000);
        QCOMPARE(h.text(0, "stateLabel"), QStringLiteral("fermo"));
        const QStringList files = QDir(h.dir.path()).entryList({"serra*.txt"}, QDir::Files, QDir::Name);
        // One file per recorder, each named after its recorder.
        QCOMPARE(files, (QStringList{"serra_Pianta-A_11-12-2026@1.txt", "serra_Pianta-B_11-12-2026@1.txt"}));
        // A minute at 100 a second: 11 whole records of 512 after the header.
        for (const QString &f : files)
            QCOMPARE(QFileInfo(h.dir.filePath(f)).size(), 12 * 2052);
        h.press("schedulerStopButton");
        // Stopping the scheduler gives Start back.
        QVERIFY(h.form->findChild<QPushButton *>("schedulerStartButton")->isEnabled());
        QCOMPARE(h.prompts.unexpected, 0);
    }

    // A sensor of the list hands its values to the recorders it serves, and
    // to none other; they go into that recording's ledger.
    void aSensorServesItsRecordersOnly()
    {
        // The sensor's choice is simulated, so the factory makes a SensorDevice for it, and it
        // serves Pianta A only.
        Rig h({{"Pianta A", sim}, {"Pianta B", sim}, {"Serra", sim, NamedRecorder::Role::Sensor, {"Pianta A"}}});
        QCOMPARE(h.set().size(), 2);
        // The sensor takes no place in the set or the panel, and its device is started at load.
        QCOMPARE(h.sensors.size(), size_t(1));
        QCOMPARE(h.sensors[0]->calls, QStringList{"StartDevice"});
        h.answerRecording();
        h.press("startButton");
        h.run(1000);
        // Values of one reading from the sensor, by key: T and L.
        h.sensors[0]->sent.push_back({{{QStringLiteral("T"), 21.5}, {QStringLiteral("L"), 830}}, 0});
        // The binding's pass comes on its own timer.
        QTRY_VERIFY(!h.set().at(0).session().latestEnvironment().isEmpty());
        QCOMPARE(h.set().at(0).session().latestEnvironment(),
                 (QMap<QString, double>{{QStringLiteral("T"), 21.5}, {QStringLiteral("L"), 830}}));
        QVERIFY(h.set().at(1).session().latestEnvironment().isEmpty());
        // Beside the chart: the values of the recorder shown, none for the other.
        auto *line = h.form->findChild<QLabel *>("environmentLabel");
        QVERIFY(line && line->isVisibleTo(h.form.get()));
        // The line formats each value with the unit of its key.
        QCOMPARE(line->text(), QStringLiteral("T 21.5 °C   L 830 lx"));
        QTest::mouseClick(h.row(1), Qt::LeftButton);
        // Row 1's recorder is not served, so the line is hidden while it is shown.
        QVERIFY(!line->isVisibleTo(h.form.get()));
        QTest::mouseClick(h.row(0), Qt::LeftButton);
        QVERIFY(line->isVisibleTo(h.form.get()));
        h.press("stopButton");
        // A last pass, so the sessions close their recordings and write their ledgers before they
        // are read.
        h.run(10);
        QFile ledger(h.dir.filePath("prova_Pianta-A_11-12-2026@0.ledger"));
        QVERIFY(ledger.open(QIODevice::ReadOnly));
        const QByteArray text = ledger.readAll();
        // Pianta A's ledger holds the values under "env"; Pianta B's must not hold them.
        QVERIFY2(text.contains("\"env\"") && text.contains("830"), text.constData());
        QFile other(h.dir.filePath("prova_Pianta-B_11-12-2026@0.ledger"));
        QVERIFY(other.open(QIODevice::ReadOnly));
        QVERIFY(!other.readAll().contains("830"));
        QCOMPARE(h.prompts.unexpected, 0);
    }

    void aRowClickShowsItsRecorder()
    {
        // A ripple trace low on the chart, and one high.
        Rig h({{"Bassa", sim}, {"Alta", sim}}, {{20, 128}, {235, 128}});
        h.answerRecording();
        h.press("startButton");
        h.run(3000);
        // Counts pure yellow pixels in the chart's upper and lower halves.
        const auto yellowAbove = [&h] {
            const QImage image = h.form->chartSurface().image();
            int above = 0;
            int below = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixel(x, y) == qRgb(255, 255, 0))
                        ++(y < image.height() / 2 ? above : below);
            return std::pair{above, below};
        };
        QCOMPARE(h.form->shownRecorder(), 0);
        auto [above, below] = yellowAbove();
        // With Bassa shown, all of its yellow lies in the lower half.
        QVERIFY2(above == 0 && below > 50, qPrintable(QStringLiteral("%1 %2").arg(above).arg(below)));

        QTest::mouseClick(h.row(1), Qt::LeftButton);
        // A click on a row shows that row's recorder, here Alta.
        QCOMPARE(h.form->shownRecorder(), 1);
        std::tie(above, below) = yellowAbove();
        // Alta's high values draw in the upper half only.
        QVERIFY2(above > 50 && below == 0, qPrintable(QStringLiteral("%1 %2").arg(above).arg(below)));

        // A mark set on the chart goes to the recording shown.
        h.form->findChild<QCheckBox *>("markBox")->setChecked(true);
        h.prompts.answers.push_back(false); // no comment
        ChartView *chart = nullptr;
        // The chart view of the main window, not one in another window.
        for (ChartView *view : h.form->findChildren<ChartView *>("chartView"))
            if (view->window() == h.form.get())
                chart = view;
        QTest::mouseClick(chart, Qt::LeftButton, {}, chart->rect().center());
        h.press("stopButton");
        // The mark database lies in the program folder, so it belongs to this test alone.
        Database database(programFile(QStringLiteral("zelvane.mdb")));
        // The mark is found in Alta's recording, the one shown when the chart was clicked, and not
        // in Bassa's.
        QCOMPARE(database.findMark("prova_Alta_11-12-2026@0.txt", 1).size(), size_t(1));
        QCOMPARE(database.findMark("prova_Bassa_11-12-2026@0.txt", 1).size(), size_t(0));
        QCOMPARE(h.prompts.unexpected, 0);
    }
};

QTEST_MAIN(TestRecorders)
#include "tst_recorders.moc"
