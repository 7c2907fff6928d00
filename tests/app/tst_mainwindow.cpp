/*
 * Drives the main window end to end on fakes and checks what it shows, draws and writes. Each test
 * builds a Harness, which points the program folder at a temporary directory and wires a
 * MainWindow to a fake clock, a scripted recorder and logging prompts, then loads it. Answers are
 * queued before loading in the order the window will ask, and the update question always comes
 * first. Time moves only through runFor, which advances the fake clock and steps the session in 10
 * ms ticks, so charts, clocks and recordings come out the same on every run. Checks read widget
 * text, palette colours, chart pixels and the files left in the temporary folder.
 */
#include "core/ColoursFile.h"
#include "engine/live/TimeScale.h"
#include "fakes/FakeClock.h"
#include "fakes/ScriptedPrompts.h"
#include "fakes/ScriptedRecorder.h"
#include "platform/AppPaths.h"
#include "platform/Colours.h"
#include "app/MainWindow.h"
#include "app/TideChartWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QtEndian>

#include <memory>

using namespace zelvane;
using namespace zelvane::test;

namespace {

// The title as the user reads it, version and trailing space included.
const QString kTitle = QStringLiteral("Zelvane - Ver. 5.6.0 - Progetto per lo studio del comportamento delle piante ");

// Exact RGB values compared with chart pixels and palettes: kGrid for the grid lines, kBlue for
// the frame and centre line, kChartGreen for the chart's background between grid lines, and
// kLampOrange for a lit lamp.
const QColor kGrid(85, 99, 128);
const QColor kBlue(0, 0, 255);
const QColor kChartGreen(0, 64, 0);
const QColor kLampOrange(255, 128, 0);

// Scripted answers, with every question also written into the recorder's
// log, so one list shows the order of questions and recorder calls.
struct LoggingPrompts : ScriptedPrompts
{
    // Only a reference to the log is kept, so the list must outlive the prompts; in Harness it is
    // recorder.calls, which is declared before prompts.
    explicit LoggingPrompts(QStringList &log) : log(log) {}
    // Question, icon and default flag are stored in the order asked, then the base class gives the
    // scripted answer, so the queue is consumed exactly as with plain ScriptedPrompts.
    bool askYesNo(const QString &text, const QString &title, Icon icon, bool defaultNo) override
    {
        log << QStringLiteral("ask ") + text;
        icons << icon;
        defaultNos << defaultNo;
        return ScriptedPrompts::askYesNo(text, title, icon, defaultNo);
    }
    QStringList &log;
    QList<Icon> icons;
    QList<bool> defaultNos;
};

// A window on fakes, with its program folder in a temporary directory.
struct Harness
{
    // Member order matters: dir exists before the constructor body points the program folder at
    // it, and recorder must be built before prompts takes a reference to its calls. Members are
    // destroyed in reverse order, so form goes before the fakes and the directory it uses.
    QTemporaryDir dir;
    FakeClock clock;
    ScriptedRecorder recorder;
    LoggingPrompts prompts{recorder.calls};
    // Empty until load is called; child and runFor both dereference it, so they need a loaded
    // window.
    std::unique_ptr<MainWindow> form;

    // The database and colours file the window reads and writes therefore land inside the
    // temporary directory, where path() finds them.
    Harness() { setProgramFolder(dir.path()); }

    // Answers No to the update question, then queues the given answers.
    MainWindow &load(std::initializer_list<QVariant> answers = {})
    {
        // Load asks the update question before anything else, so it takes this first answer; the
        // rest are taken in the order the window asks. QVariant lets one list mix booleans,
        // strings, colours and FileChoice values.
        prompts.answers.push_back(false);
        for (const QVariant &a : answers)
            prompts.answers.push_back(a);
        // Each call builds a fresh window on the same recorder, clock and prompts, so their logs
        // and queues carry over.
        form = std::make_unique<MainWindow>(recorder, clock, prompts);
        form->load();
        return *form;
    }

    // For example, path("zelvane.mdb") gives the database file inside the temporary program
    // folder.
    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }

