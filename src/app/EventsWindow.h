#pragma once

#include "engine/review/EventTableModel.h"
#include "engine/overview/LedgerEventTableModel.h"
#include "platform/Prompts.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace zelvane {

// "Zelvane - Eventi": the excursions of one channel beyond a threshold in a
// recording (any one, "Apri..." chooses another without making it the
// current recording), listed in a sortable table. A double-click asks to play from
// the event's record; the list can be saved as CSV or written with the
// recording into EDF+. Below, what the recording's ledger tells: readings
// lost, stalls and light steps, listed as soon as the recording is chosen.
class EventsWindow : public QWidget
{
    Q_OBJECT

public:
    EventsWindow(Prompts &prompts, double fullScaleVolt, QWidget *parent = nullptr);

    void setRecording(const QString &path);
    QString recording() const { return m_path; }
    EventTableModel &model() { return m_model; }
    LedgerEventTableModel &ledgerModel() { return m_ledgerModel; }

public Q_SLOTS:
    void search();   // "Cerca eventi"
    void saveCsv();  // "Salva CSV..."

Q_SIGNALS:
    void playFrom(const QString &path, qint64 record);
    void exportEdf(const QString &path, const std::vector<zelvane::ExportEvent> &events);

private:
    bool readRule(EventRule &rule);
    void readLedger();

    Prompts &m_prompts;
    double m_fullScaleVolt;
    QString m_path;
    EventTableModel m_model;
    QSortFilterProxyModel *m_sorted = nullptr;
    LedgerEventTableModel m_ledgerModel;

    QLabel *fileLabel = nullptr;
    QPushButton *openButton = nullptr;
    QComboBox *channelBox = nullptr;
    QComboBox *thresholdUnitBox = nullptr;
    QLineEdit *thresholdBox = nullptr;
    QLineEdit *minimumDurationBox = nullptr;
    QLineEdit *joinGapBox = nullptr;
    QPushButton *searchButton = nullptr;
    QTableView *eventTable = nullptr;
    QLabel *countLabel = nullptr;
    QPushButton *saveCsvButton = nullptr;
    QPushButton *exportEdfButton = nullptr;
    QLabel *ledgerLabel = nullptr;
    QTableView *ledgerTable = nullptr;
};

} // namespace zelvane
