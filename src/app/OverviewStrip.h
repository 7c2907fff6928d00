#pragma once

#include "render/OverviewPicture.h"

#include <QImage>
#include <QWidget>

#include <memory>

namespace zelvane {

// The overview strip: a whole recording at a glance (see OverviewPicture).
// A click or a drag asks to go to the record under the mouse; the wheel
// zooms around it, from the whole recording down to one record. The picture
// is drawn again only when the view, the size or the data change; the
// cursor is drawn over it.
class OverviewStrip : public QWidget
{
    Q_OBJECT

public:
    explicit OverviewStrip(QWidget *parent = nullptr);

    // Reads the recording; false with the reason, the strip then stays as it was.
    bool open(const QString &path, QString *error);
    // Reads what was added to the recording since; the view follows the end
    // when it showed it.
    bool refresh(QString *error);
    RecordingOverview &overview() { return *m_overview; }
    // The recording's ledger: losses, stalls and surroundings, drawn on the strip.
    const RecordingLedger &ledger() const { return m_ledger; }
    const OverviewView &view() const { return m_view; }
    void setView(const OverviewView &view);
    void showWhole();
    OverviewStyle &style() { return m_style; } // call update() after a change
    void setCursorRecord(qint64 record);
    qint64 cursorRecord() const { return m_cursor; }

Q_SIGNALS:
    void seekRequested(qint64 record);
    // The moment and record under the mouse, for a label beside the strip.
    void hovered(qint64 clockMs, qint64 record);
    void viewChanged();
    // The ledger was read again and shows something new.
    void ledgerChanged();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void seekAt(double x);
    // Tells what lies under x (clamped into the strip); returns the x used.
    double showHovered(double x);
    // What the ledger says at a point of the strip, for its tool tip; empty
    // where it says nothing.
    QString ledgerTipAt(QPoint at) const;
    void readLedger();

    std::unique_ptr<RecordingOverview> m_overview = std::make_unique<RecordingOverview>();
    OverviewView m_view;
    OverviewStyle m_style;
    RecordingLedger m_ledger;
    QImage m_picture;
    bool m_dirty = true;
    bool m_loaded = false;
    qint64 m_cursor = 0;
};

} // namespace zelvane
