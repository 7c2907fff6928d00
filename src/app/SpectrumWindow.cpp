/*
 * Builds the spectrum tool window and its colour legend, which is made only when first asked for.
 * The constructor sizes the window to its ChartView and lines four small buttons up right to left
 * along the view's top edge. The width buttons go straight to the TestSpectrum, the legend button
 * creates or reuses a single legend window, and the exit button only hides. The spectrum's
 * pictureChanged signal schedules the view's repaint. Placement needs setPlacement first; after
 * that, each WindowActivate moves the window under the main window and lets a visible knob window
 * place itself again.
 */
#include "app/SpectrumWindow.h"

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

// Shared by both windows here: a tool window with only a title and a close button. The fixed-size
// hint is a Windows-only Qt hint.
constexpr Qt::WindowFlags kToolWindow = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                        | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

// Makes a button 18 pixels high with the given width and a 7-point font. The parent owns it, and
// the object name lets it be found by name.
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

SpectrumWindow::SpectrumWindow(TestSpectrum &spectrum, QWidget *parent)
    : QWidget(parent, kToolWindow)
{
    setObjectName(QStringLiteral("SpectrumWindow"));
    setWindowTitle(tr("Fft "));

    spectrumView = new ChartView(spectrum.picture(), this);
    spectrumView->setObjectName(QStringLiteral("spectrumView"));
    spectrumView->move(0, 0);

    narrowerButton = smallButton(QStringLiteral("-"), "narrowerButton", 22, this);
    widerButton = smallButton(QStringLiteral("+"), "widerButton", 22, this);
    legendButton = smallButton(tr("Colori"), "legendButton", 44, this);
    exitButton = smallButton(tr("Esci"), "exitButton", 36, this);
    // Buttons are placed right to left, starting 4 pixels in from the view's right edge, with 2
    // pixels between them. For a view 400 wide: exit at 360 (400-4-36), legend at 314, plus at
    // 290, minus at 266.
    int right = spectrumView->width() - 4;
    for (QPushButton *b : {exitButton, legendButton, widerButton, narrowerButton}) {
        right -= b->width();
        b->move(right, 4);
        right -= 2;
    }

    connect(widerButton, &QPushButton::clicked, &spectrum, &TestSpectrum::widenBars);
    connect(narrowerButton, &QPushButton::clicked, &spectrum, &TestSpectrum::narrowBars);
    // Later clicks reuse the same legend window; raise brings it to the front if it is already
    // open.
    connect(legendButton, &QPushButton::clicked, this, [this] {
        legend()->show();
        legend()->raise();
    });
    // Hiding keeps the window and its picture, so showing it again needs no rebuild.
    connect(exitButton, &QPushButton::clicked, this, &QWidget::hide);
    connect(&spectrum, &TestSpectrum::pictureChanged, spectrumView, &ChartView::scheduleRepaint);

    // The size comes from the view alone, so the buttons sit over the chart's top strip rather
    // than adding space.
    setFixedSize(spectrumView->size());
}

void SpectrumWindow::setPlacement(QWidget *mainWindow, KnobsWindow *knobWindow)
{
    m_mainWindow = mainWindow;
    m_knobWindow = knobWindow;
}

void SpectrumWindow::placeBelowMainWindow()
{
    // Nothing moves before setPlacement, or once the main window is deleted and the QPointer has
    // turned null.
    if (!m_mainWindow)
        return;
    const QRect main = m_mainWindow->frameGeometry();
    // frameGeometry includes the title bar, so top plus height is the main window's outer bottom
    // edge, and move() places this window's frame corner there.
    move(main.left(), main.top() + main.height());
    // The knob window places itself beside this one when it is visible.
    if (m_knobWindow && m_knobWindow->isVisible())
        m_knobWindow->placeBelowMainWindow();
}

SpectrumLegendWindow *SpectrumWindow::legend()
{
    // Made on first use with this window as parent, so Qt deletes it together with this window and
    // the raw pointer stays valid for that long.
    if (!m_legend)
        m_legend = new SpectrumLegendWindow(this);
    return m_legend;
}

bool SpectrumWindow::event(QEvent *event)
{
    // Placement is redone on each activation, so the window follows a moved main window the next
    // time it is activated. The event still goes on to QWidget.
    if (event->type() == QEvent::WindowActivate)
        placeBelowMainWindow();
    return QWidget::event(event);
}

SpectrumLegendWindow::SpectrumLegendWindow(QWidget *parent)
    : QWidget(parent, kToolWindow)
{
    setObjectName(QStringLiteral("SpectrumLegendWindow"));
    setWindowTitle(tr("Legenda Colori"));
    // Each label is 150 by 22 pixels, with a 4-pixel margin and 2 pixels between rows. With three
    // bands the window is 158 wide and 4+3*24+2 = 78 high.
    constexpr int kLabelWidth = 150;
    constexpr int kLabelHeight = 22;
    int top = 4;
    for (std::size_t i = 0; i < bandColourTable.size(); ++i) {
        const SpectrumBand &band = bandColourTable[i];
        // The band's legend text goes through tr, so each name can be translated; the object name
        // bandLabelN follows the table index.
        auto *label = new QLabel(tr(band.legend), this);
        label->setObjectName(QStringLiteral("bandLabel%1").arg(i));
        label->setAlignment(Qt::AlignCenter);
        const QColor back = paletteColour(band.colourNumber);
        setBackColour(label, back);
        // Dark bands get light lettering, so every name stays readable.
        QPalette text = label->palette();
        // The threshold uses QColor::lightness on a 0-255 scale. Pure blue has lightness 127, so
        // it still gets black text.
        text.setColor(QPalette::WindowText, back.lightness() < 100 ? Qt::white : Qt::black);
        label->setPalette(text);
        label->setGeometry(4, top, kLabelWidth, kLabelHeight);
        top += kLabelHeight + 2;
    }
    // The width adds the 4-pixel margin on both sides. The height adds 2 pixels to the running
    // top, which already holds the last row's gap.
    setFixedSize(kLabelWidth + 8, top + 2);
}

} // namespace zelvane
