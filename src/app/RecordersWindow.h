#pragma once

#include "platform/RecorderList.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace zelvane {

// "Registratori": the recorders the window records side by side, each with
// its name ("Pianta A") and its device (the simulated recorder, a port the
// system lists, or a path typed in), and the sensor devices that measure a
// plant's surroundings for one or more of them. A recorder is added from the
// boxes under the list, and refused with the reason when its name or its
// device is already in the list. OK hands the list out through chosen().
class RecordersWindow : public QDialog
{
    Q_OBJECT

public:
    RecordersWindow(const QStringList &ports, const QList<NamedRecorder> &current, QWidget *parent = nullptr);

    const QList<NamedRecorder> &recorders() const { return m_list; }
    // Why the recorder the boxes describe cannot join the list; empty when
    // it was added.
    QString addFromBoxes();
    // Removes the recorder of `row`; empty, or why it stays.
    QString removeRow(int row);

    void accept() override;

Q_SIGNALS:
    void chosen(const QList<zelvane::NamedRecorder> &recorders);

private:
    QString refusal(const QList<NamedRecorder> &list) const;
    void showList();
    void showKind();
    void showError(const QString &text);

    QList<NamedRecorder> m_list;
    QTableWidget *table = nullptr;
    QLineEdit *nameBox = nullptr;
    QComboBox *portBox = nullptr;
    QLineEdit *baudBox = nullptr;
    QComboBox *kindBox = nullptr;
    QListWidget *servesList = nullptr;
    QPushButton *addButton = nullptr;
    QPushButton *removeButton = nullptr;
    QLabel *errorLabel = nullptr;
};

} // namespace zelvane
