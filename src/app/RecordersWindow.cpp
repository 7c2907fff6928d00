/*
 * Edits a list of named recorders: plant recorders, each with its own device, and sensors tied to
 * one or more plant recorders by name. The window works on its own copy, m_list, which starts from
 * the list passed in. Aggiungi and Rimuovi each build a changed copy, check it, and replace m_list
 * only when it passes; their result text goes to showError. showList redraws the table from m_list
 * and then calls showKind, which rebuilds the checkable plant names offered to a sensor. OK checks
 * the whole list once more through checkRecorderList before emitting chosen().
 */
#include "app/RecordersWindow.h"
#include "app/SettingsDialog.h"

#include "core/RecordingNames.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zelvane {

namespace {
const char *const kSimulated = QT_TRANSLATE_NOOP("zelvane::RecordersWindow", "Simulato");
} // namespace

RecordersWindow::RecordersWindow(const QStringList &ports, const QList<NamedRecorder> &current, QWidget *parent)
    : QDialog(parent)
    , m_list(current)
{
    setObjectName(QStringLiteral("RecordersWindow"));
    setWindowTitle(tr("Registratori"));

    table = new QTableWidget(0, 4, this);
    table->setObjectName(QStringLiteral("recorderTable"));
    table->setHorizontalHeaderLabels({tr("Nome"), tr("Dispositivo"), tr("Tipo"), tr("Serve")});
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setMinimumSize(520, 160);

    nameBox = new QLineEdit(this);
    nameBox->setObjectName(QStringLiteral("nameBox"));
    nameBox->setPlaceholderText(tr("Pianta A"));

    portBox = new QComboBox(this);
    portBox->setObjectName(QStringLiteral("portBox"));
    portBox->setEditable(true);
    portBox->setInsertPolicy(QComboBox::NoInsert);
    portBox->addItem(tr(kSimulated));
    portBox->addItems(ports);
    portBox->setMinimumContentsLength(28);

    // This is the starting rate. It is read only when a port, not the simulated entry, is chosen.
    baudBox = new QLineEdit(QStringLiteral("115200"), this);
    baudBox->setObjectName(QStringLiteral("baudBox"));

    kindBox = new QComboBox(this);
    kindBox->setObjectName(QStringLiteral("kindBox"));
    kindBox->addItems({tr("Registratore di una pianta"), tr("Sensore dell'ambiente")});

    servesList = new QListWidget(this);
    servesList->setObjectName(QStringLiteral("servesList"));
    servesList->setMaximumHeight(72);

    addButton = new QPushButton(tr("Aggiungi"), this);
    addButton->setObjectName(QStringLiteral("addButton"));
    removeButton = new QPushButton(tr("Rimuovi"), this);
    removeButton->setObjectName(QStringLiteral("removeButton"));

    errorLabel = new QLabel(this);
    errorLabel->setObjectName(QStringLiteral("errorLabel"));
    errorLabel->setStyleSheet(QStringLiteral("color: #c00000"));
    errorLabel->hide();

    // Broken by hand: a wrapped label would not tell the layout its height.
    auto *note = new QLabel(tr("Con due o più registratori di pianta, Start li avvia tutti: ognuno registra\n"
                               "nel proprio file, che porta il suo nome. Le porte che il sistema non elenca\n"
                               "(per esempio gli pseudo-terminali /dev/pts/...) si possono scrivere nella casella."),
                            this);

    auto *buttons = okCancelButtons(this);

    auto *form = new QFormLayout;
    form->addRow(tr("Nome:"), nameBox);
    form->addRow(tr("Porta:"), portBox);
    form->addRow(tr("Velocità (baud):"), baudBox);
    form->addRow(tr("Tipo:"), kindBox);
    form->addRow(tr("Serve:"), servesList);
    auto *rowButtons = new QHBoxLayout;
    rowButtons->addWidget(addButton);
    rowButtons->addWidget(removeButton);
    rowButtons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(table);
    layout->addLayout(form);
    layout->addLayout(rowButtons);
    layout->addWidget(note);
    layout->addWidget(errorLabel);
    layout->addWidget(buttons);

    // Both buttons report through showError. An empty result hides the error label, so a success
    // also clears an earlier refusal.
    connect(addButton, &QPushButton::clicked, this, [this] { showError(addFromBoxes()); });
    connect(removeButton, &QPushButton::clicked, this, [this] { showError(removeRow(table->currentRow())); });
    connect(kindBox, &QComboBox::currentIndexChanged, this, &RecordersWindow::showKind);
    connect(portBox, &QComboBox::currentTextChanged, this,
            [this](const QString &port) { baudBox->setEnabled(port.trimmed() != tr(kSimulated)); });
    // The simulated entry became current with the first addItem, before the signal was connected,
    // so the starting state is set here by hand.
    baudBox->setEnabled(false);
    showList();
}

