#pragma once

#include "engine/RecordingNotes.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace zelvane {

// "Zelvane - Note su registrazione": the free note on the current recording.
// Modeless; made anew at each opening, reading the note once, and discarded
// by "Esci".
class frm_note : public QWidget
{
    Q_OBJECT

public:
    frm_note(RecordingNotes notes, QString title, const QString &fileInfo, QWidget *parent = nullptr);

    QLabel *lb_FileInfo = nullptr;
    QPlainTextEdit *tx_note = nullptr;
    QPushButton *cmd_salva = nullptr;
    QPushButton *cmd_esci = nullptr;

private:
    RecordingNotes m_notes;
    QString m_title;
};

} // namespace zelvane
