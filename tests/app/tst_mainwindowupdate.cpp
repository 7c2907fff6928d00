/*
 * Drives the main window, built on a fake clock, scripted prompts, a scripted recorder and a
 * loopback HTTP server, through the update check, the download-page entry, the spectrum window and
 * its legend, and the path from recorded readings to the spectrum. Rig wires these together and
 * points the update check at the server, whose ver cookie sets the version the check finds.
 * BrowserlessSource catches browser opening, so tests see each page the program asked for and no
 * browser starts.
 */
#include "fakes/FakeClock.h"
#include "fakes/LoopbackHttpServer.h"
#include "fakes/ScriptedPrompts.h"
#include "fakes/ScriptedRecorder.h"

#include "platform/AppPaths.h"
#include "platform/NetworkUpdateSource.h"
#include "core/SpectrumMath.h"
#include "render/TestSpectrum.h"
#include "app/MainWindow.h"
#include "app/SpectrumWindow.h"
#include "app/KnobsWindow.h"
#include "app/WaitWindow.h"
#include "engine/update/UpdateCheck.h"

#include "Version.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>
#include <numbers>

using namespace zelvane;
using namespace zelvane::test;

namespace {

// Replaces browser opening on the network source: each requested page is appended to a list owned
// by the test, and the result comes from a flag the test can change after construction, as the
// download-page test does.
class BrowserlessSource : public NetworkUpdateSource
{
public:
    // Both members are references, so the list and flag must outlive this object.
    BrowserlessSource(QList<QUrl> &opened, const bool &starts) : m_opened(opened), m_starts(starts) {}
    bool openInBrowser(const QUrl &page) override
    {
        m_opened << page;
        return m_starts;
    }

private:
    QList<QUrl> &m_opened;
    const bool &m_starts; // whether a browser would start
};

// The main window on fakes, its update check pointed at a loopback server.
struct Rig
{
    // Declared first, so it is destroyed last, after everything that uses it as the program
    // folder.
    QTemporaryDir dir;
    FakeClock clock;
    ScriptedRecorder recorder;
    ScriptedPrompts prompts;
    LoopbackHttpServer server;
    QList<QUrl> opened;
    bool browserStarts = true;
    // Declared last: members are destroyed in reverse order, so the window and its update source
    // go before the opened list and browserStarts that they reference.
    std::unique_ptr<MainWindow> form;

    explicit Rig(bool checkAtStart, std::initializer_list<QVariant> answers = {})
    {
        // Set before the window exists, so the window sees the temporary folder from the start.
        setProgramFolder(dir.path());
        // The first scripted answer replies to the start-up question about checking for updates;
        // any further answers are consumed in the order later prompts ask.
        prompts.answers.push_back(checkAtStart);
        for (const QVariant &a : answers)
            prompts.answers.push_back(a);
        form = std::make_unique<MainWindow>(recorder, clock, prompts);
        form->useUpdateSource(std::make_unique<BrowserlessSource>(opened, browserStarts));
        // Sends the check to the loopback server, whose paths list then records each request made.
        form->updateCheck().setHost(server.base());
    }
    // Readings every 10 ms for `ms` milliseconds of the fake clock.
    void record(int ms)
    {
        // Recording starts from the Start button; a failing QVERIFY here only returns from this
        // helper, not from the calling test.
        form->findChild<QPushButton *>(QStringLiteral("startButton"))->click();
        QVERIFY(form->recordingControl().isRecording());
        // One reading per 10 ms: ms = 5200 gives 520 calls to step() and ms = 6000 gives 600. The
        // clock moves before each step, so the session sees the new time.
        for (int t = 0; t < ms; t += 10) {
            clock.advance(10);
            form->session().step();
        }
    }
    void trigger(const char *entry) { form->findChild<QAction *>(QLatin1String(entry))->trigger(); }
};

QByteArray version(int minorStep)
{
    // version(0) is the running program's own version, and version(1) is one minor step newer,
    // which the check must treat as an update.
    return QByteArray::number(kVersionMajor) + '.' + QByteArray::number(kVersionMinor + minorStep);
}

int sine26(long long k)
{
    // An integer sample of 128 ± 50 from a sine with 26 cycles in every 512 readings. Because of k
    // % 512 it repeats exactly every 512 readings, so a 512-sample record holds whole cycles and
    // its spectrum has a single peak.
    return static_cast<int>(std::lround(128 + 50 * std::sin(2 * std::numbers::pi * 26 * double(k % 512) / 512)));
}

} // namespace

