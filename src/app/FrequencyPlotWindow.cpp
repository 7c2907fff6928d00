/*
 * Shows a fixed-size frequency analyser with four read-out labels above a plot area, where a
 * canvas wider than the area slides left and right under a scroll bar. showSpectrum replaces the
 * canvas image with a new drawing of the spectrum and sets the caption. Mouse moves on the canvas
 * call back into the window's showReadout, which fills the labels from noteReadout and moves the
 * canvas's yellow line. Positions along the axis are kept in twips and converted to pixels with
 * px, and back with twips.
 */
#include "app/FrequencyPlotWindow.h"

#include "app/Glyphs.h"
#include "app/Twips.h"
#include "render/SpectrumPlot.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace zelvane {

// The analyser's plot: the drawn spectrum, the title and the yellow
// line that follows the mouse.
class SpectrumCanvas : public QWidget
{
public:
    // The canvas keeps a reference to its window for the mouse read-out. It is a child of the plot
    // area, which is a child of that window.
    SpectrumCanvas(FrequencyPlotWindow &owner, QWidget *parent)
        : QWidget(parent)
        , m_owner(owner)
    {
        setObjectName(QStringLiteral("plot"));
        // Tracking is on so that moves with no button held still reach mouseMoveEvent.
        setMouseTracking(true);
        setCursor(Qt::CrossCursor);
        // Before any analysis, the canvas shows drawSpectrumPlot's drawing for no spectrum.
        setImage(drawSpectrumPlot(nullptr));
    }
    void setImage(QImage image)
    {
        m_image = std::move(image);
        // The widget takes the image's size, so the scroll bar moves the whole drawing.
        resize(m_image.size());
        update();
    }
    void setLineX(int x)
    {
        m_lineX = x;
        update();
    }
    const QImage &image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.drawImage(0, 0, m_image);
        QFont title(QStringLiteral("Times New Roman"), 12, QFont::Bold);
        p.setFont(title);
        p.setPen(Qt::red);
        // The title sits at 9960 twips across, with its baseline one ascent plus 2 pixels from the
        // top.
        p.drawText(px(9960), QFontMetrics(title).ascent() + 2,
                   QCoreApplication::translate("zelvane::FrequencyPlotWindow", "Frequency Analysis"));
        // The optional stays empty until the first read-out, so no line is drawn before the mouse
        // moves.
        if (m_lineX) {
            p.setPen(Qt::yellow);
            // The stored x is in twips and is converted to pixels only for drawing.
            p.drawLine(px(*m_lineX), 0, px(*m_lineX), height());
        }
    }
    // The pixel x becomes twips, so the read-out and the line use the same units as the axis.
    void mouseMoveEvent(QMouseEvent *e) override { m_owner.showReadout(twips(int(e->position().x()))); }

private:
    FrequencyPlotWindow &m_owner;
    QImage m_image;
    std::optional<int> m_lineX;
};

FrequencyPlotWindow::FrequencyPlotWindow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FrequencyPlotWindow"));
    // The window is deleted when closed, so each opening builds a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Frequency Analyser"));
    setWindowIcon(programIcon());
    setFixedSize(px(11900), px(6270));

    m_frequencyLabel = new QLabel(this);
    m_frequencyLabel->setObjectName(QStringLiteral("frequencyLabel"));
    m_frequencyLabel->setGeometry(twipsRect(240, 180, 1500, 300));
    m_frequencyLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_hzLabel = new QLabel(tr("Hz"), this);
    m_hzLabel->setObjectName(QStringLiteral("hzLabel"));
    m_hzLabel->setGeometry(twipsRect(1800, 180, 400, 300));
    m_noteLabel = new QLabel(this);
    m_noteLabel->setObjectName(QStringLiteral("noteLabel"));
    m_noteLabel->setGeometry(twipsRect(2400, 180, 3000, 300));
    m_octaveLabel = new QLabel(this);
    m_octaveLabel->setObjectName(QStringLiteral("octaveLabel"));
    m_octaveLabel->setGeometry(twipsRect(5600, 180, 2000, 300));
    QFont f = m_frequencyLabel->font();
    f.setBold(true);
    for (QLabel *l : {m_frequencyLabel, m_noteLabel, m_octaveLabel})
        l->setFont(f);

    m_plotArea = new QWidget(this);
    m_plotArea->setObjectName(QStringLiteral("plotArea"));
    // The plot area stays fixed in place; only the canvas inside it moves.
    m_plotArea->setGeometry(twipsRect(0, 600, 11895, 5415));
    m_canvas = new SpectrumCanvas(*this, m_plotArea);
    m_scrollBar = new QScrollBar(Qt::Horizontal, m_plotArea);
    m_scrollBar->setObjectName(QStringLiteral("scrollBar"));
    // The bar, 255 twips high, lies along the bottom of the plot area, on top of the canvas.
    m_scrollBar->setGeometry(0, m_plotArea->height() - px(255), m_plotArea->width(), px(255));
    // Values are twips along the axis, and the canvas sits at -px(value). A value of 12500 shifts
    // it left by px(12500).
    m_scrollBar->setRange(-60, 17700);
    m_scrollBar->setSingleStep(90);
    m_scrollBar->setPageStep(600);
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this](int value) { m_canvas->move(-px(value), 0); });
    m_scrollBar->setValue(12500);
    // The canvas is placed directly too, so its starting position does not depend on the value
    // change being signalled.
    m_canvas->move(-px(12500), 0);
}

QWidget *FrequencyPlotWindow::plot() const
{
    return m_canvas;
}

void FrequencyPlotWindow::showSpectrum(const Spectrum &spectrum)
{
    setWindowTitle(spectrum.caption);
    m_canvas->setImage(drawSpectrumPlot(&spectrum));
}

void FrequencyPlotWindow::showReadout(int x)
{
    // noteReadout turns the twip position into the frequency, note and octave texts and says
    // whether it lands exactly on a note.
    const NoteReadout r = noteReadout(x);
    m_frequencyLabel->setText(r.frequency);
    m_noteLabel->setText(r.note);
    m_octaveLabel->setText(tr("Octave: %1").arg(r.octave));
    // Blue when the pointer sits exactly on a note.
    const QColor colour = r.onNote ? QColor(0, 0, 255) : QColor(0, 0, 0);
    // Only the frequency and note change colour; the octave label keeps its own.
    for (QLabel *l : {m_frequencyLabel, m_noteLabel}) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, colour);
        l->setPalette(pal);
    }
    // The line follows even when showReadout is called directly rather than from a mouse move.
    m_canvas->setLineX(x);
}

} // namespace zelvane
