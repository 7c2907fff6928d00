/*
 * Finds the events of one recording that pass a threshold rule, lists them in a sortable table,
 * and saves them as CSV or hands them on for an EDF+ export. setRecording fixes the path that
 * every action uses and empties the table when the path changes. search reads the rule from the
 * boxes, collects what findEvents reports and gives it to m_model together with the rate.
 * Double-clicking a row asks for playback from that event's record. Every action needs a chosen
 * path, and saving or exporting needs a search first.
 */
#include "ui/EventsWindow.h"

#include "marks/NotesExport.h"
#include "platform/Numbers.h"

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
    setObjectName(QStringLiteral("frm_eventi"));
    setWindowTitle(tr("Zelvane - Eventi"));
    // Gives a new widget its object name and returns it with its own type, so the members below
    // are set in one expression.
    const auto named = [](auto *widget, const char *name) {
        widget->setObjectName(QLatin1String(name));
        return widget;
    };
    lb_file = named(new QLabel(this), "lb_file");
    cmb_canale = named(new QComboBox(this), "cmb_canale");
    cmb_canale->addItems({tr("increspatura"), tr("marea")});
    cmb_soglia = named(new QComboBox(this), "cmb_soglia");
    cmb_soglia->addItems({tr("quadretti"), tr("volt")});
    tx_soglia = named(new QLineEdit(QStringLiteral("3"), this), "tx_soglia");
    tx_durataMin = named(new QLineEdit(QStringLiteral("0"), this), "tx_durataMin");
    tx_unisci = named(new QLineEdit(QStringLiteral("0"), this), "tx_unisci");
    cmd_cerca = named(new QPushButton(tr("Cerca eventi"), this), "cmd_cerca");
    lst_eventi = named(new QTableView(this), "lst_eventi");
    lb_conteggio = named(new QLabel(this), "lb_conteggio");
    cmd_salvaCsv = named(new QPushButton(tr("Salva CSV..."), this), "cmd_salvaCsv");
    cmd_esportaEdf = named(new QPushButton(tr("Esporta EDF+ con eventi..."), this), "cmd_esportaEdf");
    for (QPushButton *b : {cmd_cerca, cmd_salvaCsv, cmd_esportaEdf})
        b->setAutoDefault(false);

    m_sorted = new QSortFilterProxyModel(this);
    m_sorted->setSourceModel(&m_model);
    // The proxy sorts on what the model gives for Qt::UserRole, not on the text shown in the
    // cells.
    m_sorted->setSortRole(Qt::UserRole);
    lst_eventi->setModel(m_sorted);
    lst_eventi->setSortingEnabled(true);
    lst_eventi->sortByColumn(EventTableModel::Inizio, Qt::AscendingOrder);
    lst_eventi->setSelectionBehavior(QAbstractItemView::SelectRows);
    lst_eventi->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lst_eventi->verticalHeader()->hide();
    lst_eventi->horizontalHeader()->setStretchLastSection(true);
    lst_eventi->setToolTip(tr("doppio clic: riproduci la registrazione da questo evento"));

    auto *rule = new QFormLayout;
    rule->addRow(tr("Canale"), cmb_canale);
    auto *threshold = new QHBoxLayout;
    threshold->addWidget(tx_soglia);
    threshold->addWidget(cmb_soglia);
    rule->addRow(tr("Soglia oltre"), threshold);
    rule->addRow(tr("Durata minima (secondi)"), tx_durataMin);
    rule->addRow(tr("Unisci se distanti al più (secondi)"), tx_unisci);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lb_conteggio, 1);
    buttons->addWidget(cmd_salvaCsv);
    buttons->addWidget(cmd_esportaEdf);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lb_file);
    layout->addLayout(rule);
    layout->addWidget(cmd_cerca);
    layout->addWidget(lst_eventi, 1);
    layout->addLayout(buttons);
    resize(820, 520);

    connect(cmd_cerca, &QPushButton::clicked, this, &EventsWindow::search);
    connect(cmd_salvaCsv, &QPushButton::clicked, this, &EventsWindow::saveCsv);
    connect(cmd_esportaEdf, &QPushButton::clicked, this, [this] {
        if (m_model.events().empty()) {
            m_prompts.message(tr("Nessun evento da esportare: cercare prima gli eventi."));
            return;
        }
        Q_EMIT exportEdf(m_path, exportEvents(m_model.events(), m_fullScaleVolt));
    });
    connect(lst_eventi, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        // The view's rows are the proxy's sorted order; mapping to the source gives the index into
        // m_model.events(), whose order sorting never changes.
        const QModelIndex source = m_sorted->mapToSource(index);
        if (source.isValid())
            Q_EMIT playFrom(m_path, m_model.events()[std::size_t(source.row())].record);
    });
    // With an empty path the label reads "no recording chosen", and search refuses to run until a
    // file is set.
    setRecording({});
}

