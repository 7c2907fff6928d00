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
    std::int16_t samplesPerRecord = 512;
    std::int16_t fullScaleVolt = 6;

    // Chart drawing. displayedRecord is the record whose readings began the
    // screen now drawn, whichever activity draws it: marks set on the chart
    // go onto it. The recording's record buffer and counter are its writer's
    // (RecordWriter), the playback's place in its file is the playback's,
    // the sweep across the screen is the chart trace's.
    std::int32_t displayedRecord = 0;
    std::uint32_t colourIncrespature = 65535;   // yellow
    std::uint32_t colourMarea = 16777215;       // white
    bool separateTideChart = false;
    std::array<bool, 2> channelEnabled{true, true}; // increspature, marea drawn

    // Alert lamps (index 0 is the top lamp) and the live trigger.
    std::array<bool, 5> alertLit{};
    std::array<bool, 5> alertPermLit{};
    bool triggerEnabled = false;   // "attiva trig": peaks drawn in orange
    int triggerSquares = 3;        // squares a peak must pass, 0 when none is chosen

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
