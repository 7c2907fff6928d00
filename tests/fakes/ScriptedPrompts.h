#pragma once

#include "platform/Colours.h"
#include "platform/Prompts.h"

#include <QColor>
#include <QStringList>
#include <QVariant>

#include <deque>

namespace zelvane::test {

// Answers prompts from a queue and records every text shown. An unexpected
// prompt (empty queue) answers No / cancel and is noted in `unexpected`.
class ScriptedPrompts : public Prompts
{
public:
    // Queue entries: bool for a Yes/No question, QString for an input box
    // (a null QString cancels), FileChoice for a file dialog, QColor for the
    // colour dialog (an invalid colour cancels); a QStringList answers the
    // dialog of several files (a FileChoice there chooses one).
    std::deque<QVariant> answers;
    QStringList shown; // every message, question and prompt text, in order
    QStringList titles;
    QStringList filters;
    QStringList initialPaths; // the name each file dialog opened with
    int unexpected = 0;

    void message(const QString &text, const QString &title, Icon) override
    {
        shown << text;
        titles << title;
    }
    bool askYesNo(const QString &text, const QString &title, Icon, bool) override
    {
        shown << text;
        titles << title;
        const QVariant a = next();
        return a.isValid() && a.toBool();
    }
    std::optional<QString> inputText(const QString &prompt, const QString &title, const QString &) override
    {
        shown << prompt;
        titles << title;
        const QVariant a = next();
        if (!a.isValid() || a.toString().isNull())
            return std::nullopt;
        return a.toString();
    }
    FileChoice saveFile(const QString &filter, const QString &initialPath) override
    {
        initialPaths << initialPath;
        return file(filter);
    }
    FileChoice openFile(const QString &filter, const QString &initialPath) override
    {
        initialPaths << initialPath;
        return file(filter);
    }
    QStringList openFiles(const QString &filter, const QString &initialPath) override
    {
        initialPaths << initialPath;
        filters << filter;
        const QVariant a = next();
        if (a.canConvert<FileChoice>())
            return a.value<FileChoice>().cancelled() ? QStringList() : QStringList{a.value<FileChoice>().fileName};
        return a.toStringList();
    }
    std::optional<std::uint32_t> chooseColour(std::uint32_t) override
    {
        const QVariant a = next();
        const QColor c = a.value<QColor>();
        if (!c.isValid())
            return std::nullopt;
        return colourValue(c);
    }

private:
    QVariant next()
    {
        if (answers.empty()) {
            ++unexpected;
            return {};
        }
        QVariant a = answers.front();
        answers.pop_front();
        return a;
    }
    FileChoice file(const QString &filter)
    {
        filters << filter;
        const QVariant a = next();
        return a.canConvert<FileChoice>() ? a.value<FileChoice>() : FileChoice{};
    }
};

} // namespace zelvane::test

Q_DECLARE_METATYPE(zelvane::FileChoice)
