#pragma once

#include <QPointer>
#include <QWidget>

class QPushButton;

namespace zelvane {

class ChartView;
class Form5;
class TestSpectrum;
class KnobsWindow;

// "Fft ": the test spectrum's bars in a small tool window. Its picture keeps
// the last spectrum while the window is hidden; "Esci" only hides it.
class frm_graph : public QWidget
{
    Q_OBJECT

public:
    frm_graph(TestSpectrum &spectrum, QWidget *parent = nullptr);

    // Each time the window becomes active it goes below `mainWindow`, and a
    // visible knob window goes to its right at the same height.
    void setPlacement(QWidget *mainWindow, KnobsWindow *knobWindow);
    void placeBelowMainWindow();

    Form5 *legend();

    ChartView *Picture4 = nullptr;
    QPushButton *cmdindietro = nullptr;
    QPushButton *cmdavanti = nullptr;
    QPushButton *cmd_colori_legenda = nullptr;
    QPushButton *cmd_exit = nullptr;

protected:
    bool event(QEvent *event) override;

private:
    QPointer<QWidget> m_mainWindow;
    QPointer<KnobsWindow> m_knobWindow;
    Form5 *m_legend = nullptr;
};

// "Legenda Colori": the spectrum's bands by name on their colours, top to bottom.
class Form5 : public QWidget
{
    Q_OBJECT

public:
    explicit Form5(QWidget *parent = nullptr);
};

} // namespace zelvane
