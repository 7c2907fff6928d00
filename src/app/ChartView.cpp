/*
 * Paints an image chart surface into a widget the size of its image. Repaint requests are gathered
 * by a single-shot 40 ms timer, and a paint is skipped when the surface revision equals the one
 * painted last.
 */
#include "app/ChartView.h"

#include <QPainter>

namespace zelvane {

namespace {
constexpr int kRepaintIntervalMs = 40;
} // namespace

ChartView::ChartView(const ImageChartSurface &surface, QWidget *parent)
    : QWidget(parent)
    , m_surface(surface)
{
    // The picture covers the whole widget; nothing behind it needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(surface.image().size());
    m_timer.setSingleShot(true);
    m_timer.setInterval(kRepaintIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &ChartView::repaintIfChanged);
}

void ChartView::scheduleRepaint()
{
    // Starting the timer only when it is idle means that later requests do not push back the paint
    // the first one asked for.
    if (!m_timer.isActive())
        m_timer.start();
}

void ChartView::repaintIfChanged()
{
    if (m_surface.revision() != m_paintedRevision)
        update();
}

void ChartView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, m_surface.image());
    // m_paintedRevision starts at the largest value, so the first revision check always differs
    // and the first paint happens.
    m_paintedRevision = m_surface.revision();
}

} // namespace zelvane
