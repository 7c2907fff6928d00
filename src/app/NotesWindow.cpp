/*
 * Builds the window for the note on one recording: a yellow box with the file's description, an
 * editable note box and two buttons. The note is read through RecordingNotes once, at the end of
 * construction, and written back under the same title each time "Salva" is pressed. The window
 * deletes itself when it is closed, so each opening builds a fresh one.
 */
#include "app/NotesWindow.h"

#include "app/TextBoxes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace zelvane {

// The flags keep only a title bar and a close button, with no resize or maximise control.
NotesWindow::NotesWindow(RecordingNotes notes, QString title, const QString &fileInfo, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
    , m_notes(notes)
    , m_title(std::move(title))
{
    setObjectName(QStringLiteral("NotesWindow"));
    setWindowTitle(tr("Zelvane - Note su registrazione"));
    // With this, both "Esci" and the title bar's close button free the window and its copy of the
    // notes.
    setAttribute(Qt::WA_DeleteOnClose);

    // A copy is needed because QString::replace changes the string it is called on; Windows line
    // ends become single line breaks in the label.
    QString info = fileInfo;
    fileInfoLabel = new QLabel(info.replace(QStringLiteral("\r\n"), QStringLiteral("\n")), this);
    fileInfoLabel->setObjectName(QStringLiteral("fileInfoLabel"));
    fileInfoLabel->setFrameShape(QFrame::Box);
    // Without this, the yellow Window colour set below would not be painted behind the text.
    fileInfoLabel->setAutoFillBackground(true);
    fileInfoLabel->setWordWrap(true);
    fileInfoLabel->setMinimumHeight(64);
    fileInfoLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont bold = fileInfoLabel->font();
    bold.setBold(true);
    fileInfoLabel->setFont(bold);
    QPalette look = fileInfoLabel->palette();
    look.setColor(QPalette::Window, QColor(255, 255, 0));
    look.setColor(QPalette::WindowText, kDarkBlueText);
    fileInfoLabel->setPalette(look);

    noteBox = new QPlainTextEdit(this);
    noteBox->setObjectName(QStringLiteral("noteBox"));
    styleNoteBox(noteBox, kBlueText);

    saveButton = new QPushButton(tr("Salva"), this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    exitButton = new QPushButton(tr("Esci"), this);
    exitButton->setObjectName(QStringLiteral("exitButton"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(exitButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(fileInfoLabel);
    layout->addWidget(noteBox, 1);
    layout->addLayout(buttons);

    // A note that could not be saved stays in the box; the reason was shown.
    connect(saveButton, &QPushButton::clicked, this, [this] { m_notes.saveNote(m_title, boxText(noteBox)); });
    connect(exitButton, &QPushButton::clicked, this, &QWidget::close);

    setFixedSize(560, 380);
    // Loaded last, once the box exists and has its style, and never again while the window lives.
    setBoxText(noteBox, m_notes.loadNote(m_title));
}

} // namespace zelvane