class TestMainWindowUpdate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Yes at start-up runs the check without holding up the window.
    void startUpYesRunsTheCheck()
    {
        Rig rig(true);
        rig.server.setCookies = {"ver=" + version(0)};
        rig.form->load();
        // The check is still running and the wait window is up right after load() returns, so the
        // check does not hold up load().
        QVERIFY(rig.form->updateCheck().isRunning());
        QVERIFY(rig.form->waitWindow()->isVisible());
        QVERIFY(rig.form->activity().stopRequested()); // the load went on to the end
        // QTRY_VERIFY spins the event loop until the reply is handled; only then are the message
        // and the hidden wait window checked.
        QTRY_VERIFY(!rig.form->updateCheck().isRunning());
        QCOMPARE(rig.prompts.shown.last(),
                 UpdateCheck::upToDateText(QString::fromLatin1(version(0))));
        QCOMPARE(rig.prompts.titles.last(), QStringLiteral("Zelvane"));
        QVERIFY(!rig.form->waitWindow()->isVisible());
        QVERIFY(rig.opened.isEmpty());
    }

    // A newer version ends the recording as Stop does before the program ends.
    void newerVersionEndsARunningRecordingFirst()
    {
        QTemporaryDir files;
        const QString chosen = QDir(files.path()).filePath("prova.txt");
        // After the start-up No, the remaining answers are consumed in order by the prompts raised
        // when the recording starts and by the update check.
        Rig rig(false, {true, QVariant::fromValue(FileChoice{chosen, "prova.txt"}), QStringLiteral("c"), true});
        rig.server.setCookies = {"ver=" + version(1)};
        rig.form->load();
        rig.form->show();
        // 600 readings: one complete record is written, and a second is still filling when the
        // check runs.
        rig.record(6000); // one whole record and part of the next

        rig.trigger("checkUpdatesAction");
        QTRY_VERIFY(!rig.form->updateCheck().isRunning());
        QCOMPARE(rig.prompts.shown.last(), UpdateCheck::newerVersionText(QString::fromLatin1(version(1))));
        // The newer version opens the /zelvane/ page on the same host the check asked.
        QCOMPARE(rig.opened, QList<QUrl>{rig.server.base().resolved(QUrl("/zelvane/"))});
        QVERIFY(!rig.form->recordingControl().isRecording());
        QVERIFY(rig.form->activity().stopRequested());
        QVERIFY(!rig.form->recordingControl().isFileOpen());
        QVERIFY(!rig.form->isVisible());
        // Header plus exactly one 2052-byte record: the partly filled second record is not written
        // when the recording ends.
        QCOMPARE(QFileInfo(rig.form->currentRecording().path()).size(), 2 * 2052);
        QFile wav(rig.form->currentRecording().wavPair().increspature);
        QVERIFY(wav.open(QIODevice::ReadOnly));
        const QByteArray bytes = wav.readAll();
        // In the usual 44-byte WAV header, offset 40 holds the data chunk's byte count, so the
        // companion WAV holds 512 bytes of samples.
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 40), 512u);
    }

    void manualEntryOnlyOpensTheDownloadPage()
    {
        Rig rig(false);
        rig.form->load();
        // Messages from load() are dropped, so the comparison below sees only what the download
        // entry shows.
        rig.prompts.shown.clear();
        rig.trigger("downloadPageAction");
        QCOMPARE(rig.opened, QList<QUrl>{rig.server.base().resolved(QUrl("/zelvane/"))});
        // No request reached the server: the entry opens the page without checking versions.
        QVERIFY(rig.server.paths.isEmpty());
        QVERIFY(!rig.form->updateCheck().isRunning());
        QCOMPARE(rig.prompts.shown, QStringList{});

        // No browser to start: the address is shown to be copied.
        rig.browserStarts = false;
        rig.trigger("downloadPageAction");
        // The page is still passed to openInBrowser; only its false result brings up the address
        // to copy.
        QCOMPARE(rig.opened.size(), 2);
        QCOMPARE(rig.prompts.shown,
                 QStringList{"Non è stato possibile aprire un browser. Per scaricare Zelvane aprire questo indirizzo:\n"
                             + rig.server.base().toString() + "/zelvane/"});
    }

    void fftWindowAndLegend()
    {
        Rig rig(false);
        rig.form->load();
        rig.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.form.get()));
        KnobsWindow *knobs = rig.form->knobWindow();
        knobs->show();

        rig.trigger("spectrumAction");
        SpectrumWindow *graph = rig.form->spectrumWindow();
        QVERIFY(graph->isVisible());
        QCOMPARE(graph->windowTitle(), QStringLiteral("Fft "));
        QVERIFY(graph->windowFlags().testFlag(Qt::Tool));
        graph->placeBelowMainWindow(); // what its activation does
        const QRect main = rig.form->frameGeometry();
        // The spectrum window's top-left sits at the main frame's bottom-left, and the knob window
        // sits beside it on the right at the same height.
        QCOMPARE(graph->pos(), QPoint(main.left(), main.top() + main.height()));
        QCOMPARE(knobs->pos(), QPoint(graph->frameGeometry().left() + graph->frameGeometry().width(),
                                      main.top() + main.height()));

        for (int i = 0; i < 5; ++i)
            graph->widerButton->click();
        // Five widenings end at width 4, and one narrowing gives 3.
        QCOMPARE(rig.form->spectrum().spectrumBarWidth(), 4);
        graph->narrowerButton->click();
        QCOMPARE(rig.form->spectrum().spectrumBarWidth(), 3);

        graph->legendButton->click();
        QWidget *legend = graph->legend();
        QVERIFY(legend->isVisible());
        QCOMPARE(legend->windowTitle(), QStringLiteral("Legenda Colori"));
        const QStringList names{"delta 1-4Hz",   "theta 4-8Hz",    "alfa 8-12Hz",  "beta1 12-25Hz",
                                "beta2 25-36Hz", "gamma1 36-46Hz", "gamma2 46-60", "gamma3 60-80Hz"};
        const QList<QColor> colours{QColor(255, 255, 255), QColor(255, 0, 0), QColor(0, 255, 0),
                                    QColor(255, 0, 255),   QColor(0, 128, 0), QColor(255, 255, 0),
                                    QColor(128, 0, 128),   QColor(0, 0, 255)};
        // Starts below any real position, so a first label at y 0 still passes; the strict
        // comparison proves the eight bands are stacked top to bottom in list order.
        int lastTop = -1;
        for (int i = 0; i < 8; ++i) {
            auto *label = legend->findChild<QLabel *>(QStringLiteral("bandLabel%1").arg(i));
            QVERIFY(label);
            QCOMPARE(label->text(), names[i]);
            QCOMPARE(label->palette().color(QPalette::Window), colours[i]);
            QVERIFY(label->y() > lastTop);
            lastTop = label->y();
        }

        graph->exitButton->click();
        QVERIFY(!graph->isVisible());
    }

    // Each record written goes to the spectrum, whole.
    void recordedRecordsReachTheSpectrum()
    {
        QTemporaryDir files;
        const QString chosen = QDir(files.path()).filePath("prova.txt");
        Rig rig(false, {true, QVariant::fromValue(FileChoice{chosen, "prova.txt"}), QStringLiteral("c"), false});
        // The first value of each pair follows sine26 of the reading index, and the second stays
        // at 128.
        rig.recorder.source = [](long long k) { return std::pair<int, int>{sine26(k), 128}; };
        rig.form->load();
        // 520 readings fill one 512-sample record, which is written and passed to the spectrum;
        // the other 8 wait for the next record.
        rig.record(5200); // 520 readings: one record written

        const SpectrumData &d = rig.form->spectrum().data();
        // The first data record as the file holds it: increspature in the second field.
        QFile file(rig.form->currentRecording().path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Skips the 2052-byte header record and takes the first data record.
        const QByteArray record = file.readAll().mid(2052, 2052);
        QCOMPARE(record.size(), 2052);
        for (int k = 1; k <= 512; ++k) {
            // Field 1 must match bytes 513 to 1024 and field 2 bytes 0 to 511, each byte converted
            // by toFixed.
            QCOMPARE(d.spectrumSamples(k, 1), toFixed(quint8(record.at(513 + k - 1))));
            QCOMPARE(d.spectrumSamples(k, 2), toFixed(quint8(record.at(k - 1))));
        }
        int peak = 1;
        // Keeps the first row with the largest field-1 magnitude in rows 1 to 256. The test
        // expects row 27 for the 26-cycle sine, and no energy there in the constant field.
        for (int row = 2; row <= 256; ++row) {
            if (d.spectrumMagnitudes(row, 1) > d.spectrumMagnitudes(peak, 1))
                peak = row;
        }
        QCOMPARE(peak, 27);
        QCOMPARE(d.spectrumMagnitudes(27, 2), 0);
        rig.form->session().stopAction();
    }
};

QTEST_MAIN(TestMainWindowUpdate)
#include "tst_mainwindowupdate.moc"
