// The main window's controls and menus, placed where the original form had
// them. Geometry is in twips (15 to a pixel), relative to the parent control.

#include "app/BackColour.h"
#include "app/ChartView.h"
#include "app/MainWindow.h"
#include "app/Glyphs.h"
#include "app/Twips.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QToolButton>

namespace zelvane {

namespace {
// The yellow and red pair marks the -/+ and out/in buttons. White fills the alert lamps.
const QColor kYellow(255, 255, 0);
const QColor kRed(255, 0, 0);
const QColor kWhite(255, 255, 255);

// Every control gets an object name and a rectangle relative to its parent. The same pointer comes
// back typed as W, so callers keep the concrete widget type.
template<typename W>
W *place(W *widget, const char *name, QRect rect)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(rect);
    return widget;
}

QGroupBox *frame(QWidget *parent, const QString &caption, const char *name, QRect rect)
{
    return place(new QGroupBox(caption, parent), name, rect);
}

// setAutoDefault(false) keeps the button from becoming a default button that Enter presses. The
// empty QColor default is invalid, so a button given no colour keeps its normal look.
QPushButton *button(QWidget *parent, const QString &caption, const char *name, QRect rect,
                    const QColor &back = {})
{
    auto *b = place(new QPushButton(caption, parent), name, rect);
    b->setAutoDefault(false);
    if (back.isValid())
        setBackColour(b, back);
    return b;
}

// All text boxes built here centre their text. Callers add read-only or validators as needed.
QLineEdit *textBox(QWidget *parent, const QString &text, const char *name, QRect rect)
{
    auto *t = place(new QLineEdit(text, parent), name, rect);
    t->setAlignment(Qt::AlignCenter);
    return t;
}

// Time labels start at "00:00:00" on a sunken panel.
QLabel *timeLabel(QWidget *parent, const char *name, QRect rect)
{
    auto *l = place(new QLabel(QStringLiteral("00:00:00"), parent), name, rect);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

// The object name lets an entry be found by name, as the direct bar actions below are also named.
QAction *menuEntry(QMenu *menu, const QString &caption, const char *name)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    return a;
}
} // namespace

// The actions are kept in members that wiring code connects later; exportCsvAction and
// exportEdfAction, for example, are connected in wireExport. The order of the calls is the order
// of the entries in each menu.
void MainWindow::buildMenus()
{
    QMenuBar *bar = menuBar();

    QMenu *file = bar->addMenu(tr("File"));
    resetDefaultsAction = menuEntry(file, tr("Reimposta valori di partenza"), "resetDefaultsAction");
    checkUpdatesAction = menuEntry(file, tr("Controlla aggiornamenti automatico"), "checkUpdatesAction");
    downloadPageAction =
        menuEntry(file, tr("Controlla aggiornamenti manuale"), "downloadPageAction");
    file->addSeparator();
    exportCsvAction = menuEntry(file, tr("Esporta CSV..."), "exportCsvAction");
    exportEdfAction = menuEntry(file, tr("Esporta EDF+..."), "exportEdfAction");

    QMenu *tools = bar->addMenu(tr("Strumenti"));
    spectrumAction = menuEntry(tools, tr("Fourier (di prova)"), "spectrumAction");
    knobsAction = menuEntry(tools, tr("Imposta Regolazioni"), "knobsAction");
    viewRecordingAction = menuEntry(tools, tr("Leggi file registrazione"), "viewRecordingAction");
    deleteAllMarksAction = menuEntry(tools, tr("Elimina tutti i mark"), "deleteAllMarksAction");
    exportNotesAction = menuEntry(tools, tr("Esporta note e mark"), "exportNotesAction");
    convertToWavAction = menuEntry(tools, tr("Converti in formato WAV"), "convertToWavAction");
    QMenu *colours = tools->addMenu(tr("Imposta colori grafico"));
    rippleColourAction = menuEntry(colours, tr("colore Increspatura"), "rippleColourAction");
    tideColourAction = menuEntry(colours, tr("colore marea"), "tideColourAction");
    wavAnalyzerAction = menuEntry(tools, tr("Analizzatore WAV"), "wavAnalyzerAction");
    recorderAction = menuEntry(tools, tr("Registratore..."), "recorderAction");
    overviewAction = menuEntry(tools, tr("Panoramica della registrazione"), "overviewAction");
    eventsAction = menuEntry(tools, tr("Eventi"), "eventsAction");
    // The names of the languages stay in their own language.
    QMenu *language = tools->addMenu(tr("Lingua"));
    systemLanguageAction = menuEntry(language, tr("Come il sistema"), "systemLanguageAction");
    italianAction = menuEntry(language, QStringLiteral("Italiano"), "italianAction");
    englishAction = menuEntry(language, QStringLiteral("English"), "englishAction");

    // "Info" and "Fine" have no entries of their own: choosing them acts.
    aboutAction = bar->addAction(tr("Info"));
    aboutAction->setObjectName(QStringLiteral("aboutAction"));
    quitAction = bar->addAction(tr("Fine"));
    quitAction->setObjectName(QStringLiteral("quitAction"));
}

