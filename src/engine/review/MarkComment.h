#pragma once

#include "core/Database.h"
#include "engine/review/MarkCommands.h"
#include "platform/Prompts.h"

#include <QString>

#include <optional>

namespace zelvane {

inline const QString kNoMarkedComments =
    QStringLiteral(QT_TRANSLATE_NOOP("zelvane::Texts","Non sono stati inseriti dei mark su questa registrazione..."));
inline const QString kAskDeleteMark = QStringLiteral(QT_TRANSLATE_NOOP("zelvane::Texts","Vuoi togliere questo mark"));

// What the mark comment window does with the database. A window is opened
// for one recording title and one chart screen (the displayedRecord of the
// moment): its buttons act on that mark even if the playback has moved on
// since, so a comment never lands on a mark other than the one shown.
class MarkComment
{
public:
    MarkComment(Database &database, Prompts &prompts, QString title, qint32 record);

    const QString &title() const { return m_title; }
    qint32 record() const { return m_record; }

    // The text the window opens with (empty without a current recording).
    QString openingText();
    // "Lista tutti i mark": every commented mark of the recording.
    QString listAllText();

    enum class Saved { Nothing, Yes, Failed };
    // "Salva": the box's whole text becomes the comment, the parts of the
    // opening text that the program wrote in Italian whatever the window's
    // language. On Failed a message has said why and the window keeps the text.
    Saved save(const QString &text);
    // "Elimina": asks, deletes, and returns the text for the main window's
    // note box; nullopt when nothing was deleted.
    std::optional<QString> deleteMark();

private:
    bool failed(const QString &what);

    Database &m_database;
    Prompts &m_prompts;
    QString m_title;
    qint32 m_record;
};

} // namespace zelvane
