#include "render/OverviewPicture.h"

#include <QFont>
#include <QPainter>

#include <cmath>

namespace zelvane {

OverviewLayout::OverviewLayout(QSize size)
{
    const int lanes = std::max(size.height() - kAxisHeight, 2);
    const int top = lanes / 2;
    lane[0] = QRect(0, 0, size.width(), top);
    lane[1] = QRect(0, top, size.width(), lanes - top);
    axis = QRect(0, lanes, size.width(), size.height() - lanes);
}

int OverviewLayout::yOf(int which, int v) const
{
    const QRect &r = lane[which];
    return r.top() + int(std::lround(double(255 - v) * (r.height() - 1) / 255.0));
}

namespace {

double xOfRecord(const OverviewView &view, qint64 record, int width)
{
    return view.xOf(double((record - 2) * kSamplesPerRecord), width);
}

} // namespace

bool drawOverview(QImage &image, RecordingOverview &overview, const OverviewView &view, const OverviewStyle &style,
                  QString *error)
{
    if (image.format() != QImage::Format_RGB32)
        image = QImage(image.size(), QImage::Format_RGB32);
    const int width = image.width();
    const OverviewLayout layout(image.size());
    std::vector<OverviewColumn> columns;
    const bool read = overviewColumns(overview, view, width, columns, error);

    image.fill(style.background);
    QPainter p(&image);
    p.fillRect(layout.axis, style.axis);
    for (int lane = 0; lane < 2; ++lane) {
        p.setPen(style.centreLine);
        const int centre = layout.yOf(lane, 128);
        p.drawLine(0, centre, width - 1, centre);
    }
    p.setPen(style.axis);
    p.drawLine(0, layout.lane[1].top(), width - 1, layout.lane[1].top());

    // The envelopes: one vertical line per column and channel, from the
    // lowest to the highest reading, written straight into the pixels.
    p.end();
    uchar *bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (int lane = 0; lane < 2; ++lane) {
        const QRgb colour = (lane == 0 ? style.increspatura : style.marea).rgb();
        for (int c = 0; c < width; ++c) {
            const RecordingOverview::Span &s = columns[std::size_t(c)].channel[lane];
            if (s.empty())
                continue;
            for (int y = layout.yOf(lane, s.hi), bottom = layout.yOf(lane, s.lo); y <= bottom; ++y)
                reinterpret_cast<QRgb *>(bits + y * stride)[c] = colour;
        }
    }
    p.begin(&image);

    const int lanesBottom = layout.axis.top() - 1;
    for (const RecordingOverview::Pause &pause : overview.pauses()) {
        const double x = xOfRecord(view, pause.record, width);
        if (x < 0 || x >= width)
            continue;
        p.fillRect(QRectF(x - 1, 0, 3, layout.axis.top()), style.pause);
    }
    p.setPen(style.recordedMark);
    for (qint64 record : overview.markedRecords()) {
        const int x = int(std::floor(xOfRecord(view, record, width)));
        if (x >= 0 && x < width)
            p.drawLine(x, lanesBottom - 8, x, lanesBottom);
    }
    p.setPen(style.databaseMark);
    for (qint64 record : style.databaseMarks) {
        // A mark on a session's first screen is tied to the header record.
        const int x = int(std::floor(xOfRecord(view, std::max<qint64>(record, 2), width)));
        if (x >= 0 && x < width && record <= overview.lastRecord())
            p.drawLine(x, 0, x, 8);
    }

    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    p.setFont(font);
    for (const OverviewTick &tick : overviewTicks(overview, view, width)) {
        const int x = int(std::floor(tick.x));
        p.setPen(style.axisText);
        p.drawLine(x, layout.axis.top(), x, layout.axis.top() + 3);
        p.drawText(QRect(x + 2, layout.axis.top() + 2, 100, layout.axis.height() - 2),
                   Qt::AlignLeft | Qt::AlignVCenter, tick.label());
    }
    return read;
}

void drawOverviewCursor(QPainter &painter, QSize size, const OverviewView &view, qint64 record,
                        const OverviewStyle &style)
{
    if (record < 2)
        return;
    const OverviewLayout layout(size);
    const int x = int(std::floor(xOfRecord(view, record, size.width())));
    if (x < 0 || x >= size.width())
        return;
    painter.setPen(style.cursor);
    painter.drawLine(x, 0, x, layout.axis.top() - 1);
}

} // namespace zelvane
