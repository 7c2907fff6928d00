#pragma once

#include "engine/review/MarkComment.h"

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace zelvane {

// "Commento su mark": the comment of the mark on one chart screen. Modeless;
// closing it discards it, so the next opening starts with every button
// enabled. Opened from "Lista mark", it cannot save or delete.
class MarkCommentWindow : public QWidget
{
    Q_OBJECT

public:
    MarkCommentWindow(MarkComment comment, bool listOnly, QWidget *parent = nullptr);

    const MarkComment &comment() const { return m_comment; }

    QPlainTextEdit *commentBox = nullptr;
    QPushButton *clearButton = nullptr;
    QPushButton *listButton = nullptr;
    QPushButton *deleteButton = nullptr;
    QPushButton *saveButton = nullptr;
    QPushButton *exitButton = nullptr;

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
