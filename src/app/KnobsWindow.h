#pragma once

#include <QWidget>

#include <array>

class QDial;
class QLineEdit;

namespace zelvane {

// "Regolazione manopole": the four amplifier knobs G1, G2, R1, R2 (0..11)
// kept for a recording. Modeless and long-lived: "Esci" only hides it, and
// the knobs keep their last values, set by the user or by a playback.
// "Salva" is announced with saveRequested(); storing the values is the
// caller's business.
class KnobsWindow : public QWidget
{
    Q_OBJECT

public:
    // Knob order everywhere: G1, G2, R1, R2 (the RegInfo columns mG1, mG2, mR1, mR2).
    using Knobs = std::array<int, 4>;

    explicit KnobsWindow(QWidget *parent = nullptr);

    Knobs knobs() const;
    // Sets the four knobs; their boxes follow through the value-change event.
    void setKnobs(const Knobs &values);

    // The window is placed below `mainWindow` each time it becomes active,
    // to the right of `besideWindow` when that one is visible.
    void setPlacement(QWidget *mainWindow, QWidget *besideWindow = nullptr);
    void placeBelowMainWindow();

    QDial *g1Knob = nullptr;
    QDial *g2Knob = nullptr;
    QDial *r1Knob = nullptr;
    QDial *r2Knob = nullptr;
    QLineEdit *g1Box = nullptr;
    QLineEdit *g2Box = nullptr;
    QLineEdit *r1Box = nullptr;
    QLineEdit *r2Box = nullptr;

Q_SIGNALS:
    void saveRequested();

protected:
    bool event(QEvent *event) override;

private:
    QDial *makeKnob(const char *name, std::uint32_t dialColour, QLineEdit **box, const char *boxName,
                    std::uint32_t boxColour, int left, int top);

    QWidget *m_mainWindow = nullptr;
    QWidget *m_besideWindow = nullptr;
};

} // namespace zelvane
