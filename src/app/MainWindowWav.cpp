// The main window's WAV entries: the conversion window and the analyzer.

#include "platform/MultimediaWavePlayer.h"
#include "app/ConvertWindow.h"
#include "app/MainWindow.h"
#include "app/WavAnalyzerWindow.h"

#include <QAction>

namespace zelvane {

// Built on the first request and kept afterwards, so later calls return the same window with its
// state. It shares the main window's wait window.
ConvertWindow *MainWindow::conversionWindow()
{
    if (!m_conversionWindow)
        m_conversionWindow = new ConvertWindow(m_prompts, waitWindow(), this);
    return m_conversionWindow;
}

// Also created once. Each player it asks for comes from the lambda, which builds a new
// MultimediaWavePlayer per call.
WavAnalyzerWindow *MainWindow::analyzerWindow()
{
    if (!m_analyzerWindow)
        m_analyzerWindow = new WavAnalyzerWindow(m_prompts, [] { return std::make_unique<MultimediaWavePlayer>(); }, this);
    return m_analyzerWindow;
}

void MainWindow::wireWav()
{
    connect(convertToWavAction, &QAction::triggered, this, [this] {
        ConvertWindow *w = conversionWindow();
        w->show();
        w->raise();
        w->activateWindow();
    });
    connect(wavAnalyzerAction, &QAction::triggered, this, [this] {
        const FileChoice choice = m_prompts.openFile(tr("Wave Files (*.wav)|*.wav"));
        // A cancelled choice returns before the analyzer window is even created.
        if (choice.cancelled())
            return;
        // The wait cursor covers both creating the analyzer and opening the file.
        setCursor(Qt::WaitCursor);
        analyzerWindow()->openViewer(choice.fileName);
        unsetCursor();
    });
}

} // namespace zelvane
