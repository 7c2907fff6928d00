#pragma once

#include "platform/Prompts.h"
#include "engine/Conversion.h"

#include <QWidget>

class QGroupBox;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace zelvane {

class WaitWindow;

// The conversion window: one button converts a recording chosen in the file
// dialog into its WAV pair; the option groups show the fixed format and
// cannot be changed. Not modal; the main window stays usable.
class Conv2WAV : public QWidget
{
    Q_OBJECT

public:
    Conv2WAV(Prompts &prompts, WaitWindow *waitWindow, QWidget *parent = nullptr);

    ConversionEngine &engine() { return m_engine; }
    QPushButton *startButton() const { return cmd_startWAV; }

public slots:
    void startConversion();

private:
    void conversionEnded();

    Prompts &m_prompts;
    WaitWindow *m_wait;
    ConversionEngine m_engine;
    QPushButton *cmd_startWAV = nullptr;
    QPushButton *cmdExit = nullptr;
    QGroupBox *Frame1 = nullptr;
    QGroupBox *Frame2 = nullptr;
    QGroupBox *Frame3 = nullptr;
    QRadioButton *freq5 = nullptr;
    QRadioButton *canali1 = nullptr;
    QRadioButton *canali2 = nullptr;
    QRadioButton *bit1 = nullptr;
    QRadioButton *bit2 = nullptr;
    QProgressBar *m_progress = nullptr;
};

} // namespace zelvane