    template<typename T>
    T *child(const char *name) const
    {
        // Searches every descendant of the window by object name; a miss calls qFatal and ends the
        // whole test run rather than handing back null, so a renamed control fails at once.
        T *c = form->findChild<T *>(QLatin1String(name));
        if (!c)
            qFatal("no control %s", name);
        return c;
    }

    // Ticks are 10 ms and the count rounds up: runFor(3000) takes 300 steps, and runFor(15) takes
    // two, at t = 0 and t = 10.
    void runFor(int ms)
    {
        for (int t = 0; t < ms; t += 10) {
            clock.advance(10);
            form->session().step();
        }
    }
};

// Counts pixels exactly equal to the colour, with both edges of the area included; a null
// rectangle means the whole image. QRect(0, 50, width, 1) scans just row 50.
int countColour(const QImage &image, const QColor &colour, QRect area = {})
{
    if (area.isNull())
        area = image.rect();
    const QRgb want = colour.rgb();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += (image.pixel(x, y) == want);
    return n;
}

// A file that cannot be opened reads as an empty array, the same as an empty file, so callers
// check existence separately.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Channel boxes and lamps show their colour in the Window role of the palette, and this reads it
// from there.
QColor backColour(const QWidget *w)
{
    return w->palette().color(QPalette::Window);
}

} // namespace

// Each private slot runs as its own test, and a slot named with _data supplies the rows for the
// slot of the same name.
class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadAsksFirstThenSetsGainsThenStarts();
    void frequencyBoxesShowTheirWidestNumbers_data();
    void frequencyBoxesShowTheirWidestNumbers();
    void defaultsAreShown_data();
    void defaultsAreShown();
    void gridIsDrawnAtLoad();
    void coloursFileAtLoad_data();
    void coloursFileAtLoad();
    void resetToDefaults_data();
    void resetToDefaults();
    void traceColour_data();
    void traceColour();
    void typedNumbersReachTheState_data();
    void typedNumbersReachTheState();
    void liveSessionDrawsAndStopRestoresStart();
    void damagedDatabaseIsReportedAndKept();
    void recordingStartShowsFileInfo_data();
    void recordingStartShowsFileInfo();
    void fineEndsARunningRecordingCleanly();
    void tideChartAndSchedulerFrame();
    void infoShowsTheAboutBox();
};

// The shared log proves the order: the update question, then gain 5 on channels 1 to 4, then
// StartDevice. The title, icon and default-No flag of that first question are checked as well.
void TestMainWindow::loadAsksFirstThenSetsGainsThenStarts()
{
    Harness h;
    MainWindow &form = h.load();

    QCOMPARE(h.recorder.calls, QStringList({QStringLiteral("ask ") + kUpdateQuestion, "SetGain 1 5", "SetGain 2 5",
                                            "SetGain 3 5", "SetGain 4 5", "StartDevice"}));
    QCOMPARE(h.prompts.titles.value(0), kTitle);
    QCOMPARE(h.prompts.icons.value(0), Prompts::Icon::Information);
    QCOMPARE(h.prompts.defaultNos.value(0), true);
    QCOMPARE(h.prompts.unexpected, 0);

    QCOMPARE(form.windowTitle(), kTitle);
    QCOMPARE(form.height(), 475); // 7125 twips
    QVERIFY(form.activity().stopRequested());
    QCOMPARE(form.trace().look().triggerSquares, 3);
    QVERIFY(QFile::exists(h.path("zelvane.mdb")));
}

void TestMainWindow::defaultsAreShown_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::newRow("zoom") << "zoomBox" << "1";
    QTest::newRow("speed") << "speedBox" << "4";
    QTest::newRow("seconds per square") << "secondsPerSquareBox" << "1";
    QTest::newRow("screen caption") << "secondsPerScreenCaption" << "20 Secondi per grafico";
    QTest::newRow("square caption") << "secondsPerSquareCaption" << "1 Secondi per quadretto";
    QTest::newRow("record") << "recordNumberBox" << "0";
    QTest::newRow("chart frame tooltip") << "chartFrame" << "premi click per andare in Pausa";
    QTest::newRow("start time") << "startTimeLabel" << "00:00:00";
    QTest::newRow("reading time") << "readingTimeLabel" << "00:00:00";
    QTest::newRow("elapsed") << "elapsedLabel" << "00:00:00";
    QTest::newRow("rec indicator") << "recLamp" << "REC off";
    QTest::newRow("scheduler start time") << "scheduledStartBox" << "10:15:31";
    QTest::newRow("scheduler interval") << "intervalHoursBox" << "24";
}

