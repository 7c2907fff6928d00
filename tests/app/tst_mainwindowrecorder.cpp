#include "fakes/FakeClock.h"
#include "fakes/PtyPair.h"
#include "fakes/ScriptedPrompts.h"
#include "platform/AppPaths.h"
#include "platform/ChosenRecorder.h"
#include "platform/SerialRecorder.h"
#include "app/MainWindow.h"
#include "app/RecorderWindow.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenuBar>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <QFile>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

using namespace zelvane;
using namespace zelvane::test;

namespace {

// A device on a pseudo-terminal that streams on its own thread, so it goes
// on while the window waits for its first line.
struct StreamingDevice
{
    PtyPair pty;
    std::atomic<bool> streaming{true};
    std::thread thread{[this] {
        while (streaming) {
            pty.write("600,200\n");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }};
    ~StreamingDevice() { stop(); }
    void stop()
    {
        streaming = false;
        if (thread.joinable())
            thread.join();
    }
};

struct Harness
{
    QTemporaryDir dir;
    FakeClock clock;
    ChosenRecorder recorder{clock};
    ScriptedPrompts prompts;
    std::unique_ptr<MainWindow> form;

    Harness()
    {
        setProgramFolder(dir.path());
        prompts.answers.push_back(false); // no update check
        form = std::make_unique<MainWindow>(recorder, clock, prompts);
        form->load();
    }
    RecorderWindow *openDialog()
    {
        form->findChild<QAction *>("recorderAction")->trigger();
        return form->findChild<RecorderWindow *>();
    }
    static QStringList items(QComboBox *box)
    {
        QStringList all;
        for (int i = 0; i < box->count(); ++i)
            all << box->itemText(i);
        return all;
    }
    static void press(RecorderWindow *dialog, QDialogButtonBox::StandardButton which)
    {
        dialog->findChild<QDialogButtonBox *>()->button(which)->click();
    }
    void choose(const QString &port, const QString &baud)
    {
        RecorderWindow *dialog = openDialog();
        dialog->findChild<QComboBox *>("portBox")->setCurrentText(port);
        dialog->findChild<QLineEdit *>("baudBox")->setText(baud);
        press(dialog, QDialogButtonBox::Ok);
        PtyPair::pumpUntil([this] { return !form->findChild<RecorderWindow *>(); });
    }
};

} // namespace

class TestMainWindowRecorder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readingPathFindingsAreShown()
    {
        Harness h;
        const qsizetype before = h.prompts.shown.size();
        Q_EMIT h.form->session().lineRateDiffers(97.96, 100);
        Q_EMIT h.form->session().sequenceJumps(2, 3, {5, 9});
        // Told from the event loop, not from inside the session's step.
        QCOMPARE(h.prompts.shown.size(), before);
        QCoreApplication::processEvents();
        QCOMPARE(h.prompts.shown.mid(before),
                 QStringList({QStringLiteral("Il registratore invia 98 letture al secondo invece delle 100 impostate: "
                                             "i tempi della registrazione seguono le 100 impostate."),
                              QStringLiteral("Salti nella numerazione delle letture del registratore: 2 (record 5, "
                                             "9); letture non arrivate: 3.")}));
    }

    void chooseDeviceFromMenu()
    {
        Harness h;
        StreamingDevice device;
        auto *label = h.form->findChild<QLabel *>("recorderLabel");
        QCOMPARE(label->text(), QStringLiteral("Registratore: Simulato"));

        RecorderWindow *dialog = h.openDialog();
        QVERIFY(dialog && dialog->isVisible());
        auto *ports = dialog->findChild<QComboBox *>("portBox");
        QCOMPARE(Harness::items(ports), QStringList{"Simulato"} + serialPortNames());
        QCOMPARE(ports->currentText(), QStringLiteral("Simulato"));
        QVERIFY(!dialog->findChild<QLineEdit *>("baudBox")->isEnabled());

        // The system lists no pseudo-terminal: its path is typed in. A rate
        // that cannot be keeps the window open.
        ports->setCurrentText(device.pty.path());
        dialog->findChild<QLineEdit *>("baudBox")->setText("0");
        Harness::press(dialog, QDialogButtonBox::Ok);
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->findChild<QLabel *>("errorLabel")->isVisible());
        QCOMPARE(h.recorder.choice(), RecorderChoice::simulated());

