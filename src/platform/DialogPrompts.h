#pragma once

#include "platform/Prompts.h"

class QWidget;

namespace zelvane {

// The real dialogs: message boxes, input box, file and colour dialogs.
class DialogPrompts : public Prompts
{
public:
    explicit DialogPrompts(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    void message(const QString &text, const QString &title, Icon icon) override;
    bool askYesNo(const QString &text, const QString &title, Icon icon, bool defaultNo) override;
    std::optional<QString> inputText(const QString &prompt, const QString &title, const QString &initial) override;
    FileChoice saveFile(const QString &filter, const QString &initialPath) override;
    FileChoice openFile(const QString &filter, const QString &initialPath) override;
    QStringList openFiles(const QString &filter, const QString &initialPath) override;
    std::optional<std::uint32_t> chooseColour(std::uint32_t initial) override;

private:
    QWidget *m_parent;
};

// "Text files (*.txt)|*.txt" -> "Text files (*.txt)", the form Qt's dialogs take.
QString qtFilterFrom(const QString &filter);

} // namespace zelvane
