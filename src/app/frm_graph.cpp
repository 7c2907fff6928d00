/*
 * Shows the test spectrum's chart in a small tool window, sized exactly to the chart, with four
 * small buttons laid over its top right. The buttons widen or narrow the bars, open the colour
 * legend, or hide the window. The legend window is created on first use and kept. Each activation
 * moves the window below the main window and lets a visible knob window place itself beside it.
 * Form5 builds the legend: one coloured label per entry of bandColourTable.
 */
#include "app/frm_graph.h"

#include "render/SpectrumBands.h"
#include "render/TestSpectrum.h"
#include "app/BackColour.h"
#include "app/ChartView.h"
#include "app/KnobsWindow.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>

namespace zelvane {

namespace {

// A tool window with a title and close button only, with no minimise or maximise buttons.
constexpr Qt::WindowFlags kToolWindow = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                        | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

// Fixed 18 pixels high with a 7-point font, so the buttons fit over the chart.
QPushButton *smallButton(const QString &text, const char *name, int width, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(width, 18);
    QFont f = button->font();
    f.setPointSize(7);
    button->setFont(f);
    return button;
}

} // namespace

frm_graph::frm_graph(TestSpectrum &spectrum, QWidget *parent)
    : QWidget(parent, kToolWindow)
{
    setObjectName(QStringLiteral("frm_graph"));
    setWindowTitle(tr("Fft "));

    Picture4 = new ChartView(spectrum.picture4(), this);
    Picture4->setObjectName(QStringLiteral("Picture4"));
    Picture4->move(0, 0);

    cmdindietro = smallButton(QStringLiteral("-"), "cmdindietro", 22, this);
    cmdavanti = smallButton(QStringLiteral("+"), "cmdavanti", 22, this);
    cmd_colori_legenda = smallButton(tr("Colori"), "cmd_colori_legenda", 44, this);
    cmd_exit = smallButton(tr("Esci"), "cmd_exit", 36, this);
    // Places the buttons right to left, 4 pixels from the edge with 2-pixel gaps. With a 400-pixel
    // chart: Esci at 360, Colori at 314, "+" at 290, "-" at 266.
    int right = Picture4->width() - 4;
    for (QPushButton *b : {cmd_exit, cmd_colori_legenda, cmdavanti, cmdindietro}) {
        right -= b->width();
        b->move(right, 4);
        right -= 2;
    }

    connect(cmdavanti, &QPushButton::clicked, &spectrum, &TestSpectrum::widenBars);
    connect(cmdindietro, &QPushButton::clicked, &spectrum, &TestSpectrum::narrowBars);
    connect(cmd_colori_legenda, &QPushButton::clicked, this, [this] {
        legend()->show();
        legend()->raise();
    });
    connect(cmd_exit, &QPushButton::clicked, this, &QWidget::hide);
    // Each change of the picture only schedules a repaint of the chart.
    connect(&spectrum, &TestSpectrum::pictureChanged, Picture4, &ChartView::scheduleRepaint);

    // The buttons sit over the chart, so the window is exactly the chart's size.
    setFixedSize(Picture4->size());
}

// Both are held as QPointer, so a destroyed window becomes null and is skipped.
void frm_graph::setPlacement(QWidget *mainWindow, KnobsWindow *knobWindow)
{
    m_mainWindow = mainWindow;
    m_knobWindow = knobWindow;
}

void frm_graph::placeBelowMainWindow()
{
    if (!m_mainWindow)
        return;
    const QRect main = m_mainWindow->frameGeometry();
    // frameGeometry includes the title bar, so this window goes just below the main window's outer
    // frame.
    move(main.left(), main.top() + main.height());
    // The knob window places itself beside this one when it is visible.
    if (m_knobWindow && m_knobWindow->isVisible())
        m_knobWindow->placeBelowMainWindow();
}

Form5 *frm_graph::legend()
{
    // Created once and parented to this window, so it is reused and destroyed along with it.
    if (!m_legend)
        m_legend = new Form5(this);
    return m_legend;
}

bool frm_graph::event(QEvent *event)
{
    // Runs on every activation, then the base class still handles the event.
    if (event->type() == QEvent::WindowActivate)
        placeBelowMainWindow();
    return QWidget::event(event);
}

Form5::Form5(QWidget *parent)
    : QWidget(parent, kToolWindow)
{
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(tr("Legenda Colori"));
    constexpr int kLabelWidth = 150;
    constexpr int kLabelHeight = 22;
    // Labels are stacked every 24 pixels from the top at 4, so three bands end at 76 and give a
    // height of 78.
    int top = 4;
    for (std::size_t i = 0; i < bandColourTable.size(); ++i) {
        const SpectrumBand &band = bandColourTable[i];
        auto *label = new QLabel(tr(band.legend), this);
        label->setObjectName(QStringLiteral("Label1_%1").arg(i));
        label->setAlignment(Qt::AlignCenter);
        const QColor back = paletteColour(band.colourNumber);
        setBackColour(label, back);
        // Dark bands get light lettering, so every name stays readable.
        QPalette text = label->palette();
        // QColor lightness runs from 0 to 255; below 100 the band counts as dark.
        text.setColor(QPalette::WindowText, back.lightness() < 100 ? Qt::white : Qt::black);
        label->setPalette(text);
        label->setGeometry(4, top, kLabelWidth, kLabelHeight);
        top += kLabelHeight + 2;
    }
    setFixedSize(kLabelWidth + 8, top + 2);
}

} // namespace zelvane
