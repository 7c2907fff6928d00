#pragma once

#include "platform/Prompts.h"
#include "platform/WavePlayer.h"
#include "engine/WavViewer.h"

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
class WavForm : public QWidget
{
    Q_OBJECT

public:
    // The form owns its player (MMControl1).
    WavForm(Prompts &prompts, std::unique_ptr<WavePlayer> player, QWidget *parent = nullptr);
    ~WavForm() override;

    WavViewer &viewer() { return m_viewer; }
    bool LoadFileData(const QString &path, int viewerNumber);
    // The waveform pictures as drawn on screen (Picture2, Picture5).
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

    QWidget *Picture1 = nullptr;
    std::array<WaveCanvas *, 2> m_canvas{}; // Picture2 (with Picture4), Picture5 (with Picture7)
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label8 = nullptr, *Label9 = nullptr,
           *Label10 = nullptr, *Label14 = nullptr, *Label19 = nullptr;
    std::array<QLabel *, 2> Label6{};
    std::array<QLabel *, 12> Label16{};
    QPushButton *Command1 = nullptr, *Command2 = nullptr, *Command3 = nullptr, *Command4 = nullptr,
                *Command5 = nullptr, *Command6 = nullptr, *Command7 = nullptr, *Command8 = nullptr;
    QGroupBox *fr_misure = nullptr;
    QLabel *lb_misure = nullptr;                      // "Selezione" or "Tutto il file"
    std::array<QLabel *, 2> lb_canale{};              // channel headings, stereo only
    std::array<std::array<QLabel *, 2>, 6> lb_misura{}; // a row per measure, a column per channel
    QTimer *m_measureTimer = nullptr;
    QGroupBox *Frame1 = nullptr;
    QGroupBox *Frame2 = nullptr;
    QRadioButton *Option1 = nullptr;
    QRadioButton *Option2 = nullptr;
};

} // namespace zelvane
