// The main window's controls and menus, placed where the original form had
// them. Geometry is in twips (15 to a pixel), relative to the parent control.

#include "ui/BackColour.h"
#include "ui/ChartView.h"
#include "ui/Form1.h"
#include "ui/Glyphs.h"
#include "ui/Twips.h"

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
// Background colours for the yellow and red buttons and the white alert lamps below.
const QColor kYellow(255, 255, 0);
const QColor kRed(255, 0, 0);
const QColor kWhite(255, 255, 255);

// Sets the object name and geometry and returns the same pointer with its own type, so a widget
// can be created, placed and stored in one expression.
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

// An invalid colour (the default) keeps the style's own button background. Auto-default is off, so
// no button in a frame becomes the default.
QPushButton *button(QWidget *parent, const QString &caption, const char *name, QRect rect,
                    const QColor &back = {})
{
    auto *b = place(new QPushButton(caption, parent), name, rect);
    b->setAutoDefault(false);
    if (back.isValid())
        setBackColour(b, back);
    return b;
}

QLineEdit *textBox(QWidget *parent, const QString &text, const char *name, QRect rect)
{
    auto *t = place(new QLineEdit(text, parent), name, rect);
    t->setAlignment(Qt::AlignCenter);
    return t;
}

// Starts at "00:00:00" in a sunken panel, centred, so the label already has its final width before
// any time is written.
QLabel *timeLabel(QWidget *parent, const char *name, QRect rect)
{
    auto *l = place(new QLabel(QStringLiteral("00:00:00"), parent), name, rect);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

// The action's object name repeats the member it is stored in, so it can be found by that name.
QAction *menuEntry(QMenu *menu, const QString &caption, const char *name)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    return a;
}
} // namespace

// Adds two menus and two bare actions to the bar. Each QAction is kept in the member of the same
// name for the window's handlers.
void Form1::buildMenus()
{
    QMenuBar *bar = menuBar();

    QMenu *file = bar->addMenu(QStringLiteral("File"));
    iDefault = menuEntry(file, QStringLiteral("Reimposta valori di partenza"), "iDefault");
    iAggiornamentiAuto = menuEntry(file, QStringLiteral("Controlla aggiornamenti automatico"), "iAggiornamentiAuto");
    iAggiornamentiManuale =
        menuEntry(file, QStringLiteral("Controlla aggiornamenti manuale"), "iAggiornamentiManuale");
    file->addSeparator();
    iEsportaCsv = menuEntry(file, QStringLiteral("Esporta CSV..."), "iEsportaCsv");
    iEsportaEdf = menuEntry(file, QStringLiteral("Esporta EDF+..."), "iEsportaEdf");

    QMenu *tools = bar->addMenu(QStringLiteral("Strumenti"));
    iFourier = menuEntry(tools, QStringLiteral("Fourier (di prova)"), "iFourier");
    iRegolazioni = menuEntry(tools, QStringLiteral("Imposta Regolazioni"), "iRegolazioni");
    iLeggiFile = menuEntry(tools, QStringLiteral("Leggi file registrazione"), "iLeggiFile");
    iEliminaMark = menuEntry(tools, QStringLiteral("Elimina tutti i mark"), "iEliminaMark");
    iEsporta = menuEntry(tools, QStringLiteral("Esporta note e mark"), "iEsporta");
    iWAV = menuEntry(tools, QStringLiteral("Converti in formato WAV"), "iWAV");
    // The colour entries sit one level down, in a submenu of Strumenti, between iWAV and
    // iAnalizzatore.
    QMenu *colours = tools->addMenu(QStringLiteral("Imposta colori grafico"));
    iColoreIncrespatura = menuEntry(colours, QStringLiteral("colore Increspatura"), "iColoreIncrespatura");
    iColoreMarea = menuEntry(colours, QStringLiteral("colore marea"), "iColoreMarea");
    iAnalizzatore = menuEntry(tools, QStringLiteral("Analizzatore WAV"), "iAnalizzatore");
    iRegistratore = menuEntry(tools, QStringLiteral("Registratore..."), "iRegistratore");

    // "Info" and "Fine" have no entries of their own: choosing them acts.
    iInfo = bar->addAction(QStringLiteral("Info"));
    // Actions added straight to the bar need their names set here, as menuEntry is only for menus.
    iInfo->setObjectName(QStringLiteral("iInfo"));
    iFine = bar->addAction(QStringLiteral("Fine"));
    iFine->setObjectName(QStringLiteral("iFine"));
}

