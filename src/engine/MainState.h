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

    // Time-scale tables; entry 0 holds the highest index the buttons reach.
    std::array<double, 21> secondsTable{};
    std::int16_t idxSeconds = 8;
    std::array<double, 21> zoomTable{};
    std::int16_t idxZoom = 2;

    // Numbers of the boxes that running loops read on every pass. The window
    // writes them as the user types (text that is not a number counts as 0).
    double nsampleSec = 100;        // readings per second
    double secondsPerScreen = 20;   // width of the chart in seconds
    double xZoom = 1;               // horizontal zoom factor
    double secondsPerSquare = 1;    // seconds one grid square spans
    double playbackSpeed = 4;       // playback delay, 0 (fastest) to 8
    bool durationEnabled = false;   // the session ends after durationMinutes
    double durationMinutes = 0;     // a scheduled cycle's length
    bool recordRequested = false;   // the session was started to record
    std::int64_t sampleCount = 0;   // readings taken or played this session

    // Chart captions written by the caption update.
    QString captionScreen;  // "20 Secondi per grafico"
    QString captionSquare;  // "1 Secondi per quadretto"

    // Playback.
    std::int32_t recordCount = 0;
    bool jumpPending = false;
    bool scrollFromUser = true;
    QString fileInfoText;
};

} // namespace zelvane
