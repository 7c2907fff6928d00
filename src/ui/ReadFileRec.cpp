/*
 * A separate top-level window that loads a recording file chosen by the user into a table model
 * and shows it: the model's header text goes in the note box above, and its rows go in the table
 * below. "Leggi file" asks for confirmation, clears the old contents, asks for a file, opens it in
 * the model and then refits the columns. "Esci" closes the window and, because of
 * WA_DeleteOnClose, destroys it. The columns are refitted after every load because the width of
 * the row-number column depends on how many rows there are.
 */
#include "ui/ReadFileRec.h"

#include "marks/MarkCommands.h"
#include "ui/TextBoxes.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace zelvane {

// fullScaleVolt is kept as a function and called again at each read, so a full-scale value that
// changes between two reads is picked up on the next load.
ReadFileRec::ReadFileRec(Prompts &prompts, std::function<double()> fullScaleVolt, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_prompts(prompts)
    , m_fullScaleVolt(std::move(fullScaleVolt))
{
    setObjectName(QStringLiteral("ReadFileRec"));
    setWindowTitle(QStringLiteral("Lettura file di registrazione"));
    // Closing with Esci deletes the window, so any pointer to it held elsewhere must not be used
    // after it closes.
    setAttribute(Qt::WA_DeleteOnClose);

    tx_testo = new QPlainTextEdit(this);
    tx_testo->setObjectName(QStringLiteral("tx_testo"));
    tx_testo->setFixedHeight(90);
    styleNoteBox(tx_testo, kDarkBlueText);
    tx_testo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    ListView1 = new QTableView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->verticalHeader()->hide();
    // Every row has the same height: the view then never measures rows,
    // which keeps millions of them as quick as a hundred.
    ListView1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Each row is the font height plus 4 pixels of padding.
    ListView1->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    ListView1->setModel(&m_model);

    cmd_leggi = new QPushButton(QStringLiteral("Leggi file"), this);
    cmd_leggi->setObjectName(QStringLiteral("cmd_leggi"));
    cmd_esci = new QPushButton(QStringLiteral("Esci"), this);
    cmd_esci->setObjectName(QStringLiteral("cmd_esci"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmd_leggi);
    buttons->addWidget(cmd_esci);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tx_testo);
    layout->addWidget(ListView1, 1);
    layout->addLayout(buttons);

    connect(cmd_leggi, &QPushButton::clicked, this, &ReadFileRec::readFile);
    connect(cmd_esci, &QPushButton::clicked, this, &QWidget::close);

    ListView1->hide();
    fitColumnsToHeaders();
    ListView1->show();
    resize(760, 520);
}

// Every column is first set to its header's size hint; after that, only the Numero column can be
// widened, to fit the largest row number.
void ReadFileRec::fitColumnsToHeaders()
{
    QHeaderView *header = ListView1->horizontalHeader();
    for (int i = 0; i < header->count(); ++i)
        header->resizeSection(i, header->sectionSizeHint(i));
    // The row numbers of a long recording are wider than their heading:
    // the column takes the widest, the last one.
    const int last = ListView1->fontMetrics().horizontalAdvance(QString::number(m_model.rowCount()));
    // For example, with 1234567 rows the seven digits are measured in the view's font, then two
    // focus-frame margins and 12 more pixels are added, and the column takes this width when it
    // exceeds the header hint.
    const int margins = 2 * ListView1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, ListView1) + 12;
    header->resizeSection(RecordingTableModel::Numero,
                          std::max(header->sectionSizeHint(RecordingTableModel::Numero), last + margins));
}

void ReadFileRec::readFile()
{
    // A "no" here leaves the table and note box exactly as they were.
    if (!m_prompts.askYesNo(kViewerWarning))
        return;
    // The model is cleared before the file dialog opens, so cancelling the dialog leaves an empty
    // table and an empty note box rather than the previous file.
    m_model.clear();
    const FileChoice choice = m_prompts.openFile(kRecordingFilter);
    tx_testo->clear();
    if (choice.cancelled())
        return;

    // The wait cursor covers the whole load and is restored before any error box appears, so that
    // box shows the normal cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const bool ok = m_model.open(choice.fileName, m_fullScaleVolt(), &error);
    // The header text and the column widths are updated even when open fails, and they show
    // whatever the model holds at that point.
    setBoxText(tx_testo, m_model.headerText());
    fitColumnsToHeaders();
    ListView1->scrollToTop();
    QApplication::restoreOverrideCursor();
    if (!ok)
        m_prompts.message(QStringLiteral("Impossibile leggere %1: %2").arg(choice.fileName, error));
}

} // namespace zelvane