// Two ChartViews are nested: chartFrame shows m_framePicture, and chartView shows m_chartPicture
// inside it, so chartView's position is relative to the frame.
void MainWindow::buildChartFrame(QWidget *central)
{
    chartFrame = new ChartView(m_framePicture, central);
    chartFrame->setObjectName(QStringLiteral("chartFrame"));
    chartFrame->setToolTip(tr("premi click per andare in Pausa"));
    chartFrame->move(px(120), px(60));
    chartView = new ChartView(m_chartPicture, chartFrame);
    chartView->setObjectName(QStringLiteral("chartView"));
    chartView->move(0, px(249));
    // Shown only while a recording gets no readings, so the chart is as
    // before otherwise.
    silenceLabel = new QLabel(chartView);
    silenceLabel->setObjectName(QStringLiteral("silenceLabel"));
    silenceLabel->setStyleSheet(QStringLiteral("QLabel { color: rgb(255, 0, 0); background: black; font-weight: bold; }"));
    silenceLabel->move(px(60), px(60));
    silenceLabel->hide();

    // The captions are frameless, read-only and unfocusable, in green on black, so they read as
    // text on the chart rather than as boxes to fill in.
    const auto caption = [this](const char *name, QRect rect, Qt::Alignment align) {
        auto *t = place(new QLineEdit(chartFrame), name, rect);
        t->setFrame(false);
        t->setReadOnly(true);
        t->setFocusPolicy(Qt::NoFocus);
        t->setAlignment(align);
        t->setStyleSheet(QStringLiteral("QLineEdit { background: black; color: rgb(0, 255, 0); }"));
        return t;
    };
    secondsPerSquareCaption = caption("secondsPerSquareCaption", twipsRect(720, 3285, 2700, 270),
                                       Qt::AlignLeft | Qt::AlignVCenter);
    secondsPerScreenCaption = caption("secondsPerScreenCaption", twipsRect(4950, 3285, 3000, 270), Qt::AlignCenter);

    // Auto-raise tool buttons show only their 28×28 icon until the mouse is over them.
    const auto pictureButton = [this](const char *name, QRect rect, const QIcon &icon, const QString &tip) {
        auto *b = place(new QToolButton(chartFrame), name, rect);
        b->setIcon(icon);
        b->setIconSize(QSize(28, 28));
        b->setAutoRaise(true);
        b->setToolTip(tip);
        return b;
    };
    tideChartButton = pictureButton("tideChartButton", twipsRect(12990, 660, 510, 510), tideChartGlyph(),
                             tr("Visualizza marea su grafico separato"));
    schedulerButton = pictureButton("schedulerButton", twipsRect(12990, 1770, 510, 510), schedulerGlyph(),
                                  tr("mostra Schedulazione"));

    // The scroll bar belongs to the central widget, not the chart frame. A range of 1 to 1 gives
    // it a single position until something sets a wider one.
    positionScrollBar = place(new QScrollBar(Qt::Horizontal, central), "positionScrollBar", twipsRect(120, 3900, 14000, 255));
    positionScrollBar->setRange(1, 1);
    positionScrollBar->setSingleStep(4);
    positionScrollBar->setPageStep(4);
}

