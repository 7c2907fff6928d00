/*
 * Builds a tool window of four dials, each ranging from 0 to 11, with an editable box centred on
 * each dial and a range label below it, plus Salva and Esci buttons. Salva only emits
 * saveRequested; the caller reads the dial values through knobs() and loads them back with
 * setKnobs(). Esci hides the window rather than destroying it, so the dials keep their values
 * between showings. Each time the window is activated, it moves under the main window, or to the
 * right of a second window when that one is visible, using the windows given to setPlacement().
 */
#include "app/frm_regolazioni.h"

#include "platform/Colours.h"

#include <QDial>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zelvane {

namespace {

// Side of each square dial in pixels; the value box and the range label are placed from it.
constexpr int kKnobSize = 96;
// Colours are kept as plain integers and turned into QColor by colourFromValue.
constexpr std::uint32_t kIndicatorBlue = 16711680;
constexpr std::uint32_t kYellow = 65535;
constexpr std::uint32_t kRed = 255;
constexpr std::uint32_t kBoxTextDarkBlue = 0x00800000;

} // namespace

frm_regolazioni::frm_regolazioni(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frm_regolazioni"));
    setWindowTitle(tr("Regolazione manopole"));

    auto *save = new QPushButton(tr("Salva"), this);
    save->setObjectName(QStringLiteral("cmd_salva"));
    save->setGeometry(16, 8, 80, 26);
    connect(save, &QPushButton::clicked, this, &frm_regolazioni::saveRequested);
    auto *quit = new QPushButton(tr("Esci"), this);
    quit->setObjectName(QStringLiteral("cmd_esci"));
    quit->setGeometry(104, 8, 80, 26);
    connect(quit, &QPushButton::clicked, this, &QWidget::hide);

    // Each knob and its box share one colour. The left column holds the G knobs and the right
    // column the R ones, with knob 1 above knob 2.
    DialG1 = makeKnob("DialG1", kYellow, &tx_Gmanop1, "tx_Gmanop1", kYellow, 16, 44);
    DialR1 = makeKnob("DialR1", kRed, &tx_Rmanop1, "tx_Rmanop1", kRed, 136, 44);
    DialG2 = makeKnob("DialG2", kYellow, &tx_Gmanop2, "tx_Gmanop2", kYellow, 16, 172);
    DialR2 = makeKnob("DialR2", kRed, &tx_Rmanop2, "tx_Rmanop2", kRed, 136, 172);

    setFixedSize(248, 300);
}

QDial *frm_regolazioni::makeKnob(const char *name, std::uint32_t dialColour, QLineEdit **box, const char *boxName,
                                 std::uint32_t boxColour, int left, int top)
{
    auto *dial = new QDial(this);
    dial->setObjectName(QLatin1String(name));
    // The range makes setValue clamp whatever it is given into 0..11, so setKnobs cannot push a
    // dial outside it.
    dial->setRange(0, 11);
    dial->setNotchesVisible(true);
    // Without wrapping, the dial stops at 0 and 11 instead of jumping from one end to the other.
    dial->setWrapping(false);
    dial->setGeometry(left, top, kKnobSize, kKnobSize);
    QPalette look = dial->palette();
    look.setColor(QPalette::Button, colourFromValue(dialColour));
    look.setColor(QPalette::Highlight, colourFromValue(kIndicatorBlue));
    dial->setPalette(look);

    auto *text = new QLineEdit(QStringLiteral("0"), this);
    text->setObjectName(QLatin1String(boxName));
    text->setFrame(false);
    text->setAlignment(Qt::AlignCenter);
    QFont bold = text->font();
    bold.setBold(true);
    text->setFont(bold);
    QPalette boxLook = text->palette();
    boxLook.setColor(QPalette::Base, colourFromValue(boxColour));
    boxLook.setColor(QPalette::Text, colourFromValue(kBoxTextDarkBlue));
    text->setPalette(boxLook);
    // For the first knob, at (16, 44) with a 96-pixel dial, the 28×20 box starts at (16+48−14,
    // 44+48−10) = (50, 82), centred on the dial.
    text->setGeometry(left + kKnobSize / 2 - 14, top + kKnobSize / 2 - 10, 28, 20);
    *box = text;

    auto *range = new QLabel(QStringLiteral("0 - 11"), this);
    QPalette green = range->palette();
    green.setColor(QPalette::WindowText, colourFromValue(0x00008000));
    range->setPalette(green);
    range->setAlignment(Qt::AlignCenter);
    range->setGeometry(left, top + kKnobSize + 2, kKnobSize, 18);

    // The box shows the knob; what is saved is always the knob's own value.
    connect(dial, &QDial::valueChanged, text, [text](int value) { text->setText(QString::number(value)); });
    return dial;
}

frm_regolazioni::Knobs frm_regolazioni::knobs() const
{
    // The order is G1, G2, R1, R2, the same as setKnobs reads it, and not the order in which the
    // knobs are built.
    return {DialG1->value(), DialG2->value(), DialR1->value(), DialR2->value()};
}

void frm_regolazioni::setKnobs(const Knobs &values)
{
    DialG1->setValue(values[0]);
    DialG2->setValue(values[1]);
    DialR1->setValue(values[2]);
    DialR2->setValue(values[3]);
    // A value equal to the knob's own raises no change event, yet the box
    // must show it even if it was typed over.
    tx_Gmanop1->setText(QString::number(DialG1->value()));
    tx_Gmanop2->setText(QString::number(DialG2->value()));
    tx_Rmanop1->setText(QString::number(DialR1->value()));
    tx_Rmanop2->setText(QString::number(DialR2->value()));
}

void frm_regolazioni::setPlacement(QWidget *mainWindow, QWidget *besideWindow)
{
    m_mainWindow = mainWindow;
    m_besideWindow = besideWindow;
}

void frm_regolazioni::placeBelowMainWindow()
{
    // Until setPlacement has been called there is nothing to place against, and the window stays
    // where it is.
    if (!m_mainWindow)
        return;
    const QRect main = m_mainWindow->frameGeometry();
    int left = main.left();
    if (m_besideWindow && m_besideWindow->isVisible())
        left = m_besideWindow->frameGeometry().left() + m_besideWindow->frameGeometry().width();
    move(left, main.top() + main.height());
}

bool frm_regolazioni::event(QEvent *event)
{
    // The window moves on each activation, before the base class handles the event, so it follows
    // the main window whenever it is brought forward.
    if (event->type() == QEvent::WindowActivate)
        placeBelowMainWindow();
    return QWidget::event(event);
}

} // namespace zelvane
