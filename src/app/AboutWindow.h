#pragma once

#include <QDialog>

namespace zelvane {

// "Informazioni su Zelvane": the program's picture and title, and "OK".
class AboutWindow : public QDialog
{
    Q_OBJECT

public:
    explicit AboutWindow(QWidget *parent = nullptr);
};

} // namespace zelvane
