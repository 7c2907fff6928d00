#pragma once

#include <QDialog>

namespace zelvane {

// "Informazioni su Zelvane": the program's picture and title, and "OK".
class frmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit frmAbout(QWidget *parent = nullptr);
};

} // namespace zelvane