void RecordersWindow::showList()
{
    table->setRowCount(static_cast<int>(m_list.size()));
    for (int row = 0; row < m_list.size(); ++row) {
        const NamedRecorder &r = m_list[row];
        const QStringList cells{r.name, r.choice.isSerial() ? r.choice.displayName() : tr(kSimulated),
                                r.isSensor() ? tr("sensore") : tr("pianta"), r.serves.join(QStringLiteral(", "))};
        for (int column = 0; column < cells.size(); ++column)
            table->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    table->resizeColumnsToContents();
    // The serves list offers plant names taken from m_list, so it is rebuilt whenever the list
    // changes.
    showKind();
}

void RecordersWindow::showKind()
{
    // A sensor chooses among the plant recorders already in the list.
    servesList->clear();
    // Index 1 is the sensor entry, as filled in the constructor. For a plant recorder the names
    // stay listed but disabled. Each rebuild clears any ticks already set.
    const bool sensor = kindBox->currentIndex() == 1;
    servesList->setEnabled(sensor);
    for (const NamedRecorder &r : m_list) {
        if (r.isSensor())
            continue;
        auto *item = new QListWidgetItem(r.name, servesList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void RecordersWindow::showError(const QString &text)
{
    errorLabel->setText(text);
    errorLabel->setVisible(!text.isEmpty());
}

QString RecordersWindow::refusal(const QList<NamedRecorder> &list) const
{
    // problem.first, and for SameDevice also problem.second, index into the list that was checked.
    // The message can therefore name an entry of the candidate list that is not yet in m_list.
    const RecorderListProblem problem = checkRecorderList(list);
    using Kind = RecorderListProblem::Kind;
    switch (problem.kind) {
    case Kind::None:
        return {};
    case Kind::BadName: {
        // The name is simplified as addFromBoxes does, so a name of only spaces counts as empty
        // and gets the request for a name.
        const QString name = list[problem.first].name.simplified();
        if (name.isEmpty())
            return tr("Scrivi il nome del registratore, per esempio \"Pianta A\".");
        return tr("Il nome \"%1\" non può entrare nel nome di un file: non usare / \\ : * ? \" < > |.").arg(name);
    }
    case Kind::SameName:
        return tr("C'è già un registratore di nome \"%1\".").arg(list[problem.first].name);
    case Kind::SameDevice:
        // The port is taken from the second entry and the owner's name from the first.
        return tr("La porta %1 è già del registratore \"%2\".").arg(list[problem.second].choice.port, list[problem.first].name);
    case Kind::BadSensor:
        return tr("Segna quali registratori di pianta serve il sensore \"%1\".").arg(list[problem.first].name);
    }
    // This line is reached only for a kind value outside the listed cases.
    return {};
}

QString RecordersWindow::addFromBoxes()
{
    const QString port = portBox->currentText().trimmed();
    std::optional<RecorderChoice> choice;
    // For the simulated entry the baud box is not read at all.
    if (port == tr(kSimulated)) {
        choice = RecorderChoice::simulated();
    } else {
        if (port.isEmpty())
            return tr("Scegli una porta o \"Simulato\".");
        QString ignored;
        // For example, port /dev/pts/3 with baud 115200 is parsed as "serial:/dev/pts/3@115200". A
        // non-empty port that fails to parse is reported with the 50..4000000 rate message.
        choice = RecorderChoice::parse(QStringLiteral("serial:%1@%2").arg(port, baudBox->text().trimmed()), &ignored);
        if (!choice)
            return tr("La velocità va da 50 a 4000000 baud.");
    }
    NamedRecorder added(nameBox->text().simplified(), *choice);
    // Served names are read only for a sensor. A plant recorder keeps serves empty, whatever was
    // ticked.
    if (kindBox->currentIndex() == 1) {
        added.role = NamedRecorder::Role::Sensor;
        for (int i = 0; i < servesList->count(); ++i) {
            if (servesList->item(i)->checkState() == Qt::Checked)
                added.serves << servesList->item(i)->text();
        }
    }
    // The whole candidate list is checked, so a clash with any existing entry, or a sensor serving
    // nothing, is caught before m_list changes.
    QList<NamedRecorder> list = m_list;
    list.append(added);
    if (const QString why = refusal(list); !why.isEmpty())
        return why;
    m_list = list;
    nameBox->clear();
    showList();
    // After the redraw the new recorder is the last row.
    table->selectRow(static_cast<int>(m_list.size()) - 1);
    return {};
}

QString RecordersWindow::removeRow(int row)
{
    // This also covers -1 from currentRow() when nothing is selected.
    if (row < 0 || row >= m_list.size())
        return tr("Scegli nella lista il registratore da togliere.");
    const QString name = m_list[row].name;
    QList<NamedRecorder> list = m_list;
    list.removeAt(row);
    // Works on the copy. For example, sensor "Aria" serving only "Pianta A" loses its last name
    // here, so removing Pianta A is refused and m_list keeps both recorders.
    for (NamedRecorder &r : list) {
        // Both sides go through recorderNamePart and are compared ignoring case. A served entry
        // naming the removed recorder in another case is dropped as well.
        r.serves.removeIf([&](const QString &served) { return recorderNamePart(served).compare(recorderNamePart(name), Qt::CaseInsensitive) == 0; });
        // A sensor left serving nobody would be kept for nothing: say so
        // rather than drop it unasked.
        if (r.isSensor() && r.serves.isEmpty())
            return tr("Il sensore \"%1\" serve solo \"%2\": togli prima il sensore.").arg(r.name, name);
    }
    // Reached only when no sensor was left empty. A refusal above returns first, leaving m_list
    // and the table unchanged.
    m_list = list;
    showList();
    return {};
}

void RecordersWindow::accept()
{
    // The list passed to the constructor is not checked before this point, so it is checked here
    // together with every change made since.
    if (const QString why = refusal(m_list); !why.isEmpty()) {
        showError(why);
        return;
    }
    // chosen() follows the accept and carries the checked list.
    QDialog::accept();
    Q_EMIT chosen(m_list);
}

} // namespace zelvane
