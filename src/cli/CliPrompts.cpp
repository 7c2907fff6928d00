/*
 * Answers every Prompts call on stderr. Messages are printed with the prefix. Each question or
 * dialog is printed as unexpected and answered with false, nullopt or an empty FileChoice.
 */
#include "cli/CliPrompts.h"

#include "cli/Console.h"

namespace zelvane::cli {

void CliPrompts::message(const QString &text, const QString &, Icon icon)
{
    printError(m_prefix + text);
    // Only Information messages are free; a warning, an error or Icon::None each add one failure.
    if (icon != Icon::Information)
        ++m_failures;
}

void CliPrompts::unexpected(const QString &what)
{
    printError(m_prefix + QStringLiteral("unexpected question: %1").arg(what));
    ++m_failures;
}

bool CliPrompts::askYesNo(const QString &text, const QString &, Icon, bool)
{
    unexpected(text);
    return false;
}

std::optional<QString> CliPrompts::inputText(const QString &prompt, const QString &, const QString &)
{
    unexpected(prompt);
    return std::nullopt;
}

FileChoice CliPrompts::saveFile(const QString &filter, const QString &)
{
    unexpected(filter);
    return {};
}

FileChoice CliPrompts::openFile(const QString &filter, const QString &)
{
    unexpected(filter);
    return {};
}

std::optional<std::uint32_t> CliPrompts::chooseColour(std::uint32_t)
{
    unexpected(QStringLiteral("colour"));
    return std::nullopt;
}

} // namespace zelvane::cli
