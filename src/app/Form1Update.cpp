// Form1's wiring of the update check: the start-up question's Yes (in load),
// the two "Controlla aggiornamenti" entries of the menu "File", the
// please-wait window, and the end of the program when a newer version exists.

#include "app/Form1.h"
#include "engine/Scheduler.h"

#include "platform/NetworkUpdateSource.h"
#include "engine/UpdateCheck.h"
#include "app/frm_wait.h"

#include <QAction>
#include <QDesktopServices>

namespace zelvane {

void Form1::wireUpdate()
{
    useUpdateSource(std::make_unique<NetworkUpdateSource>([](const QUrl &page) { QDesktopServices::openUrl(page); }));
    connect(iAggiornamentiAuto, &QAction::triggered, this, &Form1::GetUpdate);
    connect(iAggiornamentiManuale, &QAction::triggered, this, [this] { m_updateCheck->openDownloadPage(); });
}

void Form1::GetUpdate()
{
    m_updateCheck->GetUpdate();
}

void Form1::useUpdateSource(std::unique_ptr<UpdateSource> source)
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
    connect(m_updateCheck, &UpdateCheck::finished, this, [this](UpdateCheck::Result result) {
        if (result == UpdateCheck::Result::NewerVersion)
            endForNewerVersion();
    });
}

void Form1::endForNewerVersion()
{
    // Whatever runs is ended as Stop ends it, so the recording keeps every
    // whole record and the WAV pair its sizes; then the program ends.
    const bool running = !m_state.sessionStopped || m_state.recording || m_state.wavRecording
                         || m_scheduler->isActive();
    if (running)
        m_session.stopAction();
    endProgram();
    close();
}

} // namespace zelvane
