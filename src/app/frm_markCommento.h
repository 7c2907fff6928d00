#pragma once

#include "engine/MarkComment.h"

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace zelvane {

// "Commento su mark": the comment of the mark on one chart screen. Modeless;
// closing it discards it, so the next opening starts with every button
// enabled. Opened from "Lista mark", it cannot save or delete.
class frm_markCommento : public QWidget
{
    Q_OBJECT

public:
    frm_markCommento(MarkComment comment, bool listOnly, QWidget *parent = nullptr);

    const MarkComment &comment() const { return m_comment; }

    QPlainTextEdit *tx_markCommento = nullptr;
    QPushButton *cmd_clear = nullptr;
    QPushButton *cmd_lista = nullptr;
    QPushButton *cmd_elimina = nullptr;
    QPushButton *cmd_salva = nullptr;
    QPushButton *cmd_esci = nullptr;

Q_SIGNALS:
    // A mark was deleted: the text for the main window's note box.
    void markDeleted(const QString &flyNote);

private:
    void setText(const QString &text);
    void save();
    void remove();
    void listAll();

    MarkComment m_comment;
};

} // namespace zelvane
