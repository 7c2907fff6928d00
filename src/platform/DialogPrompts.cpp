/*
 * Answers the program's prompts with modal Qt dialogs parented to m_parent. Titles and texts go
 * through translatedText() before they are shown. File filters written as "description|pattern"
 * pairs are turned into Qt's filter list, and colours travel as the blue-green-red value from
 * Colours.h. Each dialog that can be cancelled reports the cancel as an empty result or nullopt.
 */
#include "platform/DialogPrompts.h"
#include "platform/Language.h"


#include "platform/Colours.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

namespace zelvane {

namespace {
QString titleOr(const QString &title)
{
    // An empty title gives the program's name, which is not translated.
    return title.isEmpty() ? QStringLiteral("Zelvane") : translatedText(title);
}

QMessageBox::Icon boxIcon(Prompts::Icon icon)
{
    // Icon::None leads to NoIcon.
    switch (icon) {
    case Prompts::Icon::Information: return QMessageBox::Information;
    case Prompts::Icon::Warning: return QMessageBox::Warning;
    case Prompts::Icon::Critical: return QMessageBox::Critical;
    case Prompts::Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

FileChoice choiceFrom(const QString &path)
{
    // Qt gives an empty path on cancel, which becomes an empty FileChoice. Otherwise the choice
    // holds both the full path and the bare file name.
    if (path.isEmpty())
        return {};
    return {path, QFileInfo(path).fileName()};
}
} // namespace

QString qtFilterFrom(const QString &filter)
{
    // Pairs of "description|pattern"; Qt wants "description" lines that carry
    // their patterns in brackets, which ours already do.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Only the even entries, the descriptions, are kept. "Text (*.txt)|*.txt|All (*)|*" becomes
    // "Text (*.txt);;All (*)".
    for (int i = 0; i < parts.size(); i += 2)
        out << parts[i];
    return out.join(QStringLiteral(";;"));
}

void DialogPrompts::message(const QString &text, const QString &title, Icon icon)
{
    QMessageBox box(boxIcon(icon), titleOr(title), translatedText(text), QMessageBox::Ok, m_parent);
    // A reason or an address in a message can be selected and copied.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.exec();
}

bool DialogPrompts::askYesNo(const QString &text, const QString &title, Icon icon, bool defaultNo)
{
    QMessageBox box(boxIcon(icon), titleOr(title), translatedText(text), QMessageBox::Yes | QMessageBox::No,
                    m_parent);
    // With defaultNo set, pressing Enter answers No.
    box.setDefaultButton(defaultNo ? QMessageBox::No : QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> DialogPrompts::inputText(const QString &prompt, const QString &title, const QString &initial)
{
    bool ok = false;
    const QString text = QInputDialog::getText(m_parent, titleOr(title), translatedText(prompt), QLineEdit::Normal, initial, &ok);
    // ok is false on cancel, which tells a cancelled prompt apart from an accepted empty text.
    if (!ok)
        return std::nullopt;
    return text;
}

FileChoice DialogPrompts::saveFile(const QString &filter, const QString &initialPath)
{
    QFileDialog dialog(m_parent, titleOr({}), initialPath, qtFilterFrom(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // When the name typed has no suffix, "txt" is added to it.
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    // Overwriting an existing recording is allowed and intended; the program
    // itself keeps the existing name in that case.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // A cancelled dialog, or one that returns no file, gives an empty choice.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return choiceFrom(dialog.selectedFiles().constFirst());
}

FileChoice DialogPrompts::openFile(const QString &filter, const QString &initialPath)
{
    return choiceFrom(QFileDialog::getOpenFileName(m_parent, titleOr({}), initialPath, qtFilterFrom(filter)));
}

QStringList DialogPrompts::openFiles(const QString &filter, const QString &initialPath)
{
    // A cancelled dialog gives an empty list.
    return QFileDialog::getOpenFileNames(m_parent, titleOr({}), initialPath, qtFilterFrom(filter));
}

std::optional<std::uint32_t> DialogPrompts::chooseColour(std::uint32_t initial)
{
    const QColor c = QColorDialog::getColor(colourFromValue(initial), m_parent);
    // A cancelled colour dialog gives an invalid colour and so nullopt; any other colour is stored
    // as blue * 65536 + green * 256 + red.
    if (!c.isValid())
        return std::nullopt;
    return colourValue(c);
}

} // namespace zelvane
