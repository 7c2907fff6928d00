// MainWindow's wiring of the test spectrum: the menu entry "Fourier (di prova)",
// the "Fft " window's placement beside the knob window, the spectrum of each
// record written or played, and the picture's reset at every session and
// playback start.

#include "app/MainWindow.h"

#include "core/RecordingFile.h"
#include "engine/review/Playback.h"
#include "render/TestSpectrum.h"
#include "app/SpectrumWindow.h"
#include "app/KnobsWindow.h"

#include <QAction>

namespace zelvane {

void MainWindow::wireSpectrum()
{
    m_spectrum = new TestSpectrum(m_timeScale.settings(), this);
    m_spectrumWindow = new SpectrumWindow(*m_spectrum, this);
    m_spectrumWindow->setPlacement(this, knobWindow());
    knobWindow()->setPlacement(this, m_spectrumWindow);

    connect(spectrumAction, &QAction::triggered, this, [this] {
        m_spectrumWindow->show();
        m_spectrumWindow->raise();
        m_spectrumWindow->activateWindow();
    });
    connect(&m_recordingControl, &RecordingControl::recordCompleted, this, &MainWindow::showRecordedSpectrum);
    connect(&m_session, &LiveSession::runningChanged, this, [this](bool running) {
        if (running)
            m_spectrum->resetPicture();
    });
    // Playback clears the picture at its start and hands over the last
    // record, then each record played to its end.
    connect(&m_playback, &Playback::spectrumCleared, m_spectrum, &TestSpectrum::resetPicture);
    connect(&m_playback, &Playback::spectrumRecordRead, m_spectrum, &TestSpectrum::showRecordSpectrum);
}

void MainWindow::showRecordedSpectrum()
{
    // By the time a record is reported written, the record buffer already
    // holds the first reading of the next one: the record is read back from
    // the file, where it now stands whole.
    RecordingFileReader reader;
    RecordingRecord record;
    if (!reader.open(m_recordingControl.writer().path()) || !reader.read(m_recordingControl.writer().recordNumber(), record))
        return;
    m_spectrum->showRecordSpectrum(record, true);
}

} // namespace zelvane
