#pragma once

#include "platform/RecorderChoice.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;

namespace zelvane {

// "Registratore": the simulated recorder or a device on a serial port, from
// the ports the system lists or a path typed in (pseudo-terminals and other
// ports the system does not list), with its baud rate. OK hands the choice
// out through chosen(); a port or rate that cannot be right keeps the window
// open with the reason.
class RecorderWindow : public QDialog
{
    Q_OBJECT

public:
    RecorderWindow(const QStringList &ports, const RecorderChoice &current, QWidget *parent = nullptr);

    // The choice as the window shows it now, or nothing.
    std::optional<RecorderChoice> choice() const;

    void accept() override;

Q_SIGNALS:
    void chosen(const zelvane::RecorderChoice &choice);

private:
    void showSimulated();

    QComboBox *portBox = nullptr;
    QLineEdit *baudBox = nullptr;
    QLabel *errorLabel = nullptr;
};

} // namespace zelvane