void MainWindow::buildControlFrames(QWidget *central)
{
    // Both channel boxes start ticked.
    QGroupBox *channels = frame(central, tr("Canali attivi "), "channelsFrame", twipsRect(120, 4215, 1680, 930));
    channelBoxes[0] = place(new QCheckBox(tr("increspature"), channels), "channelBox0",
                          twipsRect(120, 240, 1470, 300));
    channelBoxes[0]->setToolTip(tr("increspature su canale1"));
    channelBoxes[1] = place(new QCheckBox(tr("marea"), channels), "channelBox1", twipsRect(120, 570, 1470, 300));
    channelBoxes[1]->setToolTip(tr("marea su canale 2"));
    for (QCheckBox *c : channelBoxes)
        c->setChecked(true);

    QGroupBox *record = frame(central, tr("n° record"), "recordFrame", twipsRect(120, 5190, 1680, 690));
    recordNumberBox = textBox(record, QStringLiteral("0"), "recordNumberBox", twipsRect(120, 270, 1440, 315));
    recordNumberBox->setReadOnly(true);

    // The spaces in the caption spread its two halves over the two time labels below.
    QGroupBox *times = frame(central, tr("Ora inizio          -      Ora attuale"), "timesFrame",
                             twipsRect(1860, 4215, 2790, 720));
    startTimeLabel = timeLabel(times, "startTimeLabel", twipsRect(150, 300, 1140, 300));
    readingTimeLabel = timeLabel(times, "readingTimeLabel", twipsRect(1500, 300, 1140, 300));

    QGroupBox *elapsed = frame(central, tr("Tempo trascorso "), "elapsedFrame",
                               twipsRect(1860, 4995, 2790, 720));
    elapsedLabel = timeLabel(elapsed, "elapsedLabel", twipsRect(150, 300, 1140, 300));

    // The REC lamp is a disabled, yellow button used only as a display, never clicked.
    QGroupBox *start = frame(central, tr("Avvio registrazione"), "startFrame", twipsRect(4710, 4215, 1620, 1665));
    startButton = button(start, tr("Start"), "startButton", twipsRect(120, 270, 1320, 390));
    stopButton = button(start, tr("Stop"), "stopButton", twipsRect(120, 720, 1320, 390));
    recLamp = button(start, tr("REC off"), "recLamp", twipsRect(120, 1170, 1320, 390), kYellow);
    recLamp->setEnabled(false);

    // These frames are built after the recording controls and placed to their right.
    buildPlaybackFrames(central);
    buildPeakFrame(central);
    buildTimeScaleFrames(central);
}

void MainWindow::buildPlaybackFrames(QWidget *central)
{
    QGroupBox *play = frame(central, tr("Lettura registrazione "), "playbackFrame",
                            twipsRect(6390, 4215, 3480, 2085));
    // Each column step is 1110 twips: a 1050-wide button and a 60 gap. Each row step is 450 twips:
    // a 390-high button and a 60 gap. For example, at(2, 1) is twipsRect(2310, 720, 1050, 390).
    const int col[] = {90, 1200, 2310};
    const int row[] = {270, 720, 1170, 1620};
    const auto at = [&](int c, int r) { return twipsRect(col[c], row[r], 1050, 390); };
    playButton = button(play, tr("Play"), "playButton", at(0, 0));
    pauseButton = button(play, tr("Pause"), "pauseButton", at(1, 0));
    playbackStopButton = button(play, tr("Stop"), "playbackStopButton", at(2, 0));
    replayButton = button(play, QStringLiteral("RePlay"), "replayButton", at(0, 1));
    backButton = button(play, tr("<  Indietro"), "backButton", at(1, 1));
    forwardButton = button(play, tr("Avanti  >"), "forwardButton", at(2, 1));
    // The mark box takes the cell at column 0, row 2, at y 1200 instead of 1170 and 330 high
    // instead of 390.
    markBox = place(new QCheckBox(tr("mark"), play), "markBox", twipsRect(col[0], 1200, 1050, 330));
    previousMarkButton = button(play, tr("< Mark"), "previousMarkButton", at(1, 2));
    nextMarkButton = button(play, tr(" Mark >"), "nextMarkButton", at(2, 2));
    goToButton = button(play, tr("Vai a"), "goToButton", at(0, 3));
    goToButton->setToolTip(tr("salta al primo record registrato alla data e ora scritte accanto o dopo"));
    // The box spans columns 1 and 2. It starts at 1200, and with 2160 of width it ends at 3360,
    // which is col[2] + 1050, the right edge of the third column.
    goToBox = textBox(play, QString(), "goToBox", twipsRect(col[1], row[3], 2160, 390));
    goToBox->setPlaceholderText(tr("gg/mm/aaaa hh:mm:ss"));

    // These controls sit on the central widget, below the recording frames on the left, not inside
    // the playback frame.
    notesButton = button(central, tr("Note"), "notesButton", twipsRect(120, 5955, 1200, 360));
    markListButton = button(central, tr("Lista mark"), "markListButton", twipsRect(120, 6360, 1200, 360));
    showMarkNotesBox = place(new QCheckBox(central), "showMarkNotesBox", twipsRect(1440, 5970, 240, 270));
    showMarkNotesBox->setChecked(true);
    showMarkNotesBox->setToolTip(tr("attiva/disattiva la visualizzazione delle note inserite sui mark "));
    // Up to the playback frame, which reaches down beside it.
    markNoteBox = place(new QPlainTextEdit(central), "markNoteBox", twipsRect(1740, 5940, 4590, 780));
    markNoteBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The palette gives blue text on a pale yellow base.
    QPalette note = markNoteBox->palette();
    note.setColor(QPalette::Base, QColor(255, 255, 192));
    note.setColor(QPalette::Text, QColor(0, 0, 192));
    markNoteBox->setPalette(note);
}

