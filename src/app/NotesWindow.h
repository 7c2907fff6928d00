#pragma once

#include "engine/review/RecordingNotes.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace zelvane {

// "Zelvane - Note su registrazione": the free note on the current recording.
// Modeless; made anew at each opening, reading the note once, and discarded
// by "Esci".
class NotesWindow : public QWidget
{
    Q_OBJECT

public:
    NotesWindow(RecordingNotes notes, QString title, const QString &fileInfo, QWidget *parent = nullptr);

    QLabel *fileInfoLabel = nullptr;
    QPlainTextEdit *noteBox = nullptr;
    QPushButton *saveButton = nullptr;
    QPushButton *exitButton = nullptr;

private:
    RecordingNotes m_notes;
    QString m_title;
};

} // namespace zelvane
