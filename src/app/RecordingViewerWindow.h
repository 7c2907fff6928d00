#pragma once

#include "engine/review/RecordingTableModel.h"
#include "platform/Prompts.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace zelvane {

inline const QString kViewerWarning = QStringLiteral(QT_TRANSLATE_NOOP("zelvane::Texts",
    "Attenzione la lettura del file se è molto grande, impiegherà diversi minuti, continuo?"));

// "Lettura file di registrazione": the samples of a recording file as
// numbers and volts, for inspection. It has its own file choice and leaves
// the current recording, the database and the chart alone. The list is a
// view on the file: rows are read as they come into sight.
class RecordingViewerWindow : public QWidget
{
    Q_OBJECT

public:
    // `fullScaleVolt` is read at each "Leggi file": the volts a reading of
    // 256 stands for.
    RecordingViewerWindow(Prompts &prompts, std::function<double()> fullScaleVolt, QWidget *parent = nullptr);

    RecordingTableModel &model() { return m_model; }

    QPlainTextEdit *headerBox = nullptr;
    QTableView *sampleTable = nullptr;
    QLabel *ledgerLabel = nullptr; // the legend of the rows marked from the ledger
    QPushButton *readButton = nullptr;
    QPushButton *exitButton = nullptr;

public Q_SLOTS:
    void readFile(); // "Leggi file"

private:
    void fitColumnsToHeaders();
    void showLedgerLegend();

    Prompts &m_prompts;
    std::function<double()> m_fullScaleVolt;
    RecordingTableModel m_model;
};

} // namespace zelvane
