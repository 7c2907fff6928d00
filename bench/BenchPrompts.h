#pragma once

// The window's questions answered as a user would for a bench run: yes or
// no in the order given in `answers` (no once they run out), `text` to any
// box asking for one, `recordingPath` as the file to save, and messages
// counted and shown on stderr.

#include "platform/Prompts.h"

#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <deque>

namespace zelvane::bench {

class BenchPrompts : public Prompts
{
public:
    std::deque<bool> answers;
    QString recordingPath;
    QString text = QStringLiteral("bench");
    int messages = 0;

    void message(const QString &message, const QString &, Icon) override
    {
        ++messages;
        std::fprintf(stderr, "message: %s\n", qPrintable(message));
    }
    bool askYesNo(const QString &, const QString &, Icon, bool) override
    {
        if (answers.empty())
            return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<QString> inputText(const QString &, const QString &, const QString &) override { return text; }
    FileChoice saveFile(const QString &, const QString &) override
    {
        return {recordingPath, QFileInfo(recordingPath).fileName()};
    }
    FileChoice openFile(const QString &, const QString &) override { return {}; }
    std::optional<std::uint32_t> chooseColour(std::uint32_t) override { return std::nullopt; }
};

} // namespace zelvane::bench
