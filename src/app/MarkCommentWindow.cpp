/*
 * Builds the "Commento su mark" window around one MarkComment, which it holds by value. The
 * buttons either hand the box text to that comment, ask it to delete its mark, or replace the text
 * with its list of all marks. The window deletes itself when closed, and the list-only flag
 * disables Save and Delete from the start.
 */
#include "app/MarkCommentWindow.h"

#include "app/TextBoxes.h"
#include "platform/Language.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace zelvane {

MarkCommentWindow::MarkCommentWindow(MarkComment comment, bool listOnly, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
    , m_comment(std::move(comment))
{
    setObjectName(QStringLiteral("MarkCommentWindow"));
    setWindowTitle(tr("Commento su mark"));
    setAttribute(Qt::WA_DeleteOnClose);

    commentBox = new QPlainTextEdit(this);
    commentBox->setObjectName(QStringLiteral("commentBox"));
    styleNoteBox(commentBox, kBlueText);

    // Auto-default is turned off on every button so none of them becomes the default button
    // pressed by Enter.
    const auto button = [this](const QString &caption, const char *name) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    clearButton = button(tr("Clear"), "clearButton");
    listButton = button(tr("Lista tutti i mark"), "listButton");
    deleteButton = button(tr("Elimina"), "deleteButton");
    saveButton = button(tr("Salva"), "saveButton");
    exitButton = button(tr("Esci"), "exitButton");

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {clearButton, listButton, deleteButton, saveButton, exitButton})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(commentBox);
    layout->addLayout(buttons);

    connect(clearButton, &QPushButton::clicked, commentBox, &QPlainTextEdit::clear);
    connect(listButton, &QPushButton::clicked, this, &MarkCommentWindow::listAll);
    connect(deleteButton, &QPushButton::clicked, this, &MarkCommentWindow::remove);
    connect(saveButton, &QPushButton::clicked, this, &MarkCommentWindow::save);
    connect(exitButton, &QPushButton::clicked, this, [this] {
        saveButton->setEnabled(true);
        close();
    });

    setFixedSize(520, 260);
    // The opening text goes in after all buttons exist. listOnly is applied last, so it overrides
    // the enabled state they were created with.
    setText(m_comment.openingText());
    if (listOnly) {
        saveButton->setEnabled(false);
        deleteButton->setEnabled(false);
    }
}

void MarkCommentWindow::setText(const QString &text)
{
    setBoxText(commentBox, text);
}

void MarkCommentWindow::save()
{
    // A comment that could not be stored stays in the box, with the reason
    // already shown.
    m_comment.save(boxText(commentBox));
}

// markDeleted is emitted only when deleteMark returns a note; an empty optional emits nothing.
void MarkCommentWindow::remove()
{
    if (const std::optional<QString> flyNote = m_comment.deleteMark())
        Q_EMIT markDeleted(*flyNote);
}

// Listing disables Save so the list text cannot be stored as the comment; Delete keeps its state.
// The box is cleared before the translated list is written in.
void MarkCommentWindow::listAll()
{
    saveButton->setEnabled(false);
    commentBox->clear();
    setText(translatedText(m_comment.listAllText()));
}

} // namespace zelvane
