#pragma once

#include <QColor>
#include <QString>

class QPlainTextEdit;

namespace zelvane {

// The note and comment boxes of the marks and notes windows: light yellow
// (0x00C0FFFF) with a vertical scroll bar, text in blue or dark blue.
inline const QColor kBlueText(0, 0, 255);     // 0x00FF0000
inline const QColor kDarkBlueText(0, 0, 192); // 0x00C00000
void styleNoteBox(QPlainTextEdit *box, const QColor &text);

// The program's multi-line texts use CR LF; a box shows each as one break.
void setBoxText(QPlainTextEdit *box, const QString &text);
QString boxText(const QPlainTextEdit *box);

} // namespace zelvane
