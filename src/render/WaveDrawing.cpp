/*
 * Renders one channel of a WaveTrace as an RGB picture that is kWaveWidth / kWaveTwipsPerPixel
 * pixels wide. The centre line and two guides are drawn in twips under a scaling. The trace is
 * then drawn in pixels, one vertical line per column. The second overload only maps a WavePicture
 * to a channel and a pair of colours.
 */
#include "render/WaveDrawing.h"

#include <QCoreApplication>
#include <QPainter>

namespace zelvane {

QImage drawWavePicture(const WaveTrace &trace, int channel, const QColor &background, const QColor &ink)
{
    const int w = kWaveWidth / kWaveTwipsPerPixel;
    const int h = trace.height / kWaveTwipsPerPixel;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(background);
    QPainter p(&image);
    // Drawing in twips from here lets the guides use trace.height directly; a pen of width 0 stays
    // one pixel thin whatever the scale.
    p.scale(1.0 / kWaveTwipsPerPixel, 1.0 / kWaveTwipsPerPixel);
    const int mid = trace.height / 2;
    p.setPen(QPen(ink, 0));
    p.drawLine(0, mid, kWaveWidth, mid);
    p.setPen(QPen(waveColours::buttonFace, 0));
    // The guides sit 3/8 of the height either side of the middle: for a height of 1200 twips, at
    // 150 and 1050.
    p.drawLine(0, mid - 3 * trace.height / 8, kWaveWidth, mid - 3 * trace.height / 8);
    p.drawLine(0, mid + 3 * trace.height / 8, kWaveWidth, mid + 3 * trace.height / 8);
    // From here coordinates are pixels, so column c is pixel x = c.
    p.resetTransform();
    p.setPen(ink);
    const auto &columns = trace.columns[size_t(channel)];
    for (size_t c = 0; c < columns.size(); ++c) {
        const WaveColumn &col = columns[c];
        // A column with yMax below yMin has nothing to draw and leaves its background showing.
        if (col.yMax < col.yMin)
            continue;
        const int top = col.yMin / kWaveTwipsPerPixel;
        const int bottom = col.yMax / kWaveTwipsPerPixel;
        p.drawLine(int(c), top, int(c), bottom);
    }
    // The channel's name goes over the wave, on its own patch of background,
    // so a loud wave never hides it.
    if (trace.stereo) {
        const QString name = channel == 0 ? QCoreApplication::translate("zelvane::WaveDrawing", "Left") : QCoreApplication::translate("zelvane::WaveDrawing", "Right");
        p.fillRect(QRect(0, 0, p.fontMetrics().horizontalAdvance(name) + 3, p.fontMetrics().height()), background);
        p.drawText(QRect(1, 0, w, h), Qt::AlignLeft | Qt::AlignTop, name);
    }
    return image;
}

QImage drawWavePicture(const WaveTrace &trace, WavePicture which)
{
    using namespace waveColours;
    switch (which) {
    case WavePicture::Plain:
        return drawWavePicture(trace, 0, window, highlight);
    case WavePicture::Highlight:
        return drawWavePicture(trace, 0, highlight, captionText);
    case WavePicture::RightPlain:
        return drawWavePicture(trace, 1, window, desktop);
    case WavePicture::RightHighlight:
        return drawWavePicture(trace, 1, desktop, window);
    }
    // Reached only for a value outside the four enumerators; the result is a null image.
    return {};
}

} // namespace zelvane