// Picture1 is a child of Picture2, so it moves with it and its offset is measured from Picture2's
// corner.
void Form1::buildChartFrame(QWidget *central)
{
    Picture2 = new ChartView(m_picture2, central);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setToolTip(QStringLiteral("premi click per andare in Pausa"));
    Picture2->move(px(120), px(60));
    Picture1 = new ChartView(m_picture1, Picture2);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->move(0, px(249));

    // Read-only captions that never take focus, shown black with green text to match the chart
    // they sit on.
    const auto caption = [this](const char *name, QRect rect, Qt::Alignment align) {
        auto *t = place(new QLineEdit(Picture2), name, rect);
        t->setFrame(false);
        t->setReadOnly(true);
        t->setFocusPolicy(Qt::NoFocus);
        t->setAlignment(align);
        t->setStyleSheet(QStringLiteral("QLineEdit { background: black; color: rgb(0, 255, 0); }"));
        return t;
    };
    // These rectangles, like those of the two tool buttons, are relative to Picture2, not to the
    // central widget.
    tx_sec_quadretto_griglia = caption("tx_sec_quadretto_griglia", twipsRect(720, 3285, 2700, 270),
                                       Qt::AlignLeft | Qt::AlignVCenter);
    tx_secondi_grafico = caption("tx_secondi_grafico", twipsRect(4950, 3285, 3000, 270), Qt::AlignCenter);

    // Flat tool buttons inside Picture2 carrying a 28 by 28 glyph; their text is only the tooltip.
    const auto pictureButton = [this](const char *name, QRect rect, const QIcon &icon, const QString &tip) {
        auto *b = place(new QToolButton(Picture2), name, rect);
        b->setIcon(icon);
        b->setIconSize(QSize(28, 28));
        b->setAutoRaise(true);
        b->setToolTip(tip);
        return b;
    };
    Command3 = pictureButton("Command3", twipsRect(12990, 660, 510, 510), tideChartGlyph(),
                             QStringLiteral("Visualizza marea su grafico separato"));
    cmd_Scheduler = pictureButton("cmd_Scheduler", twipsRect(12990, 1770, 510, 510), schedulerGlyph(),
                                  QStringLiteral("mostra Schedulazione"));

    // A range of 1 to 1 gives the scroll bar a single position until its range is changed. The
    // single step and the page step are both 4.
    HScroll1 = place(new QScrollBar(Qt::Horizontal, central), "HScroll1", twipsRect(120, 3900, 14000, 255));
    HScroll1->setRange(1, 1);
    HScroll1->setSingleStep(4);
    HScroll1->setPageStep(4);
}