void MainWindow::buildPeakFrame(QWidget *central)
{
    QGroupBox *peaks = frame(central, tr("Picchi increspature"), "peaksFrame",
                             twipsRect(9930, 4215, 2580, 2505));
    triggerBox = place(new QCheckBox(tr("attiva trig"), peaks), "triggerBox", twipsRect(120, 240, 1500, 270));
    triggerBox->setToolTip(tr("attivando il trig viene segnalato sul grafico quando c'è un picco pari al "
                                          "numero di quadretti selezionato nella lista di sotto"));
    peakSearchLabel = place(new QLabel(tr("cerca picchi > n° di quadretti"), peaks), "peakSearchLabel",
                   twipsRect(120, 510, 2400, 240));
    triggerSquaresList = place(new QListWidget(peaks), "triggerSquaresList", twipsRect(120, 780, 600, 1080));
    triggerSquaresList->setToolTip(
        tr("è il numero di quadretti su cui si vuole cercare o attivare il trig per avere le segnalazioni "));
    // With both scroll bars off, the list shows only what its 1080-twip height holds.
    triggerSquaresList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    triggerSquaresList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    peakSearchButton = button(peaks, tr("Cerca >"), "peakSearchButton", twipsRect(840, 780, 930, 390));
    peakSearchButton->setToolTip(tr("cerca nella registrazione dei picchi del numero di quadretti selezionato"));

    // There are five rows of lamps, each 210 twips below the last, starting level with the list at
    // 780. Row 4 sits at 1620 and ends at 1785, inside the list's bottom at 1860. Alert lamps go
    // at x 1920 and held lamps at x 2220.
    for (int i = 0; i < 5; ++i) {
        // The lambda is made inside the loop so it reads this round's i by reference for its row.
        const auto lamp = [&](const QString &name, int left) {
            auto *l = new QLabel(peaks);
            l->setObjectName(name);
            l->setGeometry(twipsRect(left, 780 + 210 * i, 240, 165));
            l->setFrameShape(QFrame::Box);
            setBackColour(l, kWhite);
            return l;
        };
        alertLamps[i] = lamp(QStringLiteral("alertLamp%1").arg(i), 1920);
        heldAlertLamps[i] = lamp(QStringLiteral("heldAlertLamp%1").arg(i), 2220);
    }
}

