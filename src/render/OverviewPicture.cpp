#include "render/OverviewPicture.h"

#include <QFont>
#include <QFontMetrics>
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

std::vector<OverviewLabel> overviewLabels(const std::vector<OverviewTick> &ticks, int width,
                                          const QFontMetrics &metrics)
{
    static constexpr int kGap = 6;
    std::vector<OverviewLabel> labels;
    bool dateOwed = false;
    for (const OverviewTick &tick : ticks) {
        OverviewTick shown = tick;
        shown.showsDate = tick.showsDate || dateOwed;
        OverviewLabel label;
        label.text = shown.label();
        label.width = metrics.horizontalAdvance(label.text);
        label.left = std::min(int(std::floor(tick.x)) + 2, width - label.width - 1);
        if (!labels.empty() && label.left < labels.back().left + labels.back().width + kGap) {
            dateOwed = shown.showsDate;
            continue;
        }
        dateOwed = false;
        labels.push_back(label);
    }
    return labels;
}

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
    const auto markTick = [&](int x, int top, const QColor &colour) {
        p.fillRect(x - kOverviewMarkWidth / 2, top, kOverviewMarkWidth, 9, colour);
    };
    for (qint64 record : overview.markedRecords()) {
        const int x = int(std::floor(xOfRecord(view, record, width)));
        if (x >= 0 && x < width)
            markTick(x, lanesBottom - 8, style.recordedMark);
    }
    for (qint64 record : style.databaseMarks) {
        // A mark on a session's first screen is tied to the header record.
        const int x = int(std::floor(xOfRecord(view, std::max<qint64>(record, 2), width)));
        if (x >= 0 && x < width && record <= overview.lastRecord())
            markTick(x, 0, style.databaseMark);
    }

    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(style.axisText);
    const std::vector<OverviewTick> ticks = overviewTicks(overview, view, width);
    for (const OverviewTick &tick : ticks) {
        const int x = int(std::floor(tick.x));
        p.drawLine(x, layout.axis.top(), x, layout.axis.top() + 3);
    }
    for (const OverviewLabel &label : overviewLabels(ticks, width, QFontMetrics(font, &image)))
        p.drawText(QRect(label.left, layout.axis.top() + 2, label.width + 1, layout.axis.height() - 2),
                   Qt::AlignLeft | Qt::AlignVCenter, label.text);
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
