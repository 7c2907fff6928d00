#include "cli/RecorderRuns.h"

#include "cli/Console.h"
#include "cli/RecorderOption.h"

#include "core/RecordingNames.h"
#include "engine/RecorderFailure.h"
#include "platform/ChosenRecorder.h"
#include "platform/Clock.h"

#include <QFileInfo>

#include <algorithm>

namespace zelvane::cli {

double testClockSpeed()
{
    bool ok = false;
    const double speed = qEnvironmentVariable("ZELVANE_TEST_CLOCK_SPEED").toDouble(&ok);
    return ok && speed >= 1 && speed <= 1000 ? speed : 1.0;
}

RecordingRuns planRuns(const QList<NamedRecorder> &recorders, const QString &command, const QString &out,
                       const RecordingRequest &request)
{
    RecordingRuns runs;
    for (const NamedRecorder &recorder : recorders) {
        auto run = std::make_unique<RecordingRun>();
        run->recorder = recorder;
        run->label = recorderLabel(command, recorder);
        if (!out.isEmpty()) {
            run->request = request;
            run->request->path =
                QFileInfo(recorder.name.isEmpty() ? out : recorderChosenName(out, recorder.name)).absoluteFilePath();
        }
        runs.push_back(std::move(run));
    }
    return runs;
}

void makeSessions(RecordingRuns &runs, Clock &clock, Clock &deviceClock, double rate)
{
    for (auto &run : runs) {
        auto device = std::make_unique<ChosenRecorder>(deviceClock);
        device->choose(run->recorder.choice);
        run->device = device.get();
        run->session = std::make_unique<RecorderSession>(run->recorder.name, std::move(device), clock, run->prompts);
        run->session->timeScale().settings().nsampleSec = rate;
        if (runs.size() > 1)
            run->prompts.setPrefix(run->recorder.name + QStringLiteral(": "));
    }
}

bool startDevices(RecordingRuns &runs, QString *error)
{
    for (auto &run : runs)
        run->device->StartDevice();
    for (auto &run : runs) {
        QString why;
        if (!startRecorder(*run->device, &why)) {
            *error = QStringLiteral("%1: %2").arg(run->label, why);
            for (auto &other : runs)
                other->device->StopDevice();
            return false;
        }
    }
    return true;
}

void watchDevices(RecordingRuns &runs)
{
    for (auto &run : runs) {
        endSessionOnRecorderFailure(*run->device, run->session->session(), run->prompts);
        warnWhenNotResponding(*run->device, run->label, run->losses);
        QObject::connect(run->device, &ChosenRecorder::respondingChanged, run->session.get(),
                         &RecorderSession::deviceResponding);
    }
}

bool startSessions(RecordingRuns &runs, const QString &what)
{
    for (auto &run : runs) {
        run->started = run->session->start(run->request);
        if (!run->started) {
            run->device->StopDevice();
            if (run->prompts.failures() == 0)
                printError(QStringLiteral("%1: the %2 did not start").arg(run->label, what));
        }
    }
    return std::any_of(runs.begin(), runs.end(), [](const auto &r) { return r->started; });
}

} // namespace zelvane::cli