// Each row is the widest text its box must hold without being clipped.
void TestMainWindow::frequencyBoxesShowTheirWidestNumbers_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    // 0.1 s a screen at zoom 0.5, and 400 s at zoom 1000, a square each.
    QTest::newRow("least seconds per square") << "secondsPerSquareBox" << "0.0025";
    QTest::newRow("most seconds per square") << "secondsPerSquareBox" << "20000";
    QTest::newRow("widest zoom") << "zoomBox" << "0.5";
    QTest::newRow("largest zoom") << "zoomBox" << "1000";
}

// Puts the text into the box and checks its pixel width fits the room left inside the box; a
// failure message gives both widths.
void TestMainWindow::frequencyBoxesShowTheirWidestNumbers()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    Harness h;
    h.load();
    auto *edit = h.child<QLineEdit>(box.toLatin1().constData());
    edit->setText(text);
    // The room inside the frame and the line edit's own margins of 2 pixels a side.
    const QMargins m = edit->textMargins();
    const int room = edit->contentsRect().width() - m.left() - m.right() - 4;
    QVERIFY2(edit->fontMetrics().horizontalAdvance(text) <= room,
             qPrintable(QStringLiteral("%1 px in %2").arg(edit->fontMetrics().horizontalAdvance(text)).arg(room)));
}

// Takes the text of a line edit, label or push button, tried in that order; any other widget
// yields its tooltip.
void TestMainWindow::defaultsAreShown()
{
    QFETCH(QString, control);
    QFETCH(QString, text);
    Harness h;
    h.load();
    QWidget *w = h.form->findChild<QWidget *>(control);
    QVERIFY(w);
    QString shown;
    if (auto *e = qobject_cast<QLineEdit *>(w))
        shown = e->text();
    else if (auto *l = qobject_cast<QLabel *>(w))
        shown = l->text();
    else if (auto *b = qobject_cast<QPushButton *>(w))
        shown = b->text();
    else
        shown = w->toolTip(); // a picture says only its tooltip
    QCOMPARE(shown, text);
}

void TestMainWindow::gridIsDrawnAtLoad()
{
    Harness h;
    MainWindow &form = h.load();
    const QImage &chart = form.chartSurface().image();
    QCOMPARE(chart.size(), QSize(853, 200)); // 12800 x 3000 twips

    // Row 50 lies between two horizontal grid lines: it crosses the 19 inner
    // vertical lines (the outer two are under the blue frame).
    QVERIFY2(countColour(chart, kGrid, QRect(0, 50, chart.width(), 1)) >= 19, "vertical grid lines");
    // Pixel (20, 50) lies between grid lines, so it shows the chart's background.
    QCOMPARE(QColor(chart.pixel(20, 50)), kChartGreen);
    // Centre line, two pixels wide, at half the height.
    QVERIFY(QColor(chart.pixel(400, 100)) == kBlue || QColor(chart.pixel(400, 99)) == kBlue);
    // Red quarter ticks rise from the bottom edge at x = 3000 units.
    QVERIFY(countColour(chart, QColor(255, 0, 0), QRect(210, 188, 6, 8)) > 0);
    // Before any session runs, no pixel has the colour counted as the increspature trace in the
    // live session test.
    QCOMPARE(countColour(chart, QColor(255, 255, 0)), 0);
}

// A null array means no file is written. The missing, damaged and one-line rows all give the same
// pair of values, so only a file with both lines changes them.
void TestMainWindow::coloursFileAtLoad_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file
    QTest::addColumn<uint>("increspature");
    QTest::addColumn<uint>("marea");
    QTest::newRow("missing") << QByteArray() << 65535u << 16777215u;
    QTest::newRow("valid") << QByteArray("255 colore increspatura\r\n65280 colore marea\r\n") << 255u << 65280u;
    QTest::newRow("damaged") << QByteArray("colore?\r\n\x01\x02") << 65535u << 16777215u;
    QTest::newRow("one line") << QByteArray("255 colore increspatura") << 65535u << 16777215u;
}

