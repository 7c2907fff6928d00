/*
 * Reads, saves and deletes the note of one mark, found in Database by recording title and record
 * number. Each database call is followed by failed, which reports the failure through Prompts and
 * makes the method return its failure value. Texts for the window are translated. storedText turns
 * the translated label and hint back into the Italian source strings before a note is written, so
 * the stored note does not depend on the language.
 */
#include "engine/MarkComment.h"

#include <utility>

#include <QCoreApplication>

namespace zelvane {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const char *const kRecordLabel = QT_TRANSLATE_NOOP("zelvane::MarkComment", "n° record=");
const char *const kNoCommentHint = QT_TRANSLATE_NOOP(
    "zelvane::MarkComment", "è stato inserito un mark, ma senza nessun commento. Inserire un commento...");

QString shown(const char *source)
{
    // Translation of one of the source strings above, in this file's context.
    return QCoreApplication::translate("zelvane::MarkComment", source);
}

// The pre-fill of the comment box, shown in the window's language, is stored
// as the Italian the program has always written: the database and the notes
// export are the same whatever the language.
QString storedText(QString text)
{
    const QString label = shown(kRecordLabel);
    // The label is replaced only at the very start of the text, where openingText puts it.
    if (text.startsWith(label))
        text.replace(0, label.size(), QString::fromUtf8(kRecordLabel));
    // The hint is replaced wherever it appears, so an untouched pre-fill is stored in its Italian
    // form.
    text.replace(shown(kNoCommentHint), QString::fromUtf8(kNoCommentHint));
    return text;
}
} // namespace

MarkComment::MarkComment(Database &database, Prompts &prompts, QString title, qint32 record)
    : m_database(database)
    , m_prompts(prompts)
    , m_title(std::move(title))
    , m_record(record)
{
}

bool MarkComment::failed(const QString &what)
{
    // True when reportDatabaseFailure reports a failure; `what` is the message prefix for it.
    return reportDatabaseFailure(m_database, m_prompts, what);
}

QString MarkComment::openingText()
{
    // No title means no recording to look up, so the box opens empty without touching the
    // database.
    if (m_title.isEmpty())
        return {};
    m_database.connectDatabase();
    const std::vector<MarkRow> marks = m_database.findMark(m_title, m_record);
    if (failed(QCoreApplication::translate("zelvane::MarkComment", "Impossibile leggere il mark: ")))
        return {};
    if (marks.empty())
        return QCoreApplication::translate("zelvane::MarkComment", "Non è stato nessun inserito mark in questo punto della registrazione - n° Record=")
            + QString::number(m_record);
    // Only the first row is used when several match.
    const MarkRow &mark = marks.front();
    if (!mark.markNote)
        return shown(kRecordLabel) + QString::number(mark.numeroRecord) + kCrLf + shown(kNoCommentHint);
    return shown(kRecordLabel) + QString::number(mark.numeroRecord) + kCrLf + *mark.markNote + kCrLf;
}

// Every note of the recording in database order, one block each. Blocks are separated by an extra
// CR LF, and marks without a note are skipped.
QString MarkComment::listAllText()
{
    m_database.connectDatabase();
    const std::vector<MarkRow> marks = m_database.listMarks(m_title);
    if (failed(QCoreApplication::translate("zelvane::MarkComment", "Impossibile leggere i mark: ")))
        return {};
    QString text;
    for (const MarkRow &mark : marks) {
        if (!mark.markNote)
            continue;
        if (!text.isEmpty())
            text += kCrLf;
        text += shown(kRecordLabel) + QString::number(mark.numeroRecord) + kCrLf + *mark.markNote + kCrLf;
    }
    // With no noted mark the fixed kNoMarkedComments text is returned instead of an empty string.
    return text.isEmpty() ? kNoMarkedComments : text;
}

MarkComment::Saved MarkComment::save(const QString &text)
{
    // Blank or whitespace-only text is not saved, and the database is not queried.
    if (text.trimmed().isEmpty())
        return Saved::Nothing;
    const QString cause = QCoreApplication::translate("zelvane::MarkComment", "Il commento non è stato salvato: ");
    const bool exists = !m_database.findMark(m_title, m_record).empty();
    if (failed(cause))
        return Saved::Failed;
    // A mark that no longer exists is not recreated: nothing is saved and no message is shown.
    if (!exists)
        return Saved::Nothing;
    m_database.updateMarkNote(m_title, m_record, storedText(text));
    if (failed(cause))
        return Saved::Failed;
    m_prompts.message(kNotesSaved);
    return Saved::Yes;
}

std::optional<QString> MarkComment::deleteMark()
{
    // Declining the question returns nullopt before any database call. So do a database failure
    // and a missing mark, the last after a message; success returns the confirmation text.
    if (!m_prompts.askYesNo(kAskDeleteMark))
        return std::nullopt;
    const QString cause = QCoreApplication::translate("zelvane::MarkComment", "Il mark non è stato eliminato: ");
    const bool exists = !m_database.findMark(m_title, m_record).empty();
    if (failed(cause))
        return std::nullopt;
    if (!exists) {
        m_prompts.message(QCoreApplication::translate("zelvane::MarkComment", "Il mark sul file:") + m_title + QCoreApplication::translate("zelvane::MarkComment", " N° record=")
                          + QString::number(m_record)
                          + QCoreApplication::translate("zelvane::MarkComment", " non è stato trovato, eliminazione non riuscita"));
        return std::nullopt;
    }
    m_database.deleteMark(m_title, m_record);
    if (failed(cause))
        return std::nullopt;
    return QCoreApplication::translate("zelvane::MarkComment", "Mark su record n°") + QString::number(m_record) + QCoreApplication::translate("zelvane::MarkComment", " è stato elinimanato");
}

} // namespace zelvane
