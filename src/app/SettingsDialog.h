#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QString>

namespace zelvane {

// The OK/Annulla box every settings dialog ends with, wired to its accept
// and reject.
inline QDialogButtonBox *okCancelButtons(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Cancel)->setText(QCoreApplication::translate("zelvane::Texts", "Annulla"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// Writes a dialog's settings to `path`; when that fails the reason goes to
// `result` and the dialog stays open (false).
template <typename Settings>
bool writeOrSay(const Settings &settings, const QString &path, QLabel *result)
{
    QString error;
    if (settings.write(path, &error))
        return true;
    result->setText(error);
    return false;
}

} // namespace zelvane
