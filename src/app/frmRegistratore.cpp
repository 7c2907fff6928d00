/*
 * Dialog for choosing the recorder: "Simulato" or a serial port with a baud rate. The port box
 * lists the system's ports and also takes typed text, and the baud field is disabled while
 * "Simulato" is chosen. On OK the text is turned into a RecorderChoice; if that fails, the reason
 * shows in red and the dialog stays open. If it succeeds, the dialog closes and then emits chosen.
 */
#include "app/frmRegistratore.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelvane {

namespace {
// Marked with the class as context, so tr(kSimulated) inside the class finds the translation. All
// comparisons use the translated text.
const char *const kSimulated = QT_TRANSLATE_NOOP("zelvane::frmRegistratore", "Simulato");
} // namespace

frmRegistratore::frmRegistratore(const QStringList &ports, const RecorderChoice &current, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRegistratore"));
    setWindowTitle(tr("Registratore"));

    cbo_porta = new QComboBox(this);
    cbo_porta->setObjectName(QStringLiteral("cbo_porta"));
    // Editable so unlisted ports can be typed; NoInsert keeps typed text out of the list.
    cbo_porta->setEditable(true);
    cbo_porta->setInsertPolicy(QComboBox::NoInsert);
    cbo_porta->addItem(tr(kSimulated));
    cbo_porta->addItems(ports);
    // A port the system does not list (a pseudo-terminal) stays offered once chosen.
    if (current.isSerial() && !ports.contains(current.port))
        cbo_porta->addItem(current.port);
    cbo_porta->setCurrentText(current.isSerial() ? current.port : tr(kSimulated));
    cbo_porta->setMinimumContentsLength(28);

    // Shows the current baud even for the simulated choice, so switching to a port starts from it.
    tx_baud = new QLineEdit(QString::number(current.baud), this);
    tx_baud->setObjectName(QStringLiteral("tx_baud"));

    // Broken by hand: a wrapped label would not tell the layout its height.
    auto *note = new QLabel(tr("Il registratore invia righe di testo con due numeri da 0 a 1023,\n"
                                           "per esempio 512,730: il primo è l'increspatura, il secondo la marea.\n"
                                           "Le porte che il sistema non elenca (per esempio gli pseudo-terminali\n"
                                           "/dev/pts/...) si possono scrivere nella casella."),
                            this);

    lbl_errore = new QLabel(this);
    lbl_errore->setObjectName(QStringLiteral("lbl_errore"));
    lbl_errore->setStyleSheet(QStringLiteral("color: #c00000"));
    lbl_errore->hide();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Annulla"));
    connect(buttons, &QDialogButtonBox::accepted, this, &frmRegistratore::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &frmRegistratore::reject);

    auto *form = new QFormLayout;
    form->addRow(tr("Porta:"), cbo_porta);
    form->addRow(tr("Velocità (baud):"), tx_baud);
    auto *layout = new QVBoxLayout(this);
    // The window grows when the reason for a refused choice appears.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(lbl_errore);
    layout->addWidget(buttons);

    // Fires while typing too, so the baud field becomes enabled as soon as the text differs from
    // "Simulato"; the direct call sets its first state.
    connect(cbo_porta, &QComboBox::currentTextChanged, this, &frmRegistratore::showSimulated);
    showSimulated();
}

void frmRegistratore::showSimulated()
{
    // The comparison is trimmed, so " Simulato " also counts as simulated.
    tx_baud->setEnabled(cbo_porta->currentText().trimmed() != tr(kSimulated));
}

// Reuses RecorderChoice::parse on a spec string, so typed choices pass the same checks as the
// textual form. For example, port /dev/ttyUSB0 at 9600 becomes "serial:/dev/ttyUSB0@9600". The
// parse message is discarded, and nullopt means refused.
std::optional<RecorderChoice> frmRegistratore::choice() const
{
    const QString port = cbo_porta->currentText().trimmed();
    if (port == tr(kSimulated))
        return RecorderChoice::simulated();
    QString ignored;
    return RecorderChoice::parse(QStringLiteral("serial:%1@%2").arg(port, tx_baud->text().trimmed()), &ignored);
}

void frmRegistratore::accept()
{
    const std::optional<RecorderChoice> c = choice();
    if (!c) {
        // An empty port gets its own message; any other refusal is reported as a bad baud rate.
        lbl_errore->setText(cbo_porta->currentText().trimmed().isEmpty()
                                ? tr("Scegli una porta o \"Simulato\".")
                                : tr("La velocità va da 50 a 4000000 baud."));
        lbl_errore->show();
        return;
    }
    // The dialog is closed before listeners receive the choice.
    QDialog::accept();
    Q_EMIT chosen(*c);
}

} // namespace zelvane
