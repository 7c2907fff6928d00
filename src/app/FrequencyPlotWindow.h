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
class FrequencyPlotWindow : public QWidget
{
    Q_OBJECT

public:
    explicit FrequencyPlotWindow(QWidget *parent = nullptr);

    // Shows an analysis: caption, spectrum and scale.
    void showSpectrum(const Spectrum &spectrum);
    // The read-out for x on the plot (what a mouse move there does).
    void showReadout(int x);
    QScrollBar *scrollBar() const { return m_scrollBar; }
    QWidget *plot() const; // the drawn spectrum, under the scroll bar's control

private:
    SpectrumCanvas *m_canvas = nullptr;
    QWidget *m_plotArea = nullptr;
    QScrollBar *m_scrollBar = nullptr;
    QLabel *m_frequencyLabel = nullptr;
    QLabel *m_noteLabel = nullptr;
    QLabel *m_octaveLabel = nullptr;
    QLabel *m_hzLabel = nullptr;
};

} // namespace zelvane
