#pragma once

#include <QPointer>
#include <QWidget>

class QPushButton;

namespace zelvane {

class ChartView;
class SpectrumLegendWindow;
class TestSpectrum;
class KnobsWindow;

// "Fft ": the test spectrum's bars in a small tool window. Its picture keeps
// the last spectrum while the window is hidden; "Esci" only hides it.
class SpectrumWindow : public QWidget
{
    Q_OBJECT

public:
    SpectrumWindow(TestSpectrum &spectrum, QWidget *parent = nullptr);

    // Each time the window becomes active it goes below `mainWindow`, and a
    // visible knob window goes to its right at the same height.
    void setPlacement(QWidget *mainWindow, KnobsWindow *knobWindow);
    void placeBelowMainWindow();

    SpectrumLegendWindow *legend();

    ChartView *spectrumView = nullptr;
    QPushButton *narrowerButton = nullptr;
    QPushButton *widerButton = nullptr;
    QPushButton *legendButton = nullptr;
    QPushButton *exitButton = nullptr;

protected:
    bool event(QEvent *event) override;

private:
    QPointer<QWidget> m_mainWindow;
    QPointer<KnobsWindow> m_knobWindow;
    SpectrumLegendWindow *m_legend = nullptr;
};

// "Legenda Colori": the spectrum's bands by name on their colours, top to bottom.
class SpectrumLegendWindow : public QWidget
{
    Q_OBJECT

public:
    explicit SpectrumLegendWindow(QWidget *parent = nullptr);
};

} // namespace zelvane
