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
    // (RecordWriter), the playback's place in its file is the playback's.
    std::int32_t displayedRecord = 0;
    std::int16_t xStep = 6;
    double xCurrent = 0;
    double xPrev = 0;
    double yPrevIncrespature = 0;
    double yPrevMarea = 0;
    std::int32_t yIncrespature = 0;
    std::int32_t yMarea = 0;
    std::uint32_t colourIncrespature = 65535;   // yellow
    std::uint32_t colourMarea = 16777215;       // white
    bool separateTideChart = false;
    std::array<bool, 2> channelEnabled{true, true}; // ch_channel(0), ch_channel(1)

    // Alert lamps (index 0 is the top lamp) and the live trigger.
    std::array<bool, 5> alertLit{};
    std::array<bool, 5> alertPermLit{};
    bool triggerEnabled = false;   // ch_trigger
    int triggerSquares = 3;        // selected item of lst_trigger, 0 when none

    // Flags of the running loop.
    bool sessionStopped = true;
    bool paused = false;
    bool recording = false;
    bool wavRecording = false;
    bool markPending = false;

    // Time-scale tables; entry 0 holds the highest index the buttons reach.
    std::array<double, 21> secondsTable{};
    std::int16_t idxSeconds = 8;
    std::array<double, 21> zoomTable{};
    std::int16_t idxZoom = 2;

    // Numbers of the boxes that running loops read on every pass. The window
    // writes them as the user types (text that is not a number counts as 0).
    double nsampleSec = 100;        // readings per second
    double secondsPerScreen = 20;   // tx_Secondi
    double xZoom = 1;               // tx_Xzoom
    double secondsPerSquare = 1;    // tx_sec_quadretto
    double playbackSpeed = 4;       // txt_velocita
    double secondsPerScreenOld = 4; // tx_Secondi_old
    int dial1 = 20;                 // hidden knob Dial1
    int dial2 = 4000;               // hidden knob Dial2
    bool durationEnabled = false;   // chkDurata
    double durationMinutes = 0;     // txt_durata
    bool recordRequested = false;   // ch_attivaRecording
    bool fourierEnabled = true;     // ckFourier
    std::int64_t sampleCount = 0;   // txNcampioni

    // Chart captions written by the caption update.
    QString captionScreen;  // tx_secondi_grafico
    QString captionSquare;  // tx_sec_quadretto_griglia

    // Playback.
    std::int32_t recordCount = 0;
    bool jumpPending = false;
    bool scrollFromUser = true;
    QString fileInfoText;

    // The current recording: the last path and title chosen in the file dialog.
    QString fileName;
    QString fileTitle;
    QString recordingBaseName;
    QString wavPathIncrespature;
    QString wavPathMarea;
};

} // namespace zelvane
