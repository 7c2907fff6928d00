/*
 * The event search window for one recording file. readRule turns the form into an EventRule;
 * search runs findEvents and loads the matches into EventTableModel, which is shown through a
 * sorting proxy; readLedger fills a second table from the recording's ledger. A double-click on
 * either table emits playFrom with the path and the record number; saveCsv writes the events next
 * to the recording, and the EDF button emits the events for the caller to export. m_path is shared
 * by all of these: setRecording changes it, clears results from another file and reads the ledger
 * again.
 */
#include "app/EventsWindow.h"

#include "engine/review/MarkCommands.h"
#include "engine/export/NotesExport.h"
#include "core/Numbers.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

namespace zelvane {

EventsWindow::EventsWindow(Prompts &prompts, double fullScaleVolt, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_prompts(prompts)
    , m_fullScaleVolt(fullScaleVolt)
{
    setObjectName(QStringLiteral("EventsWindow"));
    setWindowTitle(tr("Zelvane - Eventi"));
    // Sets the object name and hands back the same widget, so each creation stays on one line.
    const auto named = [](auto *widget, const char *name) {
        widget->setObjectName(QLatin1String(name));
        return widget;
    };
    fileLabel = named(new QLabel(this), "fileLabel");
    openButton = named(new QPushButton(tr("Apri..."), this), "openButton");
    openButton->setToolTip(tr("cerca gli eventi di un'altra registrazione; quella corrente resta la stessa"));
    channelBox = named(new QComboBox(this), "channelBox");
    channelBox->addItems({tr("increspatura"), tr("marea")});
    thresholdUnitBox = named(new QComboBox(this), "thresholdUnitBox");
    thresholdUnitBox->addItems({tr("quadretti"), tr("volt")});
    thresholdBox = named(new QLineEdit(QStringLiteral("3"), this), "thresholdBox");
    minimumDurationBox = named(new QLineEdit(QStringLiteral("0"), this), "minimumDurationBox");
    joinGapBox = named(new QLineEdit(QStringLiteral("0"), this), "joinGapBox");
    searchButton = named(new QPushButton(tr("Cerca eventi"), this), "searchButton");
    eventTable = named(new QTableView(this), "eventTable");
    countLabel = named(new QLabel(this), "countLabel");
    saveCsvButton = named(new QPushButton(tr("Salva CSV..."), this), "saveCsvButton");
    exportEdfButton = named(new QPushButton(tr("Esporta EDF+ con eventi..."), this), "exportEdfButton");
    ledgerLabel = named(new QLabel(this), "ledgerLabel");
    ledgerLabel->setWordWrap(true);
    ledgerTable = named(new QTableView(this), "ledgerTable");
    ledgerTable->setModel(&m_ledgerModel);
    ledgerTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    ledgerTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ledgerTable->verticalHeader()->hide();
    ledgerTable->horizontalHeader()->setStretchLastSection(true);
    ledgerTable->setToolTip(tr("doppio clic: riproduci la registrazione da questo punto"));
    for (QPushButton *b : {openButton, searchButton, saveCsvButton, exportEdfButton})
        b->setAutoDefault(false);

    m_sorted = new QSortFilterProxyModel(this);
    m_sorted->setSourceModel(&m_model);
    // The proxy sorts by the values the model gives under Qt::UserRole rather than by the
    // displayed text.
    m_sorted->setSortRole(Qt::UserRole);
    eventTable->setModel(m_sorted);
    eventTable->setSortingEnabled(true);
    eventTable->sortByColumn(EventTableModel::Inizio, Qt::AscendingOrder);
    eventTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    eventTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    eventTable->verticalHeader()->hide();
    eventTable->horizontalHeader()->setStretchLastSection(true);
    eventTable->setToolTip(tr("doppio clic: riproduci la registrazione da questo evento"));

    auto *rule = new QFormLayout;
    rule->addRow(tr("Canale"), channelBox);
    auto *threshold = new QHBoxLayout;
    threshold->addWidget(thresholdBox);
    threshold->addWidget(thresholdUnitBox);
    rule->addRow(tr("Soglia oltre"), threshold);
    rule->addRow(tr("Durata minima (secondi)"), minimumDurationBox);
    rule->addRow(tr("Unisci se distanti al più (secondi)"), joinGapBox);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(countLabel, 1);
    buttons->addWidget(saveCsvButton);
    buttons->addWidget(exportEdfButton);
    auto *layout = new QVBoxLayout(this);
    auto *file = new QHBoxLayout;
    file->addWidget(fileLabel, 1);
    file->addWidget(openButton);
    layout->addLayout(file);
    layout->addLayout(rule);
    layout->addWidget(searchButton);
    layout->addWidget(eventTable, 1);
    layout->addLayout(buttons);
    layout->addWidget(ledgerLabel);
    layout->addWidget(ledgerTable, 1);
    resize(820, 680);

    connect(openButton, &QPushButton::clicked, this, [this] {
        // The prompt starts at the current recording. A cancelled prompt keeps the current file
        // and its results.
        const FileChoice choice = m_prompts.openFile(kRecordingFilter, m_path);
        if (!choice.cancelled())
            setRecording(choice.fileName);
    });
    connect(searchButton, &QPushButton::clicked, this, &EventsWindow::search);
    connect(saveCsvButton, &QPushButton::clicked, this, &EventsWindow::saveCsv);
    connect(exportEdfButton, &QPushButton::clicked, this, [this] {
        if (m_model.events().empty()) {
            m_prompts.message(tr("Nessun evento da esportare: cercare prima gli eventi."));
            return;
        }
        // exportEvents converts the found events using the full-scale voltage before they are
        // emitted with the path.
        Q_EMIT exportEdf(m_path, exportEvents(m_model.events(), m_fullScaleVolt));
    });
    connect(eventTable, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        // The view shows proxy rows, which are sorted, so the index is mapped back to the model's
        // row before events() is indexed.
        const QModelIndex source = m_sorted->mapToSource(index);
        if (source.isValid())
            Q_EMIT playFrom(m_path, m_model.events()[std::size_t(source.row())].record);
    });
    connect(ledgerTable, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        // The ledger table has no proxy, so the view row is also the index into rows().
        if (index.isValid())
            Q_EMIT playFrom(m_path, m_ledgerModel.rows()[std::size_t(index.row())].record);
    });
    // Starts with no file: the label says that no recording is chosen, and the ledger table is
    // empty.
    setRecording({});
}