// Places the channel, record, time and start frames, then calls the playback, peak and time-scale
// builders. Every frame except the scheduler's is therefore built from here.
void Form1::buildControlFrames(QWidget *central)
{
    QGroupBox *channels = frame(central, QStringLiteral("Canali attivi "), "fr_canali", twipsRect(120, 4215, 1680, 930));
    ch_channel[0] = place(new QCheckBox(QStringLiteral("increspature"), channels), "ch_channel0",
                          twipsRect(120, 240, 1470, 300));
    ch_channel[0]->setToolTip(QStringLiteral("increspature su canale1"));
    ch_channel[1] = place(new QCheckBox(QStringLiteral("marea"), channels), "ch_channel1", twipsRect(120, 570, 1470, 300));
    ch_channel[1]->setToolTip(QStringLiteral("marea su canale 2"));
    // Both channels start enabled.
    for (QCheckBox *c : ch_channel)
        c->setChecked(true);

    QGroupBox *record = frame(central, QStringLiteral("n° record"), "fr_record", twipsRect(120, 5190, 1680, 690));
    tx_recordN = textBox(record, QStringLiteral("0"), "tx_recordN", twipsRect(120, 270, 1440, 315));
    // The record number only shows a value; it cannot be typed into.
    tx_recordN->setReadOnly(true);

    // The spaces in the caption spread its two halves over the two time labels below.
    QGroupBox *times = frame(central, QStringLiteral("Ora inizio          -      Ora attuale"), "fr_ore",
                             twipsRect(1860, 4215, 2790, 720));
    lbinizio = timeLabel(times, "lbinizio", twipsRect(150, 300, 1140, 300));
    lb_tempoT = timeLabel(times, "lb_tempoT", twipsRect(1500, 300, 1140, 300));

    QGroupBox *elapsed = frame(central, QStringLiteral("Tempo trascorso "), "fr_trascorso",
                               twipsRect(1860, 4995, 2790, 720));
    lb_tempoTrascorso = timeLabel(elapsed, "lb_tempoTrascorso", twipsRect(150, 300, 1140, 300));

    QGroupBox *start = frame(central, QStringLiteral("Avvio registrazione"), "fr_avvio", twipsRect(4710, 4215, 1620, 1665));
    cmd_point = button(start, QStringLiteral("Start"), "cmd_point", twipsRect(120, 270, 1320, 390));
    cmd_ferma = button(start, QStringLiteral("Stop"), "cmd_ferma", twipsRect(120, 720, 1320, 390));
    // REC off starts disabled and yellow.
    cmdStop = button(start, QStringLiteral("REC off"), "cmdStop", twipsRect(120, 1170, 1320, 390), kYellow);
    cmdStop->setEnabled(false);

    buildPlaybackFrames(central);
    buildPeakFrame(central);
    buildTimeScaleFrames(central);
}

void Form1::buildPlaybackFrames(QWidget *central)
{
    QGroupBox *play = frame(central, QStringLiteral("Lettura registrazione "), "fr_lettura",
                            twipsRect(6390, 4215, 3480, 2085));
    // A grid of 3 columns by 4 rows with 1050 by 390 cells: at(2, 1) is x 2310, y 720.
    const int col[] = {90, 1200, 2310};
    const int row[] = {270, 720, 1170, 1620};
    const auto at = [&](int c, int r) { return twipsRect(col[c], row[r], 1050, 390); };
    cmd_leggiFile = button(play, QStringLiteral("Play"), "cmd_leggiFile", at(0, 0));
    cmd_pausa = button(play, QStringLiteral("Pause"), "cmd_pausa", at(1, 0));
    Command2 = button(play, QStringLiteral("Stop"), "Command2", at(2, 0));
    cmd_RePlay = button(play, QStringLiteral("RePlay"), "cmd_RePlay", at(0, 1));
    cmd_back = button(play, QStringLiteral("<  Indietro"), "cmd_back", at(1, 1));
    cmd_next = button(play, QStringLiteral("Avanti  >"), "cmd_next", at(2, 1));
    // The mark check box shares column 0 with the grid but not a row: it sits at y 1200, 330 high.
    ch_mark = place(new QCheckBox(QStringLiteral("mark"), play), "ch_mark", twipsRect(col[0], 1200, 1050, 330));
    cmd_mark_indietro = button(play, QStringLiteral("< Mark"), "cmd_mark_indietro", at(1, 2));
    cmd_mark_avanti = button(play, QStringLiteral(" Mark >"), "cmd_mark_avanti", at(2, 2));
    cmd_vaiA = button(play, QStringLiteral("Vai a"), "cmd_vaiA", at(0, 3));
    cmd_vaiA->setToolTip(QStringLiteral("salta al primo record registrato alla data e ora scritte accanto o dopo"));
    // The date box spans columns 1 and 2: from 1200 to 1200 + 2160 = 3360, the right edge of
    // column 2 (2310 + 1050).
    tx_vaiA = textBox(play, QString(), "tx_vaiA", twipsRect(col[1], row[3], 2160, 390));
    tx_vaiA->setPlaceholderText(QStringLiteral("gg/mm/aaaa hh:mm:ss"));

    // Note, Lista mark and show_note belong to the central widget, below the channel and record
    // frames, not to the playback frame.
    cmd_note = button(central, QStringLiteral("Note"), "cmd_note", twipsRect(120, 5955, 1200, 360));
    cmd_listaMark = button(central, QStringLiteral("Lista mark"), "cmd_listaMark", twipsRect(120, 6360, 1200, 360));
    show_note = place(new QCheckBox(central), "show_note", twipsRect(1440, 5970, 240, 270));
    show_note->setChecked(true);
    show_note->setToolTip(QStringLiteral("attiva/disattiva la visualizzazione delle note inserite sui mark "));
    // Up to the playback frame, which reaches down beside it.
    tx_flynote = place(new QPlainTextEdit(central), "tx_flynote", twipsRect(1740, 5940, 4590, 780));
    tx_flynote->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Pale yellow paper with dark blue text for the notes box.
    QPalette note = tx_flynote->palette();
    note.setColor(QPalette::Base, QColor(255, 255, 192));
    note.setColor(QPalette::Text, QColor(0, 0, 192));
    tx_flynote->setPalette(note);
}

