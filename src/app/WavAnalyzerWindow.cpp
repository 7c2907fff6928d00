/*
 * Hosts the waveform viewers and one frequency plot as MDI subwindows. Each opened file gets a new
 * viewer, with its own player from the factory and a number that only grows. m_viewers keeps one
 * QPointer per number, so a closed viewer reads as null. A viewer's spectrumReady signal feeds the
 * shared frequency plot, which is made on first use and shown again on later spectra.
 */
#include "app/WavAnalyzerWindow.h"

#include "app/Glyphs.h"
#include "app/FrequencyPlotWindow.h"
#include "app/Twips.h"
#include "app/WaveformWindow.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>

namespace zelvane {

WavAnalyzerWindow::WavAnalyzerWindow(Prompts &prompts, PlayerFactory players, QWidget *parent)
    : QMainWindow(parent, Qt::Window)
    , m_prompts(prompts)
    , m_players(std::move(players))
{
    setObjectName(QStringLiteral("WavAnalyzerWindow"));
    setWindowTitle(tr("Zelvane - Analizzatore WAV"));
    setWindowIcon(programIcon());
    m_area = new QMdiArea(this);
    m_area->setObjectName(QStringLiteral("area"));
    m_area->setBackground(palette().brush(QPalette::Dark)); // the application-workspace colour
    setCentralWidget(m_area);

    QMenu *file = menuBar()->addMenu(tr("File"));
    QAction *open = file->addAction(tr("Open (*.wav file)"));
    open->setObjectName(QStringLiteral("openAction"));
    file->addSeparator();
    QAction *exit = file->addAction(tr("Exit"));
    exit->setObjectName(QStringLiteral("exitAction"));
    connect(open, &QAction::triggered, this, &WavAnalyzerWindow::openFile);
    connect(exit, &QAction::triggered, this, &QWidget::close);
}

void WavAnalyzerWindow::closeEvent(QCloseEvent *event)
{
    // The subwindows are closed before the frame accepts its own close.
    m_area->closeAllSubWindows();
    event->accept();
}

void WavAnalyzerWindow::openFile()
{
    const FileChoice choice = m_prompts.openFile(tr("Wave Files (*.wav)|*.wav"));
    if (choice.cancelled())
        return;
    // The wait cursor covers the whole openViewer call, the file load included.
    setCursor(Qt::WaitCursor);
    openViewer(choice.fileName);
    unsetCursor();
}

WaveformWindow *WavAnalyzerWindow::openViewer(const QString &path)
{
    // The count grows even after viewers close, so a number is never reused and always equals the
    // viewer's index in m_viewers plus one.
    ++m_viewerCount;
    auto *form = new WaveformWindow(m_prompts, m_players());
    m_viewers.emplace_back(form);
    connect(form, &WaveformWindow::spectrumReady, this, &WavAnalyzerWindow::showSpectrum);
    QMdiSubWindow *sub = m_area->addSubWindow(form);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // The cascade steps 300 twips per viewer and wraps every five: viewer 1 at 0, viewer 5 at
    // 1200, viewer 6 back at 0. Viewer 2 lands at px(800), px(2200) = 53, 147 pixels.
    const int cascade = 300 * ((m_viewerCount - 1) % 5);
    sub->move(px(500 + cascade), px(1900 + cascade));
    // The frame maximises itself when a viewer is opened while the frame is hidden.
    if (!isVisible())
        showMaximized();
    sub->show();
    form->setFocus();
    // Loading starts only after the subwindow is shown and focused, and the viewer is given its
    // number.
    form->loadFile(path, m_viewerCount);
    return form;
}

WaveformWindow *WavAnalyzerWindow::viewer(int number) const
{
    // Numbers start at 1. An out-of-range number gives null, and so does a closed viewer through
    // its QPointer.
    if (number < 1 || number > int(m_viewers.size()))
        return nullptr;
    return m_viewers[size_t(number - 1)];
}

void WavAnalyzerWindow::showSpectrum(const Spectrum &spectrum)
{
    // The subwindow has WA_DeleteOnClose, so closing it deletes the plot and nulls the QPointer;
    // the next spectrum then makes a fresh plot.
    if (!m_frequencyPlot) {
        m_frequencyPlot = new FrequencyPlotWindow;
        QMdiSubWindow *sub = m_area->addSubWindow(m_frequencyPlot);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->move(0, px(300));
    }
    m_frequencyPlot->showSpectrum(spectrum);
    m_frequencyPlot->parentWidget()->show();
    // The plot's parent is the subwindow that addSubWindow wrapped it in, so the cast gives the
    // subwindow to activate.
    m_area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(m_frequencyPlot->parentWidget()));
}

} // namespace zelvane