void EventsWindow::setRecording(const QString &path)
{
    // Results are cleared only when the file actually changes, so choosing the same file again
    // keeps the found events.
    if (path != m_path)
        m_model.setEvents({}, 100, m_fullScaleVolt);
    m_path = path;
    fileLabel->setText(path.isEmpty() ? tr("Nessuna registrazione scelta.")
                                    : tr("Registrazione: %1").arg(QDir::toNativeSeparators(path)));
    countLabel->clear();
    // The ledger is read again even for the same path, so changes written to it since the last
    // read are shown.
    readLedger();
}

// An empty path or a failed read empties the table; the error text is shown only when a path is
// set. A ledger that does not exist is a successful read, shown with a note that losses, stalls
// and light are unknown. Otherwise the label sums up the counts, adds a note when some lost
// readings were not counted, and reports the line where reading stopped when damagedLine is above
// 0.
void EventsWindow::readLedger()
{
    RecordingLedger ledger;
    QString error;
    if (m_path.isEmpty() || !ledger.updateFromFile(m_path, &error)) {
        m_ledgerModel.setLedger({});
        ledgerLabel->setText(m_path.isEmpty() ? QString() : tr("Registro: %1").arg(error));
        return;
    }
    m_ledgerModel.setLedger(ledger);
    ledgerTable->resizeColumnsToContents();
    if (!ledger.exists()) {
        ledgerLabel->setText(tr("Nessun registro accanto alla registrazione: perdite, stalli e luce non sono noti."));
        return;
    }
    QString text = tr("Dal registro: perdite %1, letture perse %2, stalli %3, passaggi di luce %4.")
                       .arg(ledger.losses())
                       .arg(ledger.lostReadings())
                       .arg(ledger.stalls())
                       .arg(ledger.lightSteps().size());
    if (ledger.lostUnknown())
        text += tr(" Alcune letture perse non sono contate.");
    if (ledger.damagedLine() > 0)
        text += tr(" Registro letto fino alla riga %1.").arg(ledger.damagedLine());
    ledgerLabel->setText(text);
}

