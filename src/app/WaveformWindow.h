#pragma once

#include "platform/Prompts.h"
#include "platform/WavePlayer.h"
#include "engine/review/WavViewer.h"

#include <QWidget>

#include <array>
#include <memory>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;

namespace zelvane {

class WaveCanvas;

// A waveform viewer: the file's properties, the waveform of one or two
// channels with the selection drawn in highlight colours, the selection
// grid, the play, zoom and analysis buttons. The logic is WavViewer's; this
// window forwards the mouse and the buttons and shows what it reports.
class WaveformWindow : public QWidget
{
    Q_OBJECT

public:
    // The window owns its player.
    WaveformWindow(Prompts &prompts, std::unique_ptr<WavePlayer> player, QWidget *parent = nullptr);
    ~WaveformWindow() override;

    WavViewer &viewer() { return m_viewer; }
    bool loadFile(const QString &path, int viewerNumber);
    // The waveform pictures as drawn on screen: 0 the left (or only) channel, 1 the right.
    QWidget *picture(int channel) const;

signals:
    void spectrumReady(const zelvane::Spectrum &spectrum);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void build();
    void refresh();
    void refreshTrace();
    void analyze();
    void refreshMeasures();

    std::unique_ptr<WavePlayer> m_player;
    WavViewer m_viewer;

    QWidget *waveFrame = nullptr;
    std::array<WaveCanvas *, 2> m_canvas{}; // left (or only) channel, right channel
    QLabel *fileLabel = nullptr, *sizeLabel = nullptr, *modifiedLabel = nullptr, *rateLabel = nullptr,
           *channelsLabel = nullptr, *bitsLabel = nullptr, *lengthLabel = nullptr, *analysisFramesLabel = nullptr;
    std::array<QLabel *, 2> frameCountLabels{};
    // The selection grid: begin, end and length in seconds, then in frames.
    std::array<QLabel *, 6> selectionLabels{};
    QPushButton *playButton = nullptr, *pauseButton = nullptr, *stopButton = nullptr, *playLoopButton = nullptr,
                *analyzeButton = nullptr, *zoomButton = nullptr, *restoreButton = nullptr, *cancelButton = nullptr;
    QGroupBox *measuresFrame = nullptr;
    QLabel *measuresScopeLabel = nullptr;                   // "Selezione" or "Tutto il file"
    std::array<QLabel *, 2> channelHeadings{};              // stereo only
    std::array<std::array<QLabel *, 2>, 6> measureLabels{}; // a row per measure, a column per channel
    QTimer *m_measureTimer = nullptr;
    QGroupBox *fftFrame = nullptr;
    QGroupBox *channelFrame = nullptr;
    QRadioButton *leftOption = nullptr;
    QRadioButton *rightOption = nullptr;
};

} // namespace zelvane
