/*
 * Drives a RecordingExport from the event loop. start() starts the work and wakes the Stepper at
 * once. Each due signal runs step(), which writes batches inside one time slice, reports a
 * percentage and then either wakes the stepper again or calls finish() and emits finished.
 * cancel() stops the stepper and abandons the work, and the m_running check makes any later step()
 * do nothing.
 */
#include "engine/export/ExportJob.h"

namespace zelvane {

namespace {
// Each call of the slice's callback writes up to this many records before the slice decides
// whether to go on.
constexpr qint64 kRecordsPerCheck = 16;
// Whatever the clock says, a slice writes no more than this many records.
constexpr int kChecksPerSlice = 4096;
} // namespace

ExportJob::ExportJob(std::unique_ptr<RecordingExport> work, QObject *parent, const Clock *clock)
    : QObject(parent)
    , m_work(std::move(work))
    , m_stepper(clock ? *clock : m_systemClock, kChecksPerSlice, 0)
{
    connect(&m_stepper, &Stepper::due, this, &ExportJob::step);
}

bool ExportJob::start(QString *error)
{
    if (m_running || !m_work->start(error))
        return false;
    m_running = true;
    Q_EMIT progress(0);
    m_stepper.wakeIn(0);
    return true;
}

void ExportJob::cancel()
{
    if (!m_running)
        return;
    m_stepper.stop();
    m_work->abandon();
    m_running = false;
}

void ExportJob::step()
{
    if (!m_running)
        return;
    QString error;
    bool failed = false;
    m_stepper.runSlice([&] {
        if (m_work->done())
            return false;
        failed = !m_work->step(kRecordsPerCheck, &error);
        return !failed;
    });
    if (failed) {
        m_running = false;
        Q_EMIT finished(false, error);
        return;
    }
    // The floor of 1 keeps the division defined when the work reports no records.
    const qint64 total = std::max<qint64>(1, m_work->totalRecords());
    Q_EMIT progress(int(m_work->writtenRecords() * 100 / total));
    if (!m_work->done()) {
        m_stepper.wakeIn(0);
        return;
    }
    m_running = false;
    const bool ok = m_work->finish(&error);
    Q_EMIT finished(ok, error);
}

} // namespace zelvane
