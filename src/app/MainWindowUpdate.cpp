// MainWindow's wiring of the update check: the start-up question's Yes (in load),
// the two "Controlla aggiornamenti" entries of the menu "File", the
// please-wait window, and the end of the program when a newer version exists.

#include "app/MainWindow.h"
#include "engine/schedule/Scheduler.h"

#include "platform/NetworkUpdateSource.h"
#include "engine/update/UpdateCheck.h"
#include "app/WaitWindow.h"

#include <QAction>
#include <QDesktopServices>

namespace zelvane {

void MainWindow::wireUpdate()
{
    useUpdateSource(std::make_unique<NetworkUpdateSource>([](const QUrl &page) { return QDesktopServices::openUrl(page); }));
    connect(checkUpdatesAction, &QAction::triggered, this, &MainWindow::checkForUpdates);
    connect(downloadPageAction, &QAction::triggered, this, [this] { m_updateCheck->openDownloadPage(); });
}

void MainWindow::checkForUpdates()
{
    m_updateCheck->check();
}

void MainWindow::useUpdateSource(std::unique_ptr<UpdateSource> source)
{
    // The check holds the source; a new source gets a new check.
    delete m_updateCheck;
    m_updateSource = std::move(source);
    m_updateCheck = new UpdateCheck(*m_updateSource, m_clock, m_prompts, this);
    connect(m_updateCheck, &UpdateCheck::waitWindowChanged, this, [this](bool shown) {
        if (shown)
            waitWindow()->showWaiting();
        else if (m_waitWindow)
            m_waitWindow->hideWaiting();
    });
    connect(m_updateCheck, &UpdateCheck::browserNotOpened, this, [this](const QUrl &page) {
        m_prompts.message(tr("Non è stato possibile aprire un browser. Per scaricare Zelvane aprire questo indirizzo:")
                              + QStringLiteral("\n") + page.toString(),
                          {}, Prompts::Icon::Warning);
    });
    connect(m_updateCheck, &UpdateCheck::finished, this, [this](UpdateCheck::Result result) {
        if (result == UpdateCheck::Result::NewerVersion)
            endForNewerVersion();
    });
}

void MainWindow::endForNewerVersion()
{
    // Whatever runs is ended as Stop ends it, so the recording keeps every
    // whole record and the WAV pair its sizes; then the program ends.
    const bool running = m_activity.isRunning() || m_recordingControl.isRecording() || m_recordingControl.isWavRecording()
                         || m_scheduler->isActive();
    if (running)
        m_session.stopAction();
    endProgram();
    close();
}

} // namespace zelvane
