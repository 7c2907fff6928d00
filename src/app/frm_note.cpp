/*
 * Shows the note saved for one recording under a yellow file-info banner, and lets the user edit
 * and save it. The RecordingNotes object and the title are copied into the window. The note is
 * loaded by title once, when the window is built, and Salva writes the box text back under the
 * same title. The window deletes itself on close.
 */
#include "app/frm_note.h"

#include "app/TextBoxes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace zelvane {

frm_note::frm_note(RecordingNotes notes, QString title, const QString &fileInfo, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
    , m_notes(notes)
    , m_title(std::move(title))
{
    setObjectName(QStringLiteral("frm_note"));
    setWindowTitle(tr("Zelvane - Note su registrazione"));
    setAttribute(Qt::WA_DeleteOnClose);

    QString info = fileInfo;
    // CRLF pairs become plain line feeds before the text reaches the label; info is a copy because
    // replace changes the string in place.
    lb_FileInfo = new QLabel(info.replace(QStringLiteral("\r\n"), QStringLiteral("\n")), this);
    lb_FileInfo->setObjectName(QStringLiteral("lb_FileInfo"));
    lb_FileInfo->setFrameShape(QFrame::Box);
    // Without autoFillBackground the Window colour set below would not be painted behind the
    // label.
    lb_FileInfo->setAutoFillBackground(true);
    lb_FileInfo->setWordWrap(true);
    lb_FileInfo->setMinimumHeight(64);
    lb_FileInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont bold = lb_FileInfo->font();
    bold.setBold(true);
    lb_FileInfo->setFont(bold);
    QPalette look = lb_FileInfo->palette();
    look.setColor(QPalette::Window, QColor(255, 255, 0));
    look.setColor(QPalette::WindowText, kDarkBlueText);
    lb_FileInfo->setPalette(look);

    tx_note = new QPlainTextEdit(this);
    tx_note->setObjectName(QStringLiteral("tx_note"));
    styleNoteBox(tx_note, kBlueText);

    cmd_salva = new QPushButton(tr("Salva"), this);
    cmd_salva->setObjectName(QStringLiteral("cmd_salva"));
    cmd_esci = new QPushButton(tr("Esci"), this);
    cmd_esci->setObjectName(QStringLiteral("cmd_esci"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmd_salva);
    buttons->addWidget(cmd_esci);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lb_FileInfo);
    // Stretch 1 gives the note box all the height left over after the banner and the buttons.
    layout->addWidget(tx_note, 1);
    layout->addLayout(buttons);

    // A note that could not be saved stays in the box; the reason was shown.
    connect(cmd_salva, &QPushButton::clicked, this, [this] { m_notes.saveNote(m_title, boxText(tx_note)); });
    connect(cmd_esci, &QPushButton::clicked, this, &QWidget::close);

    setFixedSize(560, 380);
    // The note is read here and nowhere else, so a note changed elsewhere while the window is open
    // is not reread.
    setBoxText(tx_note, m_notes.loadNote(m_title));
}

} // namespace zelvane
