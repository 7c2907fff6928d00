#pragma once

#include "platform/ChartSurface.h"

#include <QTimer>
#include <QWidget>

namespace zelvane {

// Shows a chart surface's picture. The engines draw into the surface at up to
// a hundred points a second; the view repaints at most once per ~40 ms, and
// only when the surface has changed since the last paint.
class ChartView : public QWidget
{
    Q_OBJECT

public:
    explicit ChartView(const ImageChartSurface &surface, QWidget *parent = nullptr);

    // Asks for a repaint soon; many calls within one interval make one paint.
    void scheduleRepaint();
    quint64 paintedRevision() const { return m_paintedRevision; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void repaintIfChanged();

    const ImageChartSurface &m_surface;
    QTimer m_timer;
    quint64 m_paintedRevision = ~quint64(0);
};

} // namespace zelvane
