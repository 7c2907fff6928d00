#pragma once

#include <QIcon>
#include <QPixmap>

namespace zelvane {

// Pictures the windows show, drawn here so the program carries no image files.
QIcon programIcon();                  // a strip chart with both traces
QPixmap programPicture(int width, int height);
QIcon tideChartGlyph();               // the tide chart button: the tide trace in a window of its own
QIcon schedulerGlyph();               // the scheduler button: a clock

} // namespace zelvane
