/*
 * Runs a RecordingExport without blocking the event loop. start prepares the work and arms a
 * zero-delay single-shot timer. Each step then writes batches of 16 records until about 20 ms have
 * passed, reports progress in percent and re-arms the timer until the work is done. finished
 * reports success or the error. cancel stops the timer and abandons the work.
 */
#include "engine/ExportJob.h"

namespace zelvane {

namespace {
constexpr qint64 kSliceMs = 20;
constexpr qint64 kRecordsPerCheck = 16;
} // namespace

ExportJob::ExportJob(std::unique_ptr<RecordingExport> work, QObject *parent)
    : QObject(parent)
    , m_work(std::move(work))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ExportJob::step);
}

bool ExportJob::start(QString *error)
{
    // A second start while running is refused; if the work's own start fails, the job stays idle.
    if (m_running || !m_work->start(error))
        return false;
    m_running = true;
    Q_EMIT progress(0);
    // A zero delay defers the first slice to the event loop, so start returns before any record is
    // written.
    m_timer.start(0);
    return true;
}

void ExportJob::cancel()
{
    if (!m_running)
        return;
    m_timer.stop();
    m_work->abandon();
    m_running = false;
}

void ExportJob::step()
{
    // A timeout already queued before cancel does nothing.
    if (!m_running)
        return;
    QElapsedTimer slice;
    slice.start();
    QString error;
    while (!m_work->done() && slice.elapsed() < kSliceMs) {
        if (!m_work->step(kRecordsPerCheck, &error)) {
            // Cleared before emitting, so a cancel from a slot of finished returns at once.
            m_running = false;
            Q_EMIT finished(false, error);
            return;
        }
    }
    // Floors the total at 1 so an empty recording cannot divide by zero; 250 of 1000 written gives
    // 25.
    const qint64 total = std::max<qint64>(1, m_work->totalRecords());
    Q_EMIT progress(int(m_work->writtenRecords() * 100 / total));
    if (!m_work->done()) {
        m_timer.start(0);
        return;
    }
    m_running = false;
    const bool ok = m_work->finish(&error);
    Q_EMIT finished(ok, error);
}

} // namespace zelvane