void TestMainWindow::coloursFileAtLoad()
{
    QFETCH(QByteArray, content);
    QFETCH(uint, increspature);
    QFETCH(uint, marea);
    Harness h;
    const QString file = h.path(kColoursFileName);
    if (!content.isNull()) {
        // The QFile closes at the end of this block, so the content is flushed before load reads
        // it.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    MainWindow &form = h.load();

    QCOMPARE(form.trace().look().colourIncrespature, increspature);
    QCOMPARE(form.trace().look().colourMarea, marea);
    // Channel box 0 takes the increspature colour and box 1 the marea colour, both through
    // colourFromValue.
    QCOMPARE(backColour(h.child<QCheckBox>("channelBox0")), colourFromValue(increspature));
    QCOMPARE(backColour(h.child<QCheckBox>("channelBox1")), colourFromValue(marea));
    // Reading never writes: a missing file stays missing, a bad one as it was.
    QCOMPARE(QFile::exists(file), !content.isNull());
    if (!content.isNull())
        QCOMPARE(readAll(file), content);
}

void TestMainWindow::resetToDefaults_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("zoomText");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("caption");
    QTest::newRow("yes") << true << "1" << 1.0 << kTitle << "20 Secondi per grafico";
    // With No, every change made before the reset stays, including the caption captionUpdate
    // computed from 40 seconds per screen at zoom 5.
    QTest::newRow("no") << false << "5" << 5.0 << (kTitle + " [prova.txt]") << "200 Secondi per grafico";
}

void TestMainWindow::resetToDefaults()
{
    QFETCH(bool, yes);
    QFETCH(QString, zoomText);
    QFETCH(double, zoom);
    QFETCH(QString, title);
    QFETCH(QString, caption);
    Harness h;
    MainWindow &form = h.load({yes});
    auto *box = h.child<QLineEdit>("zoomBox");
    box->selectAll();
    QTest::keyClicks(box, "5");
    form.setWindowTitle(kTitle + " [prova.txt]");
    form.timeScale().settings().secondsPerScreen = 40;
    form.timeScale().captionUpdate();
    // The window refreshes its controls from the time scale, so the reset starts from the changed
    // values.
    Q_EMIT form.session().settingsChanged();

    // The queued answer goes to the reset question, whose text is checked next.
    h.child<QAction>("resetDefaultsAction")->trigger();

    QCOMPARE(h.prompts.shown.last(), QStringLiteral("Vuoi reimpostare i valori iniziali?"));
    QCOMPARE(box->text(), zoomText);
    QCOMPARE(form.timeScale().settings().xZoom, zoom);
    QCOMPARE(form.windowTitle(), title);
    QCOMPARE(h.child<QLineEdit>("secondsPerScreenCaption")->text(), caption);
    QCOMPARE(form.timeScale().settings().secondsPerScreen, yes ? 20.0 : 40.0);
}

void TestMainWindow::traceColour_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QColor>("chosen"); // invalid: cancelled
    QTest::addColumn<QByteArray>("file"); // null: not written
    QTest::addColumn<uint>("increspature");
    QTest::addColumn<uint>("marea");
    // Choosing a colour writes the whole file, both lines, with the untouched line at its default;
    // a cancelled choice writes no file at all.
    QTest::newRow("increspatura")
        << "rippleColourAction" << QColor(255, 0, 0)
        << QByteArray("255 colore increspatura\r\n16777215 colore marea\r\n") << 255u << 16777215u;
    QTest::newRow("marea") << "tideColourAction" << QColor(0, 0, 255)
                           << QByteArray("65535 colore increspatura\r\n16711680 colore marea\r\n") << 65535u
                           << 16711680u;
    QTest::newRow("cancelled") << "tideColourAction" << QColor() << QByteArray() << 65535u << 16777215u;
}

