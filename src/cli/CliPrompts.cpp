#include "cli/CliPrompts.h"

#include "cli/Console.h"

namespace zelvane::cli {

CliPrompts::CliPrompts(FileChoice saveAs, QString comment, bool answerYes)
    : m_saveAs(std::move(saveAs))
    , m_comment(std::move(comment))
    , m_answerYes(answerYes)
{
}

void CliPrompts::message(const QString &text, const QString &, Icon)
{
    printError(text);
    m_messages << text;
}

bool CliPrompts::askYesNo(const QString &, const QString &, Icon, bool)
{
    return m_answerYes;
}

std::optional<QString> CliPrompts::inputText(const QString &, const QString &, const QString &)
{
    return m_comment;
}

FileChoice CliPrompts::saveFile(const QString &, const QString &)
{
    return m_saveAs;
}

// Nothing the tool runs opens files or picks colours through a dialog; a
// cancel is the safe answer should that change.
FileChoice CliPrompts::openFile(const QString &, const QString &)
{
    return {};
}

std::optional<std::uint32_t> CliPrompts::chooseColour(std::uint32_t)
{
    return std::nullopt;
}

} // namespace zelvane::cli
