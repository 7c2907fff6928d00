#pragma once

#include "platform/Prompts.h"
#include "platform/WavePlayer.h"
#include "app/FrequencyPlotWindow.h"
#include "app/WaveformWindow.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QMdiArea;

namespace zelvane {

// The WAV analyzer's frame: any number of waveform viewers, one per opened
// file, and the one frequency analyser.
class WavAnalyzerWindow : public QMainWindow
{
    Q_OBJECT

public:
    using PlayerFactory = std::function<std::unique_ptr<WavePlayer>()>;

    WavAnalyzerWindow(Prompts &prompts, PlayerFactory players, QWidget *parent = nullptr);

    // The open dialog; cancelling does nothing.
    void openFile();
    // openViewer: a new viewer numbered viewerCount + 1, loaded with `path`.
    WaveformWindow *openViewer(const QString &path);
    int viewerCount() const { return m_viewerCount; }
    WaveformWindow *viewer(int number) const; // null once closed
    FrequencyPlotWindow *frequencyPlot() const { return m_frequencyPlot; }
    QMdiArea *area() const { return m_area; }

protected:
    // Closing the frame closes its viewers, which stops their plays.
    void closeEvent(QCloseEvent *event) override;

private:
    void showSpectrum(const Spectrum &spectrum);

    Prompts &m_prompts;
    PlayerFactory m_players;
    QMdiArea *m_area = nullptr;
    int m_viewerCount = 0;
    std::vector<QPointer<WaveformWindow>> m_viewers; // index = number - 1
    QPointer<FrequencyPlotWindow> m_frequencyPlot;
};

} // namespace zelvane
