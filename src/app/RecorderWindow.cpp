/*
 * Lets the user pick where one recorder's readings come from: the simulated entry or a serial port
 * with its baud rate. The constructor fills an editable port box with the translated simulated
 * entry, then the listed ports, then the current port if the system did not list it. showSimulated
 * enables the baud box only while a port, not the simulated entry, is chosen. choice() turns the
 * boxes into a RecorderChoice, and accept() keeps the dialog open with a reason while that yields
 * nothing.
 */
#include "app/RecorderWindow.h"
#include "app/SettingsDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelvane {

namespace {
// Marked for translation under the dialog's own context, so tr(kSimulated) inside the class finds
// the translation; every comparison below uses the translated text against the trimmed box text.
const char *const kSimulated = QT_TRANSLATE_NOOP("zelvane::RecorderWindow", "Simulato");
} // namespace

RecorderWindow::RecorderWindow(const QStringList &ports, const RecorderChoice &current, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("RecorderWindow"));
    setWindowTitle(tr("Registratore"));

    portBox = new QComboBox(this);
    portBox->setObjectName(QStringLiteral("portBox"));
    portBox->setEditable(true);
    portBox->setInsertPolicy(QComboBox::NoInsert);
    portBox->addItem(tr(kSimulated));
    portBox->addItems(ports);
    // A port the system does not list (a pseudo-terminal) stays offered once chosen.
    if (current.isSerial() && !ports.contains(current.port))
        portBox->addItem(current.port);
    portBox->setCurrentText(current.isSerial() ? current.port : tr(kSimulated));
    portBox->setMinimumContentsLength(28);

    baudBox = new QLineEdit(QString::number(current.baud), this);
    baudBox->setObjectName(QStringLiteral("baudBox"));

    // Broken by hand: a wrapped label would not tell the layout its height.
    auto *note = new QLabel(tr("Il registratore invia righe di testo con due numeri da 0 a 1023,\n"
                                           "per esempio 512,730: il primo è l'increspatura, il secondo la marea.\n"
                                           "Le porte che il sistema non elenca (per esempio gli pseudo-terminali\n"
                                           "/dev/pts/...) si possono scrivere nella casella."),
                            this);

    errorLabel = new QLabel(this);
    errorLabel->setObjectName(QStringLiteral("errorLabel"));
    errorLabel->setStyleSheet(QStringLiteral("color: #c00000"));
    errorLabel->hide();

    auto *buttons = okCancelButtons(this);

    auto *form = new QFormLayout;
    form->addRow(tr("Porta:"), portBox);
    form->addRow(tr("Velocità (baud):"), baudBox);
    auto *layout = new QVBoxLayout(this);
    // The window grows when the reason for a refused choice appears.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(errorLabel);
    layout->addWidget(buttons);

    // Connected only after the box is filled, so the call below sets the baud box's starting state
    // once: disabled when the current choice is the simulated one.
    connect(portBox, &QComboBox::currentTextChanged, this, &RecorderWindow::showSimulated);
    showSimulated();
}

void RecorderWindow::showSimulated()
{
    baudBox->setEnabled(portBox->currentText().trimmed() != tr(kSimulated));
}

std::optional<RecorderChoice> RecorderWindow::choice() const
{
    const QString port = portBox->currentText().trimmed();
    if (port == tr(kSimulated))
        return RecorderChoice::simulated();
    QString ignored;
    // The parse's own error text is dropped, since accept() words its own reason. For example,
    // port /dev/ttyUSB0 with baud 9600 is parsed as "serial:/dev/ttyUSB0@9600".
    return RecorderChoice::parse(QStringLiteral("serial:%1@%2").arg(port, baudBox->text().trimmed()), &ignored);
}

void RecorderWindow::accept()
{
    const std::optional<RecorderChoice> c = choice();
    if (!c) {
        // An empty port gets the port message; any other refused choice gets the baud-range
        // message.
        errorLabel->setText(portBox->currentText().trimmed().isEmpty()
                                ? tr("Scegli una porta o \"Simulato\".")
                                : tr("La velocità va da 50 a 4000000 baud."));
        errorLabel->show();
        return;
    }
    // The dialog is accepted first and then the choice goes out, so chosen() fires only for a
    // choice that parsed.
    QDialog::accept();
    Q_EMIT chosen(*c);
}

} // namespace zelvane
