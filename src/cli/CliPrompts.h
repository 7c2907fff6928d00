#pragma once

#include "platform/Prompts.h"

#include <QStringList>

namespace zelvane::cli {

// Answers the recording start's questions from the command line: the save
// dialog gives the chosen file, the input box the comment, every yes/no
// question the same answer (the recording start asks only one, whether to
// write the WAV pair). Messages go to stderr at once and are kept, since any
// of them means the recording was refused or went wrong.
class CliPrompts : public Prompts
{
public:
    CliPrompts(FileChoice saveAs, QString comment, bool answerYes);

    const QStringList &messages() const { return m_messages; }

    void message(const QString &text, const QString &title = {}, Icon icon = Icon::None) override;
    bool askYesNo(const QString &text, const QString &title = {}, Icon icon = Icon::None,
                  bool defaultNo = false) override;
    std::optional<QString> inputText(const QString &prompt, const QString &title = {},
                                     const QString &initial = {}) override;
    FileChoice saveFile(const QString &filter, const QString &initialPath = {}) override;
    FileChoice openFile(const QString &filter, const QString &initialPath = {}) override;
    std::optional<std::uint32_t> chooseColour(std::uint32_t initial) override;

private:
    FileChoice m_saveAs;
    QString m_comment;
    bool m_answerYes;
    QStringList m_messages;
};

} // namespace zelvane::cli