void TestMainWindow::traceColour()
{
    QFETCH(QString, action);
    QFETCH(QColor, chosen);
    QFETCH(QByteArray, file);
    QFETCH(uint, increspature);
    QFETCH(uint, marea);
    Harness h;
    // The queued colour is what the scripted prompts return when the action asks for a colour.
    MainWindow &form = h.load({chosen});

    form.findChild<QAction *>(action)->trigger();

    QCOMPARE(form.trace().look().colourIncrespature, increspature);
    QCOMPARE(form.trace().look().colourMarea, marea);
    QCOMPARE(backColour(h.child<QCheckBox>("channelBox0")), colourFromValue(increspature));
    QCOMPARE(backColour(h.child<QCheckBox>("channelBox1")), colourFromValue(marea));
    const QString path = h.path(kColoursFileName);
    QCOMPARE(QFile::exists(path), !file.isNull());
    if (!file.isNull())
        QCOMPARE(readAll(path), file);
}

void TestMainWindow::typedNumbersReachTheState_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("value");
    QTest::newRow("zoom") << "zoomBox" << "2.5" << 2.5;
    // Text that is only partly typed still parses, as with "1."; text that is not a number, or an
    // empty box, gives 0.
    QTest::newRow("zoom half typed") << "zoomBox" << "1." << 1.0;
    QTest::newRow("zoom not a number") << "zoomBox" << "abc" << 0.0;
    QTest::newRow("speed") << "speedBox" << "7" << 7.0;
    QTest::newRow("speed emptied") << "speedBox" << "" << 0.0;
}

void TestMainWindow::typedNumbersReachTheState()
{
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(double, value);
    Harness h;
    MainWindow &form = h.load();
    auto *box = form.findChild<QLineEdit *>(control);
    // Select all and Backspace empty the box first, so every row types into an empty box one key
    // at a time.
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, typed);

    // The zoom row goes to xZoom, and every other row, here only speed, to playbackSpeed.
    const double stored = control == "zoomBox" ? form.timeScale().settings().xZoom : form.timeScale().settings().playbackSpeed;
    QCOMPARE(stored, value);
    // The engine's refresh leaves what the user is typing alone.
    Q_EMIT form.session().settingsChanged();
    // The text typed stays even when it differs from how the stored number would print, as with
    // "abc" stored as 0.
    QCOMPARE(box->text(), typed);
}

void TestMainWindow::liveSessionDrawsAndStopRestoresStart()
{
    Harness h;
    MainWindow &form = h.load({false}); // no recording
    auto *start = h.child<QPushButton>("startButton");
    // With channel 1 off no white pixel should appear, white being the marea trace counted in the
    // tide chart test.
    h.child<QCheckBox>("channelBox1")->setChecked(false); // marea not drawn

    start->click();
    QVERIFY(form.session().isRunning());
    QVERIFY(!start->isEnabled());
    for (const char *name : {"playButton", "backButton", "forwardButton", "peakSearchButton"})
        QVERIFY2(!h.child<QPushButton>(name)->isEnabled(), name);
    QVERIFY(!h.child<QScrollBar>("positionScrollBar")->isEnabled());
    // Starting a live session shows a speed of 20 in the speed box.
    QCOMPARE(h.child<QLineEdit>("speedBox")->text(), QStringLiteral("20"));
    QCOMPARE(h.child<QLabel>("startTimeLabel")->text(), QStringLiteral("10:15:31"));

    h.runFor(3000);

    const QImage &chart = form.chartSurface().image();
    QVERIFY2(countColour(chart, QColor(255, 255, 0)) > 200, "increspature trace");
    QCOMPARE(countColour(chart, QColor(255, 255, 255)), 0);
    // 3000 ms of fake time after the start at 10:15:31 gives a reading time of 10:15:34.
    QCOMPARE(h.child<QLabel>("readingTimeLabel")->text(), QStringLiteral("10:15:34"));
    // The ramp of readings passes through every height: every lamp is lit.
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(backColour(h.child<QLabel>(qPrintable(QStringLiteral("alertLamp%1").arg(i)))), kLampOrange);
        QCOMPARE(backColour(h.child<QLabel>(qPrintable(QStringLiteral("heldAlertLamp%1").arg(i)))), kLampOrange);
    }

    h.child<QPushButton>("stopButton")->click();
    // The stop takes effect on the next step, so isRunning is false only after it.
    form.session().step();
    QVERIFY(!form.session().isRunning());
    QVERIFY(start->isEnabled());
    for (const char *name : {"playButton", "backButton", "forwardButton", "peakSearchButton"})
        QVERIFY2(h.child<QPushButton>(name)->isEnabled(), name);
    QCOMPARE(h.prompts.unexpected, 0);
}

