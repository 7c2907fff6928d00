/*
 * Shows a recording file as a table of samples, with its header text and a legend of the rows
 * marked from its ledger. RecordingTableModel does the reading. The table sees the model through
 * MarkedRows, which colours each row the model marks as a loss or a stall. readFile asks before
 * starting, lets the user choose a file, and opens it into the model with the full-scale volts
 * read at that moment. It then refreshes the header box, the legend and the column widths.
 */
#include "app/RecordingViewerWindow.h"

#include "engine/review/MarkCommands.h"
#include "app/TextBoxes.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace zelvane {

namespace {

// Rows where readings were lost, or the reading path stalled, stand out.
const QColor kLossRow(255, 200, 235);
const QColor kStallRow(200, 225, 255);

// Passes every role through except the background. The background comes from the model's MarkRole:
// no mark gives no colour, a loss mark gives the loss colour, and any other mark gives the stall
// colour.
class MarkedRows : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::BackgroundRole)
            return QIdentityProxyModel::data(index, role);
        const QVariant kind = QIdentityProxyModel::data(index, RecordingTableModel::MarkRole);
        if (!kind.isValid())
            return {};
        return kind.toInt() == LedgerMark::Loss ? kLossRow : kStallRow;
    }
};

// Four non-breaking spaces on the given background make a small coloured block that the rich-text
// legend can show before each count.
QString swatch(const QColor &colour)
{
    return QStringLiteral("<span style=\"background-color:%1\">&nbsp;&nbsp;&nbsp;&nbsp;</span>").arg(colour.name());
}

} // namespace

RecordingViewerWindow::RecordingViewerWindow(Prompts &prompts, std::function<double()> fullScaleVolt, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_prompts(prompts)
    , m_fullScaleVolt(std::move(fullScaleVolt))
{
    setObjectName(QStringLiteral("RecordingViewerWindow"));
    setWindowTitle(tr("Lettura file di registrazione"));
    // Closing the window, including through Esci, deletes it.
    setAttribute(Qt::WA_DeleteOnClose);

    headerBox = new QPlainTextEdit(this);
    headerBox->setObjectName(QStringLiteral("headerBox"));
    headerBox->setFixedHeight(90);
    styleNoteBox(headerBox, kDarkBlueText);
    headerBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    sampleTable = new QTableView(this);
    sampleTable->setObjectName(QStringLiteral("sampleTable"));
    sampleTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sampleTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    sampleTable->verticalHeader()->hide();
    // Every row has the same height: the view then never measures rows,
    // which keeps millions of them as quick as a hundred.
    sampleTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Each row gets the font height plus 4 pixels.
    sampleTable->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    auto *marked = new MarkedRows(this);
    marked->setSourceModel(&m_model);
    sampleTable->setModel(marked);

    ledgerLabel = new QLabel(this);
    ledgerLabel->setObjectName(QStringLiteral("ledgerLabel"));
    ledgerLabel->setTextFormat(Qt::RichText);
    ledgerLabel->hide();

    readButton = new QPushButton(tr("Leggi file"), this);
    readButton->setObjectName(QStringLiteral("readButton"));
    exitButton = new QPushButton(tr("Esci"), this);
    exitButton->setObjectName(QStringLiteral("exitButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(readButton);
    buttons->addWidget(exitButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(headerBox);
    layout->addWidget(ledgerLabel);
    layout->addWidget(sampleTable, 1);
    layout->addLayout(buttons);

    connect(readButton, &QPushButton::clicked, this, &RecordingViewerWindow::readFile);
    connect(exitButton, &QPushButton::clicked, this, &QWidget::close);

    sampleTable->hide();
    fitColumnsToHeaders();
    sampleTable->show();
    resize(760, 520);
}

void RecordingViewerWindow::fitColumnsToHeaders()
{
    QHeaderView *header = sampleTable->horizontalHeader();
    for (int i = 0; i < header->count(); ++i)
        header->resizeSection(i, header->sectionSizeHint(i));
    // The row numbers of a long recording are wider than their heading:
    // the column takes the widest, the last one.
    const int last = sampleTable->fontMetrics().horizontalAdvance(QString::number(m_model.rowCount()));
    // The room around the text is the style's focus-frame margin on both sides plus 12 pixels.
    const int margins = 2 * sampleTable->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, sampleTable) + 12;
    // For example, with 1234567 rows the column holds the width of "1234567" plus margins, even
    // when its heading is narrower.
    header->resizeSection(RecordingTableModel::Numero,
                          std::max(header->sectionSizeHint(RecordingTableModel::Numero), last + margins));
    // A heading narrower than the volts below it (as some translations are)
    // would cut them to "3....".
    const int volts = sampleTable->fontMetrics().horizontalAdvance(
        RecordingTableModel::longestVoltText(m_fullScaleVolt()));
    for (int column : {RecordingTableModel::VoltIncrespatura, RecordingTableModel::VoltMarea})
        header->resizeSection(column, std::max(header->sectionSizeHint(column), volts + margins));
}

void RecordingViewerWindow::readFile()
{
    // Declining leaves the model and the view as they were.
    if (!m_prompts.askYesNo(kViewerWarning))
        return;
    // The model is emptied before the file dialog. A cancelled choice therefore leaves an empty
    // table and header, not the previous file.
    m_model.clear();
    const FileChoice choice = m_prompts.openFile(kRecordingFilter);
    headerBox->clear();
    showLedgerLegend();
    if (choice.cancelled())
        return;

    // The wait cursor covers only the open. It is restored before any error message, so the
    // message box gets the normal cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const bool ok = m_model.open(choice.fileName, m_fullScaleVolt(), &error);
    // The header, legend and widths are refreshed whether or not the open succeeded, from whatever
    // the model holds afterwards.
    setBoxText(headerBox, m_model.headerText());
    showLedgerLegend();
    fitColumnsToHeaders();
    sampleTable->scrollToTop();
    QApplication::restoreOverrideCursor();
    if (!ok)
        m_prompts.message(tr("Impossibile leggere %1: %2").arg(choice.fileName, error));
}

void RecordingViewerWindow::showLedgerLegend()
{
    const RecordingLedger &ledger = m_model.ledger();
    // With no marks at all the legend is hidden. Otherwise it lists only the losses and stalls
    // whose counts are above zero.
    if (ledger.marks().empty()) {
        ledgerLabel->hide();
        return;
    }
    QStringList parts;
    if (ledger.losses() > 0) {
        // For example, 2 losses totalling 5 readings, with some uncounted, give "[loss swatch]
        // perdite: 2 (5 letture perse e altre non contate)".
        QString lost = ledger.lostReadings() == 1 ? tr("1 lettura persa") : tr("%1 letture perse").arg(ledger.lostReadings());
        if (ledger.lostUnknown())
            lost += tr(" e altre non contate");
        // Each arg fills the lowest remaining placeholder, so the swatch, the count and the
        // lost-readings text land in %1, %2 and %3 in that order.
        parts << tr("%1 perdite: %2 (%3)").arg(swatch(kLossRow)).arg(ledger.losses()).arg(lost);
    }
    if (ledger.stalls() > 0)
        parts << tr("%1 stalli: %2").arg(swatch(kStallRow)).arg(ledger.stalls());
    ledgerLabel->setText(tr("Dal registro: %1. Il dettaglio è nel suggerimento della riga.").arg(parts.join(QStringLiteral(", "))));
    ledgerLabel->show();
}

} // namespace zelvane