void Form1::buildPeakFrame(QWidget *central)
{
    QGroupBox *peaks = frame(central, QStringLiteral("Picchi increspature"), "fr_picchi",
                             twipsRect(9930, 4215, 2580, 2505));
    ch_trigger = place(new QCheckBox(QStringLiteral("attiva trig"), peaks), "ch_trigger", twipsRect(120, 240, 1500, 270));
    ch_trigger->setToolTip(QStringLiteral("attivando il trig viene segnalato sul grafico quando c'è un picco pari al "
                                          "numero di quadretti selezionato nella lista di sotto"));
    Label9 = place(new QLabel(QStringLiteral("cerca picchi > n° di quadretti"), peaks), "Label9",
                   twipsRect(120, 510, 2400, 240));
    // With no scroll bars, the list's 1080-twip height is all that can show.
    lst_trigger = place(new QListWidget(peaks), "lst_trigger", twipsRect(120, 780, 600, 1080));
    lst_trigger->setToolTip(
        QStringLiteral("è il numero di quadretti su cui si vuole cercare o attivare il trig per avere le segnalazioni "));
    lst_trigger->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lst_trigger->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cmd_trigger = button(peaks, QStringLiteral("Cerca >"), "cmd_trigger", twipsRect(840, 780, 930, 390));
    cmd_trigger->setToolTip(QStringLiteral("cerca nella registrazione dei picchi del numero di quadretti selezionato"));

    // Five rows of lamps, 210 twips apart: lbl_alert at x 1920 and lbl_alertPerm at x 2220. For i
    // = 4 the row's top is at y 780 + 840 = 1620.
    for (int i = 0; i < 5; ++i) {
        // The lambda reads i by reference, and each lambda is called at once inside its own pass
        // of the loop.
        const auto lamp = [&](const QString &name, int left) {
            auto *l = new QLabel(peaks);
            l->setObjectName(name);
            l->setGeometry(twipsRect(left, 780 + 210 * i, 240, 165));
            l->setFrameShape(QFrame::Box);
            setBackColour(l, kWhite);
            return l;
        };
        lbl_alert[i] = lamp(QStringLiteral("lbl_alert%1").arg(i), 1920);
        lbl_alertPerm[i] = lamp(QStringLiteral("lbl_alertPerm%1").arg(i), 2220);
    }
}

void Form1::buildTimeScaleFrames(QWidget *central)
{
    QGroupBox *freq = frame(central, QStringLiteral(" Frequenza"), "fr_frequenza", twipsRect(12570, 4215, 1560, 1230));
    // Narrower buttons leave the boxes room for their widest numbers
    // ("0.0025" seconds per square, "20000").
    cmd_freq_meno = button(freq, QStringLiteral("-"), "cmd_freq_meno", twipsRect(60, 270, 330, 360), kYellow);
    cmd_freq_piu = button(freq, QStringLiteral("+"), "cmd_freq_piu", twipsRect(420, 270, 330, 360), kRed);
    tx_secondi_quad_freq = textBox(freq, {}, "tx_secondi_quad_freq", twipsRect(780, 285, 750, 330));
    tx_secondi_quad_freq->setReadOnly(true);
    // Each pair follows the same pattern: a yellow button on the left, a red one to its right,
    // then the value box at x 780.
    cmd_Xzoom_indietro = button(freq, QStringLiteral("out"), "cmd_Xzoom_indietro", twipsRect(60, 720, 330, 360), kYellow);
    cmd_Xzoom_avanti = button(freq, QStringLiteral("in"), "cmd_Xzoom_avanti", twipsRect(420, 720, 330, 360), kRed);
    tx_Xzoom = textBox(freq, {}, "tx_Xzoom", twipsRect(780, 735, 750, 330));

    // The speed box has the same columns as the frequency boxes, at y 300 in its own frame.
    QGroupBox *speed = frame(central, QStringLiteral("Velocità "), "fr_velocita", twipsRect(12570, 5505, 1560, 810));
    cmd_vle_piu = button(speed, QStringLiteral("-"), "cmd_vle_piu", twipsRect(60, 300, 330, 360), kYellow);
    cmd_vel_meno = button(speed, QStringLiteral("+"), "cmd_vel_meno", twipsRect(420, 300, 330, 360), kRed);
    txt_velocita = textBox(speed, {}, "txt_velocita", twipsRect(780, 315, 750, 330));
}

