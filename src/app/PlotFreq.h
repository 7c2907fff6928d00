#pragma once

#include "core/Spectrum.h"

#include <QWidget>

#include <optional>

class QLabel;
class QScrollBar;

namespace zelvane {

class SpectrumCanvas;

// The frequency analyser: the spectrum of the last analysis on a musical
// axis (440 Hz at 15900, an octave every 1800 units), a scroll bar along the
// axis and the frequency, note and octave under the mouse.
class PlotFreq : public QWidget
{
    Q_OBJECT

public:
    explicit PlotFreq(QWidget *parent = nullptr);

    // FFTWave's drawing: caption, spectrum and scale.
    void showSpectrum(const Spectrum &spectrum);
    // The read-out for x on the plot (what a mouse move there does).
    void showReadout(int x);
    QScrollBar *scrollBar() const { return HScroll1; }
    QWidget *plot() const; // Picture2

private:
    SpectrumCanvas *m_canvas = nullptr;
    QWidget *Picture1 = nullptr;
    QScrollBar *HScroll1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
};

} // namespace zelvane
