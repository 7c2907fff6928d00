#include "app/BackColour.h"

#include <QPalette>
#include <QWidget>

namespace zelvane {

void setBackColour(QWidget *widget, const QColor &colour)
{
    if (!colour.isValid()) {
        widget->setPalette(QPalette());
        widget->setAutoFillBackground(false);
        return;
    }
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::Button, colour);
    // Caption text stays readable on a coloured, disabled button ("REC off").
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(64, 64, 64));
    widget->setPalette(p);
    // Buttons paint their own face from the palette; check boxes and labels
    // only show a colour when they fill their background.
    widget->setAutoFillBackground(!widget->inherits("QPushButton"));
}

} // namespace zelvane
