#pragma once

#include "platform/Prompts.h"
#include "engine/export/Conversion.h"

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
class ConvertWindow : public QWidget
{
    Q_OBJECT

public:
    ConvertWindow(Prompts &prompts, WaitWindow *waitWindow, QWidget *parent = nullptr);

    ConversionEngine &engine() { return m_engine; }
    QPushButton *startButton() const { return m_convertButton; }

public slots:
    void startConversion();

private:
    void conversionEnded();

    Prompts &m_prompts;
    WaitWindow *m_wait;
    ConversionEngine m_engine;
    QPushButton *m_convertButton = nullptr;
    QPushButton *m_exitButton = nullptr;
    QGroupBox *m_rateFrame = nullptr;
    QGroupBox *m_channelsFrame = nullptr;
    QGroupBox *m_bitsFrame = nullptr;
    QRadioButton *m_rate8000 = nullptr;
    QRadioButton *m_mono = nullptr;
    QRadioButton *m_stereo = nullptr;
    QRadioButton *m_bits8 = nullptr;
    QRadioButton *m_bits16 = nullptr;
    QProgressBar *m_progress = nullptr;
};

} // namespace zelvane
