#pragma once

#include "engine/live/TimeScale.h"
#include "core/RecordingFile.h"
#include "platform/ChartSurface.h"
#include "render/HiddenFftPanel.h"
#include "core/SpectrumMath.h"

#include <QObject>

namespace zelvane {

// The test spectrum: each full record recorded or played is transformed,
// channel by channel, and the increspature spectrum is drawn as band-coloured
// bars into the "Fft " window's picture. The picture keeps its
// drawing while the window is hidden. Runs on the window's thread, once per
// record; callers are the record writer's hand-off and playback.
class TestSpectrum : public QObject
{
    Q_OBJECT

public:
    static constexpr double kPictureWidth = 1024;
    static constexpr double kPictureHeight = 5.175;
    static constexpr int kMaxBarWidth = 4;
    static constexpr QSize kPicturePixels{400, 150};
    static constexpr std::uint32_t kPictureGrey = 0x00808080;

    explicit TestSpectrum(const ScaleSettings &settings, QObject *parent = nullptr);

    SpectrumData &data() { return m_data; }
    const SpectrumData &data() const { return m_data; }
    const ImageChartSurface &picture() const { return m_picture; }
    const HiddenFftPanel &hiddenPanel() const { return m_hidden; }
    int spectrumBarWidth() const { return m_barWidth; }

    // Copies the record's increspature samples into column 1 of
    // spectrumSamples and, with `withMarea`, its marea samples into column 2
    // (otherwise column 2 keeps what it held).
    void fillSpectrumSamples(const RecordingRecord &record, bool withMarea);

public Q_SLOTS:
    // The spectrum of `record`: fills spectrumSamples as above, then shows it.
    void showRecordSpectrum(const zelvane::RecordingRecord &record, bool withMarea);
    // The spectrum of spectrumSamples as they are: both columns computed, the
    // bars drawn, the hidden panel fed.
    void showSpectrumSamples();
    // "+" and "-": the bars' line width, 1..4, shown with the next spectrum.
    void widenBars();
    void narrowBars();
    // At every session and playback start: the picture is cleared and given
    // its scale width 1024.
    void resetPicture();

Q_SIGNALS:
    void pictureChanged();

private:
    void drawBars();

    const ScaleSettings &m_settings;
    SpectrumData m_data;
    ImageChartSurface m_picture;
    HiddenFftPanel m_hidden;
    int m_barWidth = 1;
};

} // namespace zelvane