bool EventsWindow::readRule(EventRule &rule)
{
    // Accepts a decimal comma, so "1,5" reads as 1.5. It rejects text that is not a number,
    // infinities, NaN and negative values.
    const auto number = [](const QString &text, double &value) {
        QString t = text.trimmed();
        t.replace(u',', u'.');
        bool ok = false;
        value = t.toDouble(&ok);
        return ok && std::isfinite(value) && value >= 0;
    };
    // The rule is reset first, so the threshold field of the unit not chosen keeps its default.
    rule = EventRule{};
    rule.fullScaleVolt = m_fullScaleVolt;
    // Combo index 0 ("increspatura") and 1 ("marea") are cast straight to the channel enum, so the
    // item order must match the enum order.
    rule.channel = RecordingOverview::Channel(channelBox->currentIndex());
    double threshold = 0;
    if (thresholdUnitBox->currentIndex() == 0) {
        // Square thresholds must be whole numbers from 0 to 4: "2" passes, while "2.5" and "5" are
        // refused.
        if (!number(thresholdBox->text(), threshold) || threshold != std::floor(threshold) || threshold > 4) {
            m_prompts.message(tr("La soglia in quadretti deve essere un numero intero da 0 a 4."));
            return false;
        }
        rule.squares = int(threshold);
    } else {
        // Volt thresholds must be below half of full scale; with a 10 V full scale, 4.9 passes and
        // 5 is refused.
        if (!number(thresholdBox->text(), threshold) || threshold >= m_fullScaleVolt / 2) {
            m_prompts.message(tr("La soglia in volt deve essere un numero da 0 a meno di %1.")
                                  .arg(formatNumber(m_fullScaleVolt / 2)));
            return false;
        }
        rule.volts = threshold;
    }
    if (!number(minimumDurationBox->text(), rule.minDuration) || !number(joinGapBox->text(), rule.join)) {
        m_prompts.message(tr("La durata minima e la distanza per unire gli eventi sono numeri di "
                                         "secondi, 0 o più."));
        return false;
    }
    return true;
}

// Stops early, with a message, when no file is chosen or the rule is invalid. The wait cursor
// covers only findEvents and is restored before any message is shown. When findEvents fails, the
// previous results stay in the table.
void EventsWindow::search()
{
    if (m_path.isEmpty()) {
        m_prompts.message(tr("Nessuna registrazione scelta: aprire prima un file."));
        return;
    }
    EventRule rule;
    if (!readRule(rule))
        return;
    // Beyond this many, the threshold is too low for a list to mean anything.
    constexpr std::size_t kMostEvents = 100000;
    std::vector<OverviewEvent> found;
    bool tooMany = false;
    double rate = 0;
    QString error;
    QString warning;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = findEvents(
        m_path, rule,
        [&](const OverviewEvent &e) {
            // Only the first 100000 events are kept; any later ones just set tooMany, so memory
            // stays bounded.
            if (found.size() < kMostEvents)
                found.push_back(e);
            else
                tooMany = true;
        },
        &rate, &error, &warning);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        m_prompts.message(error, {}, Prompts::Icon::Warning);
        return;
    }
    // The sampling rate that findEvents reports is stored with the events and later used by the
    // CSV writer.
    m_model.setEvents(std::move(found), rate, m_fullScaleVolt);
    eventTable->resizeColumnsToContents();
    // "1 evento" is singular; every other count, 0 included, uses the plural form.
    QString count = m_model.events().size() == 1 ? tr("1 evento")
                                                 : tr("%1 eventi").arg(m_model.events().size());
    if (tooMany)
        count += tr(" (elencati solo i primi: alzare la soglia)");
    if (!warning.isEmpty())
        count += tr(" - attenzione: %1").arg(warning);
    countLabel->setText(count);
}

void EventsWindow::saveCsv()
{
    if (m_model.events().empty()) {
        m_prompts.message(tr("Nessun evento da salvare: cercare prima gli eventi."));
        return;
    }
    const QFileInfo info(m_path);
    // Proposes a name next to the recording: /data/p1.txt gives /data/p1_eventi.csv.
    // completeBaseName drops only the last suffix, so p1.a.txt gives p1.a_eventi.csv.
    const FileChoice target = m_prompts.saveFile(tr("File CSV (*.csv)|*.csv"),
                                                 info.absolutePath() + u'/' + info.completeBaseName()
                                                     + QStringLiteral("_eventi.csv"));
    if (target.cancelled())
        return;
    // Refused so that the CSV cannot overwrite the recording it was made from.
    if (sameNameAsRecording(target.fileName, m_path)) {
        m_prompts.message(tr("Il file degli eventi non può avere il nome della registrazione."));
        return;
    }
    QString error;
    // The CSV is built from the events, the stored rate and the full-scale voltage, and a write
    // error is shown as a warning.
    if (!writeExportFile(target.fileName, eventsCsv(m_model.events(), m_model.rate(), m_fullScaleVolt), error)) {
        m_prompts.message(error, {}, Prompts::Icon::Warning);
        return;
    }
    m_prompts.message(tr("Eventi salvati: %1").arg(QDir::toNativeSeparators(target.fileName)));
}

} // namespace zelvane