void MainWindow::buildTimeScaleFrames(QWidget *central)
{
    // The minus button leads the seconds-per-square and speed pairs, and out leads the zoom pair,
    // in yellow. Their partners are red. The boxes start empty.
    QGroupBox *freq = frame(central, tr(" Frequenza"), "timeScaleFrame", twipsRect(12570, 4215, 1560, 1230));
    // Narrower buttons leave the boxes room for their widest numbers
    // ("0.0025" seconds per square, "20000").
    fewerSecondsButton = button(freq, QStringLiteral("-"), "fewerSecondsButton", twipsRect(60, 270, 330, 360), kYellow);
    moreSecondsButton = button(freq, QStringLiteral("+"), "moreSecondsButton", twipsRect(420, 270, 330, 360), kRed);
    // Seconds per square is only shown. The zoom and speed boxes are left editable.
    secondsPerSquareBox = textBox(freq, {}, "secondsPerSquareBox", twipsRect(780, 285, 750, 330));
    secondsPerSquareBox->setReadOnly(true);
    zoomOutButton = button(freq, tr("out"), "zoomOutButton", twipsRect(60, 720, 330, 360), kYellow);
    zoomInButton = button(freq, tr("in"), "zoomInButton", twipsRect(420, 720, 330, 360), kRed);
    zoomBox = textBox(freq, {}, "zoomBox", twipsRect(780, 735, 750, 330));

    QGroupBox *speed = frame(central, tr("Velocità "), "speedFrame", twipsRect(12570, 5505, 1560, 810));
    speedSlowerButton = button(speed, QStringLiteral("-"), "speedSlowerButton", twipsRect(60, 300, 330, 360), kYellow);
    speedFasterButton = button(speed, QStringLiteral("+"), "speedFasterButton", twipsRect(420, 300, 330, 360), kRed);
    speedBox = textBox(speed, {}, "speedBox", twipsRect(780, 315, 750, 330));
}

void MainWindow::buildSchedulerFrame(QWidget *central)
{
    // Below the window's normal height: schedulerButton makes the window taller
    // to show it.
    schedulerFrame = frame(central, tr("Schedulatore"), "schedulerFrame", twipsRect(120, 6960, 14010, 1860));
    // The helpers below build every scheduler control on this frame.
    QWidget *f = schedulerFrame;

    const auto label = [f](const QString &text, QRect rect) {
        auto *l = new QLabel(text, f);
        l->setGeometry(rect);
        return l;
    };
    // The scheduler fields hold at most two characters, and the pattern accepts digits only.
    // Because of "*", an empty box is also accepted.
    const auto field = [f](const char *name, const QString &text, QRect rect) {
        auto *t = textBox(f, text, name, rect);
        t->setMaxLength(2);
        // Digits only, as the boxes' key filter allowed.
        t->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), t));
        QFont bold = t->font();
        bold.setBold(true);
        t->setFont(bold);
        QPalette p = t->palette();
        p.setColor(QPalette::Text, QColor(0, 0, 255));
        t->setPalette(p);
        return t;
    };

    label(tr("Inizio alle:      ore"), twipsRect(180, 375, 2160, 300));
    startHourBox = field("startHourBox", QStringLiteral("00"), twipsRect(2400, 330, 420, 360));
    label(tr("min."), twipsRect(2910, 375, 450, 300));
    startMinuteBox = field("startMinuteBox", QStringLiteral("00"), twipsRect(3390, 330, 420, 360));

    label(tr("Durata ciclo: ore"), twipsRect(180, 825, 2160, 300));
    cycleHoursBox = field("cycleHoursBox", QStringLiteral("00"), twipsRect(2400, 780, 420, 360));
    label(tr("min."), twipsRect(2910, 825, 450, 300));
    cycleMinutesBox = field("cycleMinutesBox", QStringLiteral("00"), twipsRect(3390, 780, 420, 360));

    label(tr("Intervallo schedulazione"), twipsRect(180, 1275, 2160, 300));
    // The interval starts at 24 hours. The label beside it reads that value as once a day, every
    // day.
    intervalHoursBox = field("intervalHoursBox", QStringLiteral("24"), twipsRect(2400, 1230, 420, 360));
    intervalMinutesBox =
        field("intervalMinutesBox", QStringLiteral("00"), twipsRect(2910, 1230, 420, 360));
    label(tr("ore   (se ogni 24 ore esegue 1 volta al giorno tutti i giorni)"),
          twipsRect(3420, 1275, 6000, 300));

    // These two boxes are placed but hidden, so they hold text without being seen.
    scheduledStartBox = place(new QLineEdit(f), "scheduledStartBox", twipsRect(6000, 330, 1200, 360));
    scheduledStartBox->hide();
    scheduledCycleBox = place(new QLineEdit(f), "scheduledCycleBox", twipsRect(6000, 780, 1200, 360));
    scheduledCycleBox->hide();

    schedulerStartButton = button(f, tr("Start"), "schedulerStartButton", twipsRect(9300, 330, 1350, 450));
    schedulerStopButton = button(f, tr("Stop"), "schedulerStopButton", twipsRect(9300, 900, 1350, 450));
}

} // namespace zelvane
