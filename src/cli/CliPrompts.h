#pragma once

#include "platform/Prompts.h"

namespace zelvane::cli {

// What the engines of `record` and `schedule` tell their user, on stderr.
// They ask nothing, since their requests are built from the options; should
// a question or dialog come all the same, it is printed, answered No or
// cancel, and counts as a failure. So does every message that is more than
// a note: it means part of the run was refused or lost.
class CliPrompts : public Prompts
{
public:
    int failures() const { return m_failures; }
    // Put before every text, to tell which of several recorders speaks.
    void setPrefix(const QString &prefix) { m_prefix = prefix; }

    void message(const QString &text, const QString &title = {}, Icon icon = Icon::None) override;
    bool askYesNo(const QString &text, const QString &title = {}, Icon icon = Icon::None,
                  bool defaultNo = false) override;
    std::optional<QString> inputText(const QString &prompt, const QString &title = {},
                                     const QString &initial = {}) override;
    FileChoice saveFile(const QString &filter, const QString &initialPath = {}) override;
    FileChoice openFile(const QString &filter, const QString &initialPath = {}) override;
    std::optional<std::uint32_t> chooseColour(std::uint32_t initial) override;

private:
    void unexpected(const QString &what);

    int m_failures = 0;
    QString m_prefix;
};

} // namespace zelvane::cli
