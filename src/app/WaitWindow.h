#pragma once

#include <QWidget>

class QLabel;

namespace zelvane {

// The please-wait window: a small green tool window with a yellow label,
// centred on the screen and shown without blocking while a long operation
// runs. Long operations show it, set their own caption if they have one, and
// hide it when they end; one instance serves every operation of the program.
class WaitWindow : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kDefaultCaption = QStringLiteral("Zelvane");

    explicit WaitWindow(QWidget *parent = nullptr);

    // Shows the window centred on the screen with `caption`, without taking
    // the focus from the window the user works in.
    void showWaiting(const QString &caption = kDefaultCaption);
    void hideWaiting();

private:
    QLabel *m_label = nullptr;
};

} // namespace zelvane
