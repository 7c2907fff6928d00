#pragma once

#include "core/RecordingFile.h"
#include "platform/Recorder.h"

#include <QString>

#include <array>
#include <cstdint>

namespace zelvane {

// The two flags of the running loop that are still shared: the Stop buttons,
// Pause, a mark's comment and the peak search write them, and the engine
// whose loop runs reads them at its next pass. Pause is a latch of its own:
// it may be set while nothing runs.
struct MainState
{
    bool sessionStopped = true;
    bool paused = false;
};

} // namespace zelvane