        dialog->findChild<QLineEdit *>("baudBox")->setText("57600");
        Harness::press(dialog, QDialogButtonBox::Ok);
        const RecorderChoice expected = RecorderChoice::serial(device.pty.path(), 57600);
        QCOMPARE(h.recorder.choice(), expected);
        QVERIFY(h.recorder.serial()->hasReading()); // it spoke before the window went on
        QCOMPARE(label->text(), QStringLiteral("Registratore: %1 a 57600 baud").arg(device.pty.path()));
        QString warning;
        QCOMPARE(readRecorderSetting(programFile(kSettingsFileName), &warning), expected);

        // Once chosen, the pseudo-terminal is listed as a port.
        QTRY_VERIFY(!h.form->findChild<RecorderWindow *>());
        dialog = h.openDialog();
        ports = dialog->findChild<QComboBox *>("portBox");
        QVERIFY(Harness::items(ports).contains(device.pty.path()));
        QCOMPARE(ports->currentText(), device.pty.path());
        QCOMPARE(dialog->findChild<QLineEdit *>("baudBox")->text(), QStringLiteral("57600"));
        Harness::press(dialog, QDialogButtonBox::Cancel);
        QCOMPARE(h.recorder.choice(), expected);
        QCOMPARE(h.prompts.shown.size(), 1); // the update question alone
    }

    // A device that stops responding no longer ends the session: the label
    // beside the menus says so in red, with the reason as its tool tip, and
    // goes back to its plain look when the device, plugged in again under
    // the same name, speaks.
    void silentDeviceIsShownUntilItSpeaks()
    {
        Harness h;
        auto device = std::make_unique<StreamingDevice>();
        const QString link = h.dir.filePath(QStringLiteral("registratore"));
        QVERIFY(QFile::link(device->pty.path(), link));
        h.choose(link, "115200");
        QVERIFY(h.recorder.serial()->hasReading());
        auto *name = h.form->findChild<QLabel *>("recorderLabel");
        const QString plain = QStringLiteral("Registratore: %1 a 115200 baud").arg(link);
        QCOMPARE(name->text(), plain);
        h.form->show();
        const QImage before = name->grab().toImage();

        h.prompts.answers.push_back(false); // no recording
        h.form->findChild<QPushButton *>("startButton")->click();
        QVERIFY(h.form->session().isRunning());
        const auto run = [&h](const std::function<bool()> &done) {
            return PtyPair::pumpUntil(
                [&] {
                    h.clock.advance(10);
                    h.form->session().step();
                    return done();
                },
                8000);
        };
        QVERIFY(run([&] { return h.form->session().lastReading()[0] == 150; }));

        // Changing the recorder waits for the session to end.
        h.form->findChild<QAction *>("recorderAction")->trigger();
        QVERIFY(!h.form->findChild<RecorderWindow *>());
        QCOMPARE(h.prompts.shown.last(), QStringLiteral("Ferma la sessione prima di cambiare registratore."));

        device->stop();
        device->pty.hangUp();
        QVERIFY(run([&] { return name->text().endsWith(QStringLiteral("(non risponde)")); }));
        QVERIFY(h.form->session().isRunning());
        QVERIFY(!name->toolTip().isEmpty());
        QCOMPARE(name->palette().color(name->foregroundRole()), QColor(255, 0, 0));
        // The whole name is seen, "(non risponde)" and all, inside the window.
        QVERIFY2(name->width() >= name->sizeHint().width(),
                 qPrintable(QStringLiteral("%1 < %2").arg(name->width()).arg(name->sizeHint().width())));
        QVERIFY2(name->geometry().right() < h.form->menuBar()->width(),
                 qPrintable(QStringLiteral("%1 >= %2").arg(name->geometry().right()).arg(h.form->menuBar()->width())));

        // Plugged in again under the same name.
        auto again = std::make_unique<StreamingDevice>();
        QVERIFY(QFile::remove(link));
        QVERIFY(QFile::link(again->pty.path(), link));
        QVERIFY(run([&] { return name->text() == plain; }));
        QVERIFY(h.form->session().isRunning());
        QCOMPARE(name->toolTip(), QString());
        QTRY_COMPARE(name->grab().toImage(), before);
        h.form->session().stopAction();
        // No message: the update question, Start's and the refused change only.
        QCOMPARE(h.prompts.shown.size(), 3);
        QCOMPARE(h.prompts.shown.last(), QStringLiteral("Ferma la sessione prima di cambiare registratore."));
    }
};

QTEST_MAIN(TestMainWindowRecorder)
#include "tst_mainwindowrecorder.moc"