void EventsWindow::setRecording(const QString &path)
{
    // Found events belong to one recording: a different path empties the table, while setting the
    // same path again keeps them.
    if (path != m_path)
        m_model.setEvents({}, 100, m_fullScaleVolt);
    m_path = path;
    lb_file->setText(path.isEmpty() ? tr("Nessuna registrazione scelta.")
                                    : tr("Registrazione: %1").arg(QDir::toNativeSeparators(path)));
    // The old count would describe events that may no longer be listed.
    lb_conteggio->clear();
}

bool EventsWindow::readRule(EventRule &rule)
{
    // Accepts a decimal comma and surrounding spaces, so " 2,5 " reads as 2.5; text that does not
    // parse, an infinite value or a negative one is refused.
    const auto number = [](const QString &text, double &value) {
        QString t = text.trimmed();
        t.replace(u',', u'.');
        bool ok = false;
        value = t.toDouble(&ok);
        return ok && std::isfinite(value) && value >= 0;
    };
    // Starts from a default rule, so a field that is not set below keeps its default.
    rule = EventRule{};
    rule.fullScaleVolt = m_fullScaleVolt;
    rule.channel = RecordingOverview::Channel(cmb_canale->currentIndex());
    double threshold = 0;
    // Index 0 means squares: "2" and "2.0" give 2, while "2.5" or "5" is refused.
    if (cmb_soglia->currentIndex() == 0) {
        if (!number(tx_soglia->text(), threshold) || threshold != std::floor(threshold) || threshold > 4) {
            m_prompts.message(tr("La soglia in quadretti deve essere un numero intero da 0 a 4."));
            return false;
        }
        rule.squares = int(threshold);
    } else {
        // Volts must stay under half the full scale: with 10 V full scale, 4.9 is accepted and 5
        // is refused.
        if (!number(tx_soglia->text(), threshold) || threshold >= m_fullScaleVolt / 2) {
            m_prompts.message(tr("La soglia in volt deve essere un numero da 0 a meno di %1.")
                                  .arg(formatNumber(m_fullScaleVolt / 2)));
            return false;
        }
        rule.volts = threshold;
    }
    // Both numbers must pass; a value of 0 is allowed for either.
    if (!number(tx_durataMin->text(), rule.minDuration) || !number(tx_unisci->text(), rule.join)) {
        m_prompts.message(tr("La durata minima e la distanza per unire gli eventi sono numeri di "
                                         "secondi, 0 o più."));
        return false;
    }
    return true;
}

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
    // The wait cursor is restored before any result is looked at, so both the error path and the
    // success path leave it normal.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = findEvents(
        m_path, rule,
        [&](const OverviewEvent &e) {
            // Only the first kMostEvents events are kept; any event beyond them only sets tooMany,
            // which the count label reports.
            if (found.size() < kMostEvents)
                found.push_back(e);
            else
                tooMany = true;
        },
        &rate, &error, &warning);
    QApplication::restoreOverrideCursor();
    // On failure the table keeps the events of the previous search.
    if (!ok) {
        m_prompts.message(error, {}, Prompts::Icon::Warning);
        return;
    }
    m_model.setEvents(std::move(found), rate, m_fullScaleVolt);
    lst_eventi->resizeColumnsToContents();
    // For example, 240 events with a warning give "240 eventi - attenzione: …".
    QString count = m_model.events().size() == 1 ? tr("1 evento")
                                                 : tr("%1 eventi").arg(m_model.events().size());
    if (tooMany)
        count += tr(" (elencati solo i primi: alzare la soglia)");
    if (!warning.isEmpty())
        count += tr(" - attenzione: %1").arg(warning);
    lb_conteggio->setText(count);
}

void EventsWindow::saveCsv()
{
    if (m_model.events().empty()) {
        m_prompts.message(tr("Nessun evento da salvare: cercare prima gli eventi."));
        return;
    }
    const QFileInfo info(m_path);
    const FileChoice target = m_prompts.saveFile(tr("File CSV (*.csv)|*.csv"),
                                                 info.absolutePath() + u'/' + info.completeBaseName()
                                                     + QStringLiteral("_eventi.csv"));
    if (target.cancelled())
        return;
    // Stops the CSV from taking the recording's own name.
    if (sameNameAsRecording(target.fileName, m_path)) {
        m_prompts.message(tr("Il file degli eventi non può avere il nome della registrazione."));
        return;
    }
    QString error;
    // The CSV is built from the listed events and the rate that the last search stored in the
    // model.
    if (!writeExportFile(target.fileName, eventsCsv(m_model.events(), m_model.rate(), m_fullScaleVolt), error)) {
        m_prompts.message(error, {}, Prompts::Icon::Warning);
        return;
    }
    m_prompts.message(tr("Eventi salvati: %1").arg(QDir::toNativeSeparators(target.fileName)));
}

} // namespace zelvane
