/*
 * Builds the fixed-size about dialog from hand-placed children: the program icon, a picture, the
 * bold word-wrapped title and one OK button that accepts the dialog. Every position is in absolute
 * pixels, so moving a child means checking it against the 448 by 164 size set at the end.
 */
#include "app/AboutWindow.h"

#include "engine/live/RecordingControl.h"
#include "app/Glyphs.h"

#include <QLabel>
#include <QPushButton>

namespace zelvane {

AboutWindow::AboutWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("AboutWindow"));
    setWindowTitle(tr("Informazioni su Zelvane"));
    setWindowIcon(programIcon());

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("iconView"));
    // The pixmap is asked for at 32 by 32 to match the label's geometry exactly, so it is not
    // clipped or offset.
    icon->setPixmap(programIcon().pixmap(32, 32));
    icon->setGeometry(16, 16, 32, 32);

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("pictureView"));
    picture->setPixmap(programPicture(160, 80));
    picture->setGeometry(16, 64, 160, 80);

    auto *title = new QLabel(programTitle(), this);
    title->setObjectName(QStringLiteral("titleLabel"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setWordWrap(true);
    title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    title->setGeometry(192, 16, 240, 96);

    auto *ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    ok->setGeometry(340, 120, 92, 28);
    // Escape rejects the dialog, which closes it just the same: "OK" is
    // both the default and the cancel button.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // The rightmost children end at x 432 and the lowest at y 148, which leaves a 16-pixel margin
    // on the right and bottom, the same as on the left and top.
    setFixedSize(448, 164);
}

} // namespace zelvane
