/*
 * Builds the please-wait tool window around one large label and shows or hides it on request. The
 * window's size follows from the label's adjusted size. showWaiting re-centres the window on every
 * call before showing it.
 */
#include "app/WaitWindow.h"

#include "platform/Colours.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace zelvane {

WaitWindow::WaitWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("WaitWindow"));
    setWindowTitle(kDefaultCaption);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    QPalette back = palette();
    back.setColor(QPalette::Window, colourFromValue(0x00008000));
    setPalette(back);

    m_label = new QLabel(tr("  attendere elaborazione in corso....."), this);
    m_label->setObjectName(QStringLiteral("label"));
    QFont font = m_label->font();
    font.setPointSize(18);
    m_label->setFont(font);
    QPalette text = m_label->palette();
    text.setColor(QPalette::WindowText, colourFromValue(0x0000FFFF));
    m_label->setPalette(text);
    // adjustSize fits the label to its 18-point text. The fixed size below adds 36 in width and 32
    // in height: 12 left and 24 right, 16 above and 16 below.
    m_label->adjustSize();
    m_label->move(12, 16);
    setFixedSize(m_label->width() + 36, m_label->height() + 32);
}

void WaitWindow::showWaiting(const QString &caption)
{
    setWindowTitle(caption);
    // Uses the parent's screen when there is a parent, and the primary screen otherwise. If no
    // screen is found, the window shows where it last was.
    if (const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The centre of the available area minus the window's own centre gives its top-left
        // corner.
        move(area.center() - rect().center());
    }
    show();
    // raise brings the window above others even when it is already shown.
    raise();
}

void WaitWindow::hideWaiting()
{
    hide();
}

} // namespace zelvane
