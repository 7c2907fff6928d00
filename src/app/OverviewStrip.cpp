/*
 * Shows a recording's overview as a cached picture with the playback cursor drawn over it, and
 * turns mouse input into seek, hover and zoom signals. open() and refresh() read the data into a
 * RecordingOverview and its RecordingLedger. Any change of data, view or size sets m_dirty, and
 * the next paint redraws the picture, while moving the cursor only repaints. The input handlers
 * and the tool tip first check m_loaded and, except for the wheel, that there are data records, so
 * a strip never opened paints only its background.
 */
#include "app/OverviewStrip.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <cmath>

namespace zelvane {

OverviewStrip::OverviewStrip(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OverviewStrip"));
    setMouseTracking(true);
    setMinimumSize(200, 80);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setToolTip(tr("clic: vai a quel punto della registrazione; rotella: ingrandisci o riduci"));
}

bool OverviewStrip::open(const QString &path, QString *error)
{
    // Loaded into a new object and swapped in only on success, so a failed read leaves the shown
    // recording and its view untouched.
    auto overview = std::make_unique<RecordingOverview>();
    if (!overview->load(path, error))
        return false;
    m_overview = std::move(overview);
    // Cleared so that no marks of the previous recording survive when the new ledger reports
    // nothing.
    m_ledger = {};
    m_loaded = true;
    readLedger();
    m_view = OverviewView::whole(*m_overview);
    m_dirty = true;
    update();
    Q_EMIT viewChanged();
    return true;
}

bool OverviewStrip::refresh(QString *error)
{
    // A strip with nothing opened has nothing to read, and that is not a failure.
    if (!m_loaded)
        return true;
    const qint64 before = m_overview->readings();
    const qint64 added = m_overview->refresh(error);
    if (added < 0)
        return false;
    // The ledger is read on every refresh, even when no reading was added, since it can change on
    // its own.
    readLedger();
    if (added > 0) {
        // `before` is the reading count prior to this read, which followed() is given to decide
        // whether the view was showing the end.
        m_view = m_view.followed(before, *m_overview);
        m_dirty = true;
        update();
        Q_EMIT viewChanged();
    }
    return true;
}

void OverviewStrip::readLedger()
{
    // The ledger is a companion: without it, or damaged, the strip shows the readings alone.
    if (m_ledger.update(m_overview->path(), m_overview->rate(), m_overview->readings())) {
        m_dirty = true;
        update();
        Q_EMIT ledgerChanged();
    }
}

void OverviewStrip::setView(const OverviewView &view)
{
    m_view = view;
    m_dirty = true;
    update();
    Q_EMIT viewChanged();
}

void OverviewStrip::showWhole()
{
    setView(OverviewView::whole(*m_overview));
}

void OverviewStrip::setCursorRecord(qint64 record)
{
    if (record == m_cursor)
        return;
    m_cursor = record;
    // m_dirty stays unset: the cursor is painted over the cached picture, so moving it does not
    // redraw the overview.
    update();
}

void OverviewStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_loaded) {
        painter.fillRect(rect(), m_style.background);
        return;
    }
    if (m_dirty || m_picture.size() != size()) {
        m_picture = QImage(size(), QImage::Format_RGB32);
        // A failed read of the readings in view leaves their columns empty;
        // the next change of view tries again.
        drawOverview(m_picture, *m_overview, m_view, m_style, nullptr, &m_ledger);
        m_dirty = false;
    }
    painter.drawImage(0, 0, m_picture);
    drawOverviewCursor(painter, size(), m_view, m_cursor, m_style);
}

void OverviewStrip::resizeEvent(QResizeEvent *)
{
    m_dirty = true;
}

void OverviewStrip::seekAt(double x)
{
    if (m_loaded && m_overview->dataRecords() > 0)
        Q_EMIT seekRequested(m_view.recordAt(*m_overview, x, width()));
}

double OverviewStrip::showHovered(double x)
{
    // Keeps the readout on the strip's first or last column while a drag runs past either edge.
    x = std::clamp(x, 0.0, double(width()) - 1);
    // floor turns the fractional reading position under x into a whole reading for the time shown.
    if (m_loaded && m_overview->dataRecords() > 0)
        Q_EMIT hovered(m_overview->clockMs(std::floor(m_view.readingAt(x, width()))),
                       m_view.recordAt(*m_overview, x, width()));
    return x;
}

QString OverviewStrip::ledgerTipAt(QPoint at) const
{
    if (!m_loaded || m_overview->dataRecords() == 0)
        return {};
    const int w = width();
    QStringList lines;
    // Marks are a pixel wide: a few either side still point at one.
    for (const LedgerMark &mark : m_ledger.marks()) {
        const double x = m_view.xOf(double(mark.reading), w);
        if (std::abs(x - at.x()) <= 3)
            lines << QStringLiteral("%1  %2").arg(mark.time.toLocalTime().toString(QStringLiteral("hh:mm:ss")),
                                                  mark.text());
    }
    // The lane rectangles are worked out for the current size and the ledger's lane count.
    const OverviewLayout layout(size(), int(m_ledger.environment().size()));
    // Lane values are offered only where no mark is near, so a mark is never buried under values
    // of the surroundings.
    if (lines.isEmpty()) {
        for (std::size_t i = 0; i < layout.environment.size(); ++i) {
            if (!layout.environment[i].contains(at))
                continue;
            const EnvironmentTrace &trace = m_ledger.environment()[i];
            const std::optional<double> value = environmentValueAt(trace, m_view.readingAt(at.x(), w));
            lines << (value ? environmentValueText(trace.name, *value) : trace.name);
        }
    }
    // Beyond a dozen, the list says no more than the legend.
    constexpr int kMostLines = 12;
    // For example, 15 matching lines become the first 12 and "... e altri 3".
    if (lines.size() > kMostLines) {
        const qsizetype more = lines.size() - kMostLines;
        lines = lines.mid(0, kMostLines);
        lines << tr("... e altri %1").arg(more);
    }
    return lines.join(u'\n');
}

bool OverviewStrip::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QString tip = ledgerTipAt(help->pos());
        // Where the ledger says nothing, the strip's general hint about click and wheel is shown
        // instead.
        QToolTip::showText(help->globalPos(), tip.isEmpty() ? toolTip() : tip, this);
        return true;
    }
    return QWidget::event(event);
}

void OverviewStrip::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        seekAt(event->position().x());
}

void OverviewStrip::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_loaded || m_overview->dataRecords() == 0)
        return;
    const double x = showHovered(event->position().x());
    // Holding the left button while moving makes a drag seek continuously, using the clamped x.
    if (event->buttons() & Qt::LeftButton)
        seekAt(x);
}

void OverviewStrip::wheelEvent(QWheelEvent *event)
{
    if (!m_loaded || event->angleDelta().y() == 0)
        return;
    // 120 units are one standard wheel notch, so a fine-scrolling wheel gives fractions of a
    // notch.
    const double notches = event->angleDelta().y() / 120.0;
    // One notch forward gives a factor of 0.8, one back 1/0.8 = 1.25, and two forward 0.64.
    setView(m_view.zoomed(*m_overview, event->position().x(), width(), std::pow(0.8, notches)));
    event->accept();
    // What lies under the mouse changed with the view, though the mouse stayed.
    showHovered(event->position().x());
}

} // namespace zelvane
