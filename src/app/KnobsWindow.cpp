/*
 * Builds the knob window: Salva and Esci buttons above four QDial knobs laid out by makeKnob in a
 * two-by-two grid, each with a value box on its face and a range label beneath. Values move one
 * way, from dial to box, through valueChanged. knobs and setKnobs read and write the dials in the
 * fixed G1, G2, R1, R2 order. setPlacement only records the windows to place against; the move
 * itself happens on every activation through event.
 */
#include "app/KnobsWindow.h"

#include "platform/Colours.h"

#include <QDial>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zelvane {

namespace {

// The dial's side in pixels; the box and the range label are placed from it.
constexpr int kKnobSize = 96;
constexpr std::uint32_t kIndicatorBlue = 16711680;
constexpr std::uint32_t kYellow = 65535;
constexpr std::uint32_t kRed = 255;
constexpr std::uint32_t kBoxTextDarkBlue = 0x00800000;

} // namespace

KnobsWindow::KnobsWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("KnobsWindow"));
    setWindowTitle(tr("Regolazione manopole"));

    auto *save = new QPushButton(tr("Salva"), this);
    save->setObjectName(QStringLiteral("saveButton"));
    save->setGeometry(16, 8, 80, 26);
    // Salva only emits the signal; the window stores nothing itself.
    connect(save, &QPushButton::clicked, this, &KnobsWindow::saveRequested);
    auto *quit = new QPushButton(tr("Esci"), this);
    quit->setObjectName(QStringLiteral("exitButton"));
    quit->setGeometry(104, 8, 80, 26);
    // Esci hides rather than closes, so the dials keep their values for the next showing.
    connect(quit, &QPushButton::clicked, this, &QWidget::hide);

    // G knobs fill the left column and R knobs the right, row 1 at top 44 and row 2 at top 172.
    // The 128-pixel step fits the dial (96), the 2-pixel gap, the 18-pixel label and some space.
    g1Knob = makeKnob("g1Knob", kYellow, &g1Box, "g1Box", kYellow, 16, 44);
    r1Knob = makeKnob("r1Knob", kRed, &r1Box, "r1Box", kRed, 136, 44);
    g2Knob = makeKnob("g2Knob", kYellow, &g2Box, "g2Box", kYellow, 16, 172);
    r2Knob = makeKnob("r2Knob", kRed, &r2Box, "r2Box", kRed, 136, 172);

    setFixedSize(248, 300);
}

QDial *KnobsWindow::makeKnob(const char *name, std::uint32_t dialColour, QLineEdit **box, const char *boxName,
                                 std::uint32_t boxColour, int left, int top)
{
    auto *dial = new QDial(this);
    dial->setObjectName(QLatin1String(name));
    // Without wrapping, a turn stops at 0 or 11 instead of jumping from one end to the other.
    dial->setRange(0, 11);
    dial->setNotchesVisible(true);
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
    // The 28x20 box is centred on the dial: with left 16 and top 44 it lands at (50,82).
    text->setGeometry(left + kKnobSize / 2 - 14, top + kKnobSize / 2 - 10, 28, 20);
    *box = text;

    auto *range = new QLabel(QStringLiteral("0 - 11"), this);
    QPalette green = range->palette();
    green.setColor(QPalette::WindowText, colourFromValue(0x00008000));
    range->setPalette(green);
    range->setAlignment(Qt::AlignCenter);
    // The range label sits 2 pixels below the dial and is as wide as it.
    range->setGeometry(left, top + kKnobSize + 2, kKnobSize, 18);

    // The box shows the knob; what is saved is always the knob's own value.
    connect(dial, &QDial::valueChanged, text, [text](int value) { text->setText(QString::number(value)); });
    return dial;
}

KnobsWindow::Knobs KnobsWindow::knobs() const
{
    // The initializer order must match the Knobs order, with G2 before R1, even though the knobs
    // were created G1, R1, G2, R2.
    return {g1Knob->value(), g2Knob->value(), r1Knob->value(), r2Knob->value()};
}

void KnobsWindow::setKnobs(const Knobs &values)
{
    // QDial clamps to 0..11, so a stored 15 becomes 11, and the boxes below then show the clamped
    // value.
    g1Knob->setValue(values[0]);
    g2Knob->setValue(values[1]);
    r1Knob->setValue(values[2]);
    r2Knob->setValue(values[3]);
    // A value equal to the knob's own raises no change event, yet the box
    // must show it even if it was typed over.
    g1Box->setText(QString::number(g1Knob->value()));
    g2Box->setText(QString::number(g2Knob->value()));
    r1Box->setText(QString::number(r1Knob->value()));
    r2Box->setText(QString::number(r2Knob->value()));
}

void KnobsWindow::setPlacement(QWidget *mainWindow, QWidget *besideWindow)
{
    m_mainWindow = mainWindow;
    m_besideWindow = besideWindow;
}

void KnobsWindow::placeBelowMainWindow()
{
    // Until setPlacement has named a main window, activation moves nothing.
    if (!m_mainWindow)
        return;
    const QRect main = m_mainWindow->frameGeometry();
    int left = main.left();
    // A visible beside window pushes the left edge to its right edge; a hidden one leaves the
    // window aligned with the main window's left.
    if (m_besideWindow && m_besideWindow->isVisible())
        left = m_besideWindow->frameGeometry().left() + m_besideWindow->frameGeometry().width();
    // The window's top goes to the main window's frame bottom, so the two frames touch.
    move(left, main.top() + main.height());
}

bool KnobsWindow::event(QEvent *event)
{
    // Placing happens on each activation, so a window the user has moved jumps back the next time
    // it comes forward.
    if (event->type() == QEvent::WindowActivate)
        placeBelowMainWindow();
    // The event still goes to QWidget, so activation behaves as usual after the move.
    return QWidget::event(event);
}

} // namespace zelvane
