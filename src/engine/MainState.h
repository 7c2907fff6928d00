#pragma once

#include "core/RecordingFile.h"
#include "platform/Recorder.h"

#include <QString>

#include <array>
#include <cstdint>

namespace zelvane {

// The main window's shared state. The window owns it; the engines hold a
// reference and read it on every pass, so a flag or number changed between
// two passes applies from the next one. Names follow the rest of the program.
struct MainState
{
    // Readings.
    Recorder::SampleSlots sampleBuffer{};
    std::int16_t idxIncrespature = 2;
    std::int16_t idxMarea = 3;

    // Flags of the running loop.
    bool sessionStopped = true;
    bool paused = false;
    bool recording = false;
    bool markPending = false;

    // The session's own flags.
    bool recordRequested = false;   // the session was started to record
    std::int64_t sampleCount = 0;   // readings taken or played this session
};

} // namespace zelvane