void Form1::buildSchedulerFrame(QWidget *central)
{
    // Below the window's normal height: cmd_Scheduler makes the window taller
    // to show it.
    fr_Schedulatore = frame(central, QStringLiteral("Schedulatore"), "fr_Schedulatore", twipsRect(120, 6960, 14010, 1860));
    QWidget *f = fr_Schedulatore;

    // Plain captions with no object name; nothing keeps a pointer to them.
    const auto label = [f](const QString &text, QRect rect) {
        auto *l = new QLabel(text, f);
        l->setGeometry(rect);
        return l;
    };
    // Two-character boxes in bold blue. The validator accepts an empty box as well as digits, so
    // an empty box has to be handled where the value is read.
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

    // Each caption sits 45 twips lower than its box, with rows 450 twips apart: 375, 825 and 1275
    // against 330, 780 and 1230.
    label(QStringLiteral("Inizio alle:      ore"), twipsRect(180, 375, 2160, 300));
    tx_oreInizio = field("tx_oreInizio", QStringLiteral("00"), twipsRect(2400, 330, 420, 360));
    label(QStringLiteral("min."), twipsRect(2910, 375, 450, 300));
    tx_minInizio = field("tx_minInizio", QStringLiteral("00"), twipsRect(3390, 330, 420, 360));

    label(QStringLiteral("Durata ciclo: ore"), twipsRect(180, 825, 2160, 300));
    tx_oreDurata = field("tx_oreDurata", QStringLiteral("00"), twipsRect(2400, 780, 420, 360));
    label(QStringLiteral("min."), twipsRect(2910, 825, 450, 300));
    tx_MinDurata = field("tx_MinDurata", QStringLiteral("00"), twipsRect(3390, 780, 420, 360));

    label(QStringLiteral("Intervallo schedulazione"), twipsRect(180, 1275, 2160, 300));
    // The interval starts at 24 hours and 00 minutes.
    tx_IntervalloSchedulazione = field("tx_IntervalloSchedulazione", QStringLiteral("24"), twipsRect(2400, 1230, 420, 360));
    tx_IntervalloSchedulazioneMinuti =
        field("tx_IntervalloSchedulazioneMinuti", QStringLiteral("00"), twipsRect(2910, 1230, 420, 360));
    label(QStringLiteral("ore   (se ogni 24 ore esegue 1 volta al giorno tutti i giorni)"),
          twipsRect(3420, 1275, 6000, 300));

    // The two boxes at x 6000 are created hidden, and nothing here shows them.
    tx_SchedOraInizio = place(new QLineEdit(f), "tx_SchedOraInizio", twipsRect(6000, 330, 1200, 360));
    tx_SchedOraInizio->hide();
    tx_SchedOreCiclo = place(new QLineEdit(f), "tx_SchedOreCiclo", twipsRect(6000, 780, 1200, 360));
    tx_SchedOreCiclo->hide();

    // Start and Stop sit one above the other on the right of the frame.
    cmd_Start_Sched = button(f, QStringLiteral("Start"), "cmd_Start_Sched", twipsRect(9300, 330, 1350, 450));
    Command4 = button(f, QStringLiteral("Stop"), "Command4", twipsRect(9300, 900, 1350, 450));
}

} // namespace zelvane
