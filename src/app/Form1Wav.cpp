// The main window's WAV entries: the conversion window and the analyzer.

#include "platform/MultimediaWavePlayer.h"
#include "app/Conv2WAV.h"
#include "app/Form1.h"
#include "app/MDIMain.h"

#include <QAction>

namespace zelvane {

// Built on first use together with the wait window; later calls return the same window.
Conv2WAV *Form1::conversionWindow()
{
    if (!m_conv2WAV)
        m_conv2WAV = new Conv2WAV(m_prompts, waitWindow(), this);
    return m_conv2WAV;
}

MDIMain *Form1::analyzerWindow()
{
    if (!m_mdiMain)
        m_mdiMain = new MDIMain(m_prompts, [] { return std::make_unique<MultimediaWavePlayer>(); }, this);
    return m_mdiMain;
}

void Form1::wireWav()
{
    connect(iWAV, &QAction::triggered, this, [this] {
        Conv2WAV *w = conversionWindow();
        w->show();
        w->raise();
        w->activateWindow();
    });
    connect(iAnalizzatore, &QAction::triggered, this, [this] {
        const FileChoice choice = m_prompts.openFile(tr("Wave Files (*.wav)|*.wav"));
        // Cancelling the file choice leaves the analyzer untouched and does not create it.
        if (choice.cancelled())
            return;
        // A wait cursor stays up while OpenWavViewer loads the chosen file.
        setCursor(Qt::WaitCursor);
        analyzerWindow()->OpenWavViewer(choice.fileName);
        unsetCursor();
    });
}

} // namespace zelvane
