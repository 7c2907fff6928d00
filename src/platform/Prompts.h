#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

#include <optional>

namespace zelvane {

// A file chosen in a file dialog: the full path and the name without folder.
// Both are empty when the user cancelled.
struct FileChoice
{
    QString fileName;
    QString fileTitle;
    bool cancelled() const { return fileName.isEmpty(); }
};

// Every question and message the program puts to its user. Titles left empty
// are shown as "Zelvane".
class Prompts
{
public:
    enum class Icon { None, Information, Warning, Critical };

    virtual ~Prompts() = default;

    virtual void message(const QString &text, const QString &title = {}, Icon icon = Icon::None) = 0;
    // Yes/No question; true for Yes.
    virtual bool askYesNo(const QString &text, const QString &title = {}, Icon icon = Icon::None,
                          bool defaultNo = false) = 0;
    // One-line input box; nullopt when cancelled.
    virtual std::optional<QString> inputText(const QString &prompt, const QString &title = {},
                                             const QString &initial = {}) = 0;
    // filter in the dialog form "Text files (*.txt)|*.txt".
    virtual FileChoice saveFile(const QString &filter, const QString &initialPath = {}) = 0;
    virtual FileChoice openFile(const QString &filter, const QString &initialPath = {}) = 0;
    // The open dialog where one or more files may be chosen; empty when
    // cancelled. Where no such dialog exists, it is the one-file dialog.
    virtual QStringList openFiles(const QString &filter, const QString &initialPath = {})
    {
        const FileChoice one = openFile(filter, initialPath);
        return one.cancelled() ? QStringList() : QStringList{one.fileName};
    }
    // The colour dialog, colours as blue * 65536 + green * 256 + red (the
    // form they are stored in); nullopt when cancelled.
    virtual std::optional<std::uint32_t> chooseColour(std::uint32_t initial) = 0;
};

} // namespace zelvane
