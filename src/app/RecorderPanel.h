#pragma once

#include "engine/live/RecorderSession.h"

#include <QColor>
#include <QFrame>
#include <QTimer>

#include <deque>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zelvane {

// Both channels of one recorder over the last minute, small: each pixel
// column shows the lowest and highest reading that fell in it. Readings are
// kept for a minute of their own times; the strip repaints at most five
// times a second, however fast they come.
class LiveStrip : public QWidget
{
    Q_OBJECT

public:
    static constexpr qint64 kSpanMs = 60000;

    explicit LiveStrip(QWidget *parent = nullptr);

    // One reading, channel values 0..255, taken at `ms` (milliseconds on any
    // steady scale, not going back).
    void add(int increspature, int marea, qint64 ms);
    void clear();
    void setColours(const QColor &increspature, const QColor &marea);
    // Readings kept now: those of the last minute.
    int count() const { return static_cast<int>(m_readings.size()); }

    QSize sizeHint() const override { return {150, 34}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Reading
    {
        qint64 ms;
        quint8 channel[2];
    };
    std::deque<Reading> m_readings;
    QColor m_colours[2];
    QTimer m_repaint;
};

// One recorder's row: its name, what it does, its strip, its file, its
// readings and losses, and its own Start, Stop and Pause. A click on the row
// asks for it to be shown on the main chart.
class RecorderRow : public QFrame
{
    Q_OBJECT

public:
    RecorderRow(const QString &name, QWidget *parent = nullptr);

    void showActivity(RecorderSession::Activity activity);
    void showFile(const QString &path);
    void showCounters(long long readings, int losses);
    void setShown(bool shown);
    LiveStrip *strip() const { return m_strip; }

    // The word for each activity, as the row shows it.
    static QString activityText(RecorderSession::Activity activity);

Q_SIGNALS:
    void clicked();
    void startClicked();
    void stopClicked();
    void pauseClicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QLabel *m_name = nullptr;
    QLabel *m_state = nullptr;
    QLabel *m_file = nullptr;
    QLabel *m_counters = nullptr;
    LiveStrip *m_strip = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_stop = nullptr;
    QPushButton *m_pause = nullptr;
};

// The recorders of the window, one row each, beside the chart.
class RecorderPanel : public QFrame
{
    Q_OBJECT

public:
    explicit RecorderPanel(QWidget *parent = nullptr);

    void setRecorders(const QStringList &names);
    int count() const { return static_cast<int>(m_rows.size()); }
    RecorderRow *row(int i) const { return m_rows[static_cast<size_t>(i)]; }
    void setShown(int i);

Q_SIGNALS:
    void rowClicked(int row);
    void startClicked(int row);
    void stopClicked(int row);
    void pauseClicked(int row);

private:
    QVBoxLayout *m_layout = nullptr;
    std::vector<RecorderRow *> m_rows;
};

} // namespace zelvane
