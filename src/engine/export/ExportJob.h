#pragma once

#include "engine/export/RecordingExport.h"
#include "engine/Stepper.h"
#include "platform/Clock.h"

#include <QObject>

#include <memory>

namespace zelvane {

// An export run from the windows: the records are written in slices of a
// few milliseconds on the window's thread, between turns of the event loop,
// and the progress is reported after each slice. Runs once; cancel() drops
// the half-built file.
class ExportJob : public QObject
{
    Q_OBJECT

public:
    // Slices are timed on `clock`, the system clock when none is given.
    explicit ExportJob(std::unique_ptr<RecordingExport> work, QObject *parent = nullptr,
                       const Clock *clock = nullptr);

    // Checks the recording and opens the file; false with the reason.
    bool start(QString *error);
    void cancel();
    bool isRunning() const { return m_running; }
    const ExportSummary &summary() const { return m_work->summary(); }

public Q_SLOTS:
    void step(); // one slice; called by the timer, or by a test

Q_SIGNALS:
    void progress(int percent);
    // The export ended: `ok` false with the reason, or true when the file is
    // in place (summary() says what was written).
    void finished(bool ok, const QString &reason);

private:
    std::unique_ptr<RecordingExport> m_work;
    SystemClock m_systemClock;
    Stepper m_stepper;
    bool m_running = false;
};

} // namespace zelvane
