/*
 * Builds the mark-comment window around a MarkComment it owns by value, and routes each button to
 * that object. Salva passes the box text to its save. Elimina asks it to delete the mark and
 * re-emits the returned note as markDeleted. Lista tutti i mark replaces the box with its listing
 * and disables Salva. The window deletes itself on close, so each opening builds a fresh one from
 * the comment it is given.
 */
#include "app/frm_markCommento.h"

#include "app/TextBoxes.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace zelvane {

frm_markCommento::frm_markCommento(MarkComment comment, bool listOnly, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
    , m_comment(std::move(comment))
{
    setObjectName(QStringLiteral("frm_markCommento"));
    setWindowTitle(tr("Commento su mark"));
    // Closing destroys the widget, so every button starts enabled at the next opening; any pointer
    // to this window held elsewhere dangles after close.
    setAttribute(Qt::WA_DeleteOnClose);

    tx_markCommento = new QPlainTextEdit(this);
    tx_markCommento->setObjectName(QStringLiteral("tx_markCommento"));
    styleNoteBox(tx_markCommento, kBlueText);

    const auto button = [this](const QString &caption, const char *name) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    cmd_clear = button(tr("Clear"), "cmd_clear");
    cmd_lista = button(tr("Lista tutti i mark"), "cmd_lista");
    cmd_elimina = button(tr("Elimina"), "cmd_elimina");
    cmd_salva = button(tr("Salva"), "cmd_salva");
    cmd_esci = button(tr("Esci"), "cmd_esci");

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {cmd_clear, cmd_lista, cmd_elimina, cmd_salva, cmd_esci})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tx_markCommento);
    layout->addLayout(buttons);

    connect(cmd_clear, &QPushButton::clicked, tx_markCommento, &QPlainTextEdit::clear);
    connect(cmd_lista, &QPushButton::clicked, this, &frm_markCommento::listAll);
    connect(cmd_elimina, &QPushButton::clicked, this, &frm_markCommento::remove);
    connect(cmd_salva, &QPushButton::clicked, this, &frm_markCommento::save);
    connect(cmd_esci, &QPushButton::clicked, this, [this] {
        cmd_salva->setEnabled(true);
        close();
    });

    setFixedSize(520, 260);
    // The opening text is set before the list-only check, so a listOnly window still shows the
    // comment, only without Salva and Elimina.
    setText(m_comment.openingText());
    if (listOnly) {
        cmd_salva->setEnabled(false);
        cmd_elimina->setEnabled(false);
    }
}

void frm_markCommento::setText(const QString &text)
{
    setBoxText(tx_markCommento, text);
}

void frm_markCommento::save()
{
    // A comment that could not be stored stays in the box, with the reason
    // already shown.
    m_comment.save(boxText(tx_markCommento));
}

void frm_markCommento::remove()
{
    // deleteMark gives a note only when a mark was removed; an empty optional emits nothing.
    if (const std::optional<QString> flyNote = m_comment.deleteMark())
        Q_EMIT markDeleted(*flyNote);
}

void frm_markCommento::listAll()
{
    // Once the box holds the listing, save() would store that listing as the comment, since it
    // saves whatever the box contains; Salva therefore stays off until a new window is opened.
    cmd_salva->setEnabled(false);
    tx_markCommento->clear();
    setText(m_comment.listAllText());
}

} // namespace zelvane