void TestMainWindow::damagedDatabaseIsReportedAndKept()
{
    Harness h;
    const QByteArray junk("this is not a database, keep me\r\n");
    {
        QFile f(h.path("zelvane.mdb"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(junk);
    }
    MainWindow &form = h.load({false});

    QCOMPARE(h.prompts.shown.size(), 2); // the update question, then the error
    QVERIFY(!h.prompts.shown.at(1).isEmpty());
    QCOMPARE(readAll(h.path("zelvane.mdb")), junk);

    // The window goes on without the database.
    h.child<QPushButton>("startButton")->click();
    // Ten steps without a database still leave the file byte for byte as written.
    h.runFor(100);
    h.child<QPushButton>("stopButton")->click();
    form.session().step();
    QVERIFY(!form.session().isRunning());
    QCOMPARE(readAll(h.path("zelvane.mdb")), junk);
}

void TestMainWindow::recordingStartShowsFileInfo_data()
{
    QTest::addColumn<QVariant>("answer"); // what the comment box gives
    QTest::addColumn<QString>("commentLine");
    QTest::newRow("plain") << QVariant(QStringLiteral("Ficus è al sole")) << "commento: Ficus è al sole";
    QTest::newRow("blanks around") << QVariant(QStringLiteral("  pothos  ")) << "commento: pothos";
    QTest::newRow("150 characters keep 100")
        << QVariant(QString(100, u'a') + QString(50, u'b')) << "commento: " + QString(100, u'a');
    QTest::newRow("cancelled") << QVariant(QString()) << "commento: ";
}

void TestMainWindow::recordingStartShowsFileInfo()
{
    QFETCH(QVariant, answer);
    QFETCH(QString, commentLine);
    Harness h;
    // Queued in order: yes to recording, the chosen file, the comment answer under test, then No.
    MainWindow &form = h.load({true, QVariant::fromValue(FileChoice{h.path("prova.txt"), "prova.txt"}), answer, false});
    h.child<QPushButton>("startButton")->click();
    QVERIFY(form.recordingControl().isRecording());

    // The name gets a date and an @0 index from the fake clock, and kTitle's trailing space plus "
    // [" puts two spaces before the bracket.
    QCOMPARE(form.windowTitle(),
             "Zelvane - Ver. 5.6.0 - Progetto per lo studio del comportamento delle piante  [prova_11-12-2026@0.txt]");
    // Lines are joined with CRLF; the comment is trimmed and cut to 100 characters, and a
    // cancelled box leaves nothing after "commento: ".
    QCOMPARE(form.currentRecording().description(), "Nome del file:prova_11-12-2026@0.txt\r\n"
                                        "data e ora creazione file: 11/12/2026 10:15:31:100:0:20\r\n"
                                            + commentLine);
    QCOMPARE(h.prompts.unexpected, 0);
}

void TestMainWindow::fineEndsARunningRecordingCleanly()
{
    Harness h;
    const QString chosen = h.path("prova.txt");
    MainWindow &form = h.load({true, QVariant::fromValue(FileChoice{chosen, "prova.txt"}), QStringLiteral("commento"),
                          true});
    h.child<QPushButton>("startButton")->click();
    QVERIFY(form.recordingControl().isRecording());
    QCOMPARE(h.child<QPushButton>("recLamp")->text(), QStringLiteral("REC on"));
    QCOMPARE(form.windowTitle(), kTitle + " [prova_11-12-2026@0.txt]");
    h.runFor(6000); // 600 readings: one whole record and part of the next

    // Cleared so that the calls made while quitting start at index 0.
    h.recorder.calls.clear();
    h.child<QAction>("quitAction")->trigger();

    // The device is stopped before anything else, and LEDoff follows at some point.
    QCOMPARE(h.recorder.calls.value(0), QStringLiteral("StopDevice"));
    QVERIFY(h.recorder.calls.contains("LEDoff"));
    QVERIFY(!form.recordingControl().isRecording());
    QVERIFY(!form.recordingControl().isFileOpen());
    QVERIFY(!form.recordingControl().wavPair().isOpen());
    QCOMPARE(QFileInfo(form.currentRecording().path()).size(), 2 * 2052); // header and one data record
    const QByteArray wav = readAll(form.currentRecording().wavPair().increspature);
    // A 44-byte header plus 512 bytes of samples.
    QCOMPARE(wav.size(), 44 + 512);
    // The data size at offset 40 and the RIFF size at offset 4, file size minus 8, show the header
    // was completed on close.
    QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 40), 512u);
    QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 4), quint32(wav.size() - 8));
}

