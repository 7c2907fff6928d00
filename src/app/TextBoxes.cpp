/*
 * Gives the note boxes their look and moves text between the program's CR LF form and the boxes'
 * single-break form.
 */
#include "app/TextBoxes.h"

#include <QPlainTextEdit>

namespace zelvane {

void styleNoteBox(QPlainTextEdit *box, const QColor &text)
{
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette look = box->palette();
    look.setColor(QPalette::Base, QColor(255, 255, 192));
    look.setColor(QPalette::Text, text);
    box->setPalette(look);
}

void setBoxText(QPlainTextEdit *box, const QString &text)
{
    QString shown = text;
    // Only CR LF pairs become LF; a lone CR stays as it is.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    box->setPlainText(shown);
}

QString boxText(const QPlainTextEdit *box)
{
    // Returns the text with LF breaks as shown; nothing here turns them back into CR LF.
    return box->toPlainText();
}

} // namespace zelvane
