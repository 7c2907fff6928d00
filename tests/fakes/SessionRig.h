#pragma once

#include "render/LiveChart.h"
#include "engine/live/LiveSession.h"
#include "engine/live/RecordingControl.h"
#include "engine/live/TimeScale.h"
#include "fakes/CountingSurface.h"
#include "fakes/FakeClock.h"
#include "fakes/ScriptedPrompts.h"
#include "fakes/ScriptedRecorder.h"

namespace zelvane::test {

// A live session on fakes: the state at its defaults, a clock the test moves,
// scripted readings and answers, and chart surfaces that remember their lines.
struct SessionRig
{
    SessionActivity activity;
    FakeClock clock;
    ScriptedRecorder recorder;
    ScriptedPrompts prompts;
    CountingSurface chart, frame{kFrameWidth, kFrameHeight}, tide, tideFrame{kFrameWidth, kFrameHeight};
    TimeScale scale;
    ScaleSettings &settings = scale.settings();
    ChartTrace trace{scale};
    LiveChart liveChart{trace, {&chart, &frame, &tide, &tideFrame}};
    LiveSession session{activity, settings, recorder, clock, trace};

    SessionRig()
    {
        drawReadingsOn(session, trace);
        // As the window does: what was plotted is drawn once per step.
        QObject::connect(&session, &LiveSession::chartChanged, [this] { liveChart.drawPending(); });
    }

    // The session records through `control`, which writes every reading after the chart has it.
    void record(RecordingControl &control)
    {
        session.setRecordingControl(&control);
        recordReadingsWith(session, control);
    }

    // Moves the clock `ms` milliseconds, stepping every `stepMs` as the
    // session's timer would, and draws what each step plotted.
    void runFor(std::int64_t ms, std::int64_t stepMs = 1)
    {
        for (std::int64_t t = 0; t < ms; t += stepMs) {
            clock.advance(stepMs);
            session.step();
            liveChart.drawPending();
        }
    }
};

} // namespace zelvane::test
