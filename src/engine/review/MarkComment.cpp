/*
 * Serves the mark comment window for one fixed title and record: it fills the box from the mark,
 * lists every commented mark, saves the box as the note and deletes the mark. Texts are assembled
 * from Italian fragments shown translated. Before a save, storedText() turns those fragments back
 * to Italian, so the stored note does not depend on the window's language. Every statement is
 * checked through failed(), which shows the reason and makes the method return an empty or failed
 * result. Save and delete first check that the mark still exists, so neither acts on a row that is
 * gone.
 */
#include "engine/review/MarkComment.h"

#include "platform/Language.h"

#include <utility>

#include <QCoreApplication>
#include <QStringList>

namespace zelvane {

namespace {
// CRLF separates the record line from the note, both in the box and in what is stored.
const QString kCrLf = QStringLiteral("\r\n");
// The parts of the opening text that the program writes itself. The box
// shows them in the window's language; what is stored is Italian, as it
// always was, so the database and its exports never change with the language.
const char *const kRecordPrefix = QT_TRANSLATE_NOOP("zelvane::MarkComment", "n° record=");
const char *const kNoCommentHint = QT_TRANSLATE_NOOP(
    "zelvane::MarkComment", "è stato inserito un mark, ma senza nessun commento. Inserire un commento...");

// Uses the same context as the QT_TRANSLATE_NOOP markers above, so their translations are found.
// Without a translation, Qt returns the Italian source unchanged.
QString shown(const char *italian)
{
    return QCoreApplication::translate("zelvane::MarkComment", italian);
}

// The box's text with the program's own parts, as shown, back in Italian:
// the record number that begins each mark's lines (the box may hold the
// whole list), the hint and the empty list's sentence.
QString storedText(QString text)
{
    // Only the start of a line is rewritten, so the prefix inside a user's own text is left alone.
    // Example: with a translated prefix P, the line "P57" is stored as "n° record=57".
    const QString prefix = shown(kRecordPrefix);
    const QString italianPrefix = QString::fromUtf8(kRecordPrefix);
    if (prefix != italianPrefix) {
        // Splitting on '\n' leaves each '\r' at the end of its line, and the join puts the '\n'
        // back, so CRLF line ends survive.
        QStringList lines = text.split(u'\n');
        for (QString &line : lines) {
            if (line.startsWith(prefix))
                line.replace(0, prefix.size(), italianPrefix);
        }
        text = lines.join(u'\n');
    }
    // These sentences are replaced wherever they occur. Each pair is skipped when the window is
    // Italian, since the translation then equals the source.
    const std::pair<QString, QString> sentences[] = {
        {shown(kNoCommentHint), QString::fromUtf8(kNoCommentHint)},
        {translatedText(kNoMarkedComments), kNoMarkedComments},
    };
    for (const auto &[translated, italian] : sentences) {
        if (translated != italian)
            text.replace(translated, italian);
    }
    return text;
}
} // namespace

// Title and record are fixed here; later playback moves never change which mark the window acts
// on.
MarkComment::MarkComment(Database &database, Prompts &prompts, QString title, qint32 record)
    : m_database(database)
    , m_prompts(prompts)
    , m_title(std::move(title))
    , m_record(record)
{
}

bool MarkComment::failed(const QString &what)
{
    return reportDatabaseFailure(m_database, m_prompts, what);
}

// The result of connectDatabase() is not used; a failure shows up through lastError() after
// findMark. Example: record 57 with note "onda" gives the prefix, "57", CRLF, "onda", CRLF. A mark
// without a note gives the hint instead, for the user to overwrite.
QString MarkComment::openingText()
{
    if (m_title.isEmpty())
        return {};
    m_database.connectDatabase();
    const std::vector<MarkRow> marks = m_database.findMark(m_title, m_record);
    if (failed(QCoreApplication::translate("zelvane::MarkComment", "Impossibile leggere il mark: ")))
        return {};
    if (marks.empty())
        return QCoreApplication::translate("zelvane::MarkComment", "Non è stato nessun inserito mark in questo punto della registrazione - n° Record=")
            + QString::number(m_record);
    const MarkRow &mark = marks.front();
    if (!mark.markNote)
        return shown(kRecordPrefix) + QString::number(mark.numeroRecord) + kCrLf + shown(kNoCommentHint);
    return shown(kRecordPrefix) + QString::number(mark.numeroRecord) + kCrLf + *mark.markNote + kCrLf;
}

// Unlike openingText, this runs even with an empty title. Marks without a note are skipped, and
// entries after the first get an extra CRLF, so a blank line separates them. With no commented
// mark the box shows the empty-list sentence, which storedText maps back to Italian if saved.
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
        text += shown(kRecordPrefix) + QString::number(mark.numeroRecord) + kCrLf + *mark.markNote + kCrLf;
    }
    return text.isEmpty() ? translatedText(kNoMarkedComments) : text;
}

MarkComment::Saved MarkComment::save(const QString &text)
{
    // Blank text returns Nothing without touching the database.
    if (text.trimmed().isEmpty())
        return Saved::Nothing;
    const QString cause = QCoreApplication::translate("zelvane::MarkComment", "Il commento non è stato salvato: ");
    const bool exists = !m_database.findMark(m_title, m_record).empty();
    if (failed(cause))
        return Saved::Failed;
    // A mark deleted meanwhile also returns Nothing, with no message.
    if (!exists)
        return Saved::Nothing;
    // The whole box is stored, record line and any list included, after its program-written parts
    // are turned back to Italian.
    m_database.updateMarkNote(m_title, m_record, storedText(text));
    if (failed(cause))
        return Saved::Failed;
    m_prompts.message(kNotesSaved);
    return Saved::Yes;
}

// A No to the question, a missing mark or a failed statement all return nullopt. Only a completed
// delete returns the text for the main window's note box.
std::optional<QString> MarkComment::deleteMark()
{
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
