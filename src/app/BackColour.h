#pragma once

#include <QColor>

class QWidget;

namespace zelvane {

// A control's back colour, as the original buttons, boxes and lamps showed it.
// An invalid colour gives the control its ordinary look back.
void setBackColour(QWidget *widget, const QColor &colour);

} // namespace zelvane
