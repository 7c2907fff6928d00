#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace zelvane {

class OverviewStrip;

// "Zelvane - Panoramica": the overview strip of a recording with its name,
// the moment under the mouse, a button back to the whole and one to show
// another recording. A recording still being written grows in it about once
// a second.
class OverviewWindow : public QWidget
{
    Q_OBJECT

public:
    explicit OverviewWindow(QWidget *parent = nullptr);

    OverviewStrip *strip() const { return m_strip; }
    // False with the reason when the file cannot be read.
    bool open(const QString &path, QString *error);
    QString path() const { return m_path; }
    // Reads what the recording gained since the last look.
    void refreshNow();

Q_SIGNALS:
    // The file could no longer be read while it grew.
    void readFailed(const QString &reason);
    // "Apri...": another recording is to be chosen and shown.
    void otherRecordingRequested();

private:
    void showRange();
    void showLedger();

    OverviewStrip *m_strip = nullptr;
    QLabel *fileLabel = nullptr;
    QLabel *rangeLabel = nullptr;
    QLabel *pointerLabel = nullptr;
    QLabel *ledgerLabel = nullptr; // the legend of the losses and stalls drawn
    int m_environmentLanes = 0;
    QPushButton *wholeButton = nullptr;
    QPushButton *openButton = nullptr;
    QTimer m_growth;
    QString m_path;
};

} // namespace zelvane