void TestMainWindow::tideChartAndSchedulerFrame()
{
    Harness h;
    MainWindow &form = h.load({false});
    // The window is shown and exposed so that frameGeometry has real values for placing the tide
    // window.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *command3 = h.child<QToolButton>("tideChartButton");
    QCOMPARE(command3->toolTip(), QStringLiteral("Visualizza marea su grafico separato"));

    command3->click();
    TideChartWindow *tide = form.tideChartWindow();
    QVERIFY(tide->isVisible());
    QVERIFY(form.trace().separateTideChart());
    QCOMPARE(tide->windowTitle(), QStringLiteral("Zelvane - Grafico Marea"));
    QVERIFY(tide->windowFlags().testFlag(Qt::Tool));
    QVERIFY(!tide->windowFlags().testFlag(Qt::WindowMinMaxButtonsHint));
    const QRect main = form.frameGeometry();
    // The tide window opens just below the main window's frame, lined up at its left edge.
    QCOMPARE(tide->pos(), QPoint(main.left(), main.top() + main.height()));
    QVERIFY(countColour(form.tideChartSurface().image(), kGrid) > 0);

    // The marea trace now goes to the tide chart only.
    h.child<QPushButton>("startButton")->click();
    h.runFor(1000);
    QVERIFY(countColour(form.tideChartSurface().image(), QColor(255, 255, 255)) > 0);
    // Once the tide chart is separate, the main chart has no white pixel at all.
    QCOMPARE(countColour(form.chartSurface().image(), QColor(255, 255, 255)), 0);

    // Closing the tide window by hand switches it off.
    tide->close();
    QVERIFY(!form.trace().separateTideChart());

    auto *frame = h.child<QGroupBox>("schedulerFrame");
    auto *scheduler = h.child<QToolButton>("schedulerButton");
    QCOMPARE(scheduler->toolTip(), QStringLiteral("mostra Schedulazione"));
    // Before the first click the scheduler frame lies wholly below the visible part of the window.
    const int visibleHeight = form.centralWidget()->height();
    QVERIFY(frame->geometry().top() >= visibleHeight);
    scheduler->click();
    QCOMPARE(form.height(), 614); // 9210 twips
    // QTRY_VERIFY runs the event loop until the layout settles or it times out.
    QTRY_VERIFY(frame->geometry().bottom() < form.centralWidget()->height());
    scheduler->click();
    // After closing, the height is 477, not the 475 checked at load.
    QCOMPARE(form.height(), 477); // 7155 twips
    QTRY_VERIFY(frame->geometry().top() >= form.centralWidget()->height());
}

void TestMainWindow::infoShowsTheAboutBox()
{
    Harness h;
    MainWindow &form = h.load();
    h.child<QAction>("aboutAction")->trigger();

    // The about dialog is found by object name as a child of the main window.
    QPointer<QDialog> about = form.findChild<QDialog *>("AboutWindow");
    QVERIFY(about);
    QVERIFY(about->isVisible());
    QCOMPARE(about->windowTitle(), QStringLiteral("Informazioni su Zelvane"));
    auto *title = about->findChild<QLabel *>("titleLabel");
    QCOMPARE(title->text(), kTitle);
    QVERIFY(title->font().bold());
    auto *ok = about->findChild<QPushButton *>("okButton");
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    // OK is the default button, and clicking it hides the dialog.
    QVERIFY(ok->isDefault());

    ok->click();
    QVERIFY(!about->isVisible());
}

// QTEST_MAIN supplies main and runs every private slot; the moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
