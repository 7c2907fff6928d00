/*
 * Builds the frequency analyser window on a fixed twip-based layout: labels for the read-out, a
 * Picture1 frame, and a SpectrumCanvas inside it that takes the drawn picture's size. The
 * horizontal scroll bar shifts the canvas left by its value, so one part of the spectrum is in
 * view at a time. A mouse move on the canvas converts its x to twips and calls showReadout, which
 * fills the labels and places the yellow line.
 */
#include "app/PlotFreq.h"

#include "app/Glyphs.h"
#include "app/Twips.h"
#include "render/SpectrumPlot.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace zelvane {

// Picture2 of the analyser: the drawn spectrum, the title and the yellow
// line that follows the mouse.
class SpectrumCanvas : public QWidget
{
public:
    SpectrumCanvas(PlotFreq &owner, QWidget *parent)
        : QWidget(parent)
        , m_owner(owner)
    {
        setObjectName(QStringLiteral("Picture2"));
        setMouseTracking(true);
        setCursor(Qt::CrossCursor);
        // Drawn with a null spectrum, so the canvas has a picture and a size before the first
        // analysis.
        setImage(DrawRuler(nullptr));
    }
    void setImage(QImage image)
    {
        m_image = std::move(image);
        // The widget takes the picture's size, and that is the area the scroll bar moves across
        // the frame.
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
        p.drawText(px(9960), QFontMetrics(title).ascent() + 2,
                   QCoreApplication::translate("zelvane::PlotFreq", "Frequency Analysis"));
        // This tests whether a line has been set, not its value: x 0 still draws, while before the
        // first mouse move nothing is drawn.
        if (m_lineX) {
            p.setPen(Qt::yellow);
            p.drawLine(px(*m_lineX), 0, px(*m_lineX), height());
        }
    }
    // The position is local to the canvas, so the scroll offset needs no correction.
    void mouseMoveEvent(QMouseEvent *e) override { m_owner.showReadout(twips(int(e->position().x()))); }

private:
    PlotFreq &m_owner;
    QImage m_image;
    std::optional<int> m_lineX;
};

PlotFreq::PlotFreq(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PlotFreq"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Frequency Analyser"));
    setWindowIcon(programIcon());
    setFixedSize(px(11900), px(6270));

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(twipsRect(240, 180, 1500, 300));
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label5 = new QLabel(tr("Hz"), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setGeometry(twipsRect(1800, 180, 400, 300));
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(twipsRect(2400, 180, 3000, 300));
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setGeometry(twipsRect(5600, 180, 2000, 300));
    QFont f = Label2->font();
    f.setBold(true);
    for (QLabel *l : {Label2, Label3, Label4})
        l->setFont(f);

    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(twipsRect(0, 600, 11895, 5415));
    m_canvas = new SpectrumCanvas(*this, Picture1);
    HScroll1 = new QScrollBar(Qt::Horizontal, Picture1);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    // Laid along the bottom edge of Picture1; it was created after the canvas, so it stays on top
    // of it.
    HScroll1->setGeometry(0, Picture1->height() - px(255), Picture1->width(), px(255));
    HScroll1->setRange(-60, 17700);
    HScroll1->setSingleStep(90);
    HScroll1->setPageStep(600);
    // The canvas moves left by the scroll value, so the value names the part of the plot at the
    // frame's left edge.
    connect(HScroll1, &QScrollBar::valueChanged, this, [this](int value) { m_canvas->move(-px(value), 0); });
    HScroll1->setValue(12500);
    m_canvas->move(-px(12500), 0);
}

QWidget *PlotFreq::plot() const
{
    return m_canvas;
}

void PlotFreq::showSpectrum(const Spectrum &spectrum)
{
    setWindowTitle(spectrum.caption);
    m_canvas->setImage(DrawRuler(&spectrum));
}

void PlotFreq::showReadout(int x)
{
    // x is in twips along the plot, the same units the canvas uses for its line.
    const NoteReadout r = noteReadout(x);
    Label2->setText(r.frequency);
    Label3->setText(r.note);
    Label4->setText(tr("Octave: %1").arg(r.octave));
    // Blue when the pointer sits exactly on a note.
    const QColor colour = r.onNote ? QColor(0, 0, 255) : QColor(0, 0, 0);
    for (QLabel *l : {Label2, Label3}) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, colour);
        l->setPalette(pal);
    }
    // The yellow line goes to the same x whose read-out was just shown.
    m_canvas->setLineX(x);
}

} // namespace zelvane
