#pragma once

#include <array>
#include <cstdint>

namespace zelvane {

// The two-channel plant recorder as the program drives it. Results are never
// examined: a recorder that fails simply leaves the buffer as it was.
class Recorder
{
public:
    // ReadData fills eleven 32-bit slots; slot 2 carries channel 1 (increspature)
    // and slot 3 channel 2 (marea), each 0..255. The others are not read.
    using SampleSlots = std::array<std::int32_t, 11>;

    virtual ~Recorder() = default;
    virtual void StartDevice() = 0;
    virtual void StopDevice() = 0;
    // channel 1..4, gain code 1, 2, 5 or 10 ("30v", "15v", "6v", "3v").
    virtual void SetGain(int channel, int gainCode) = 0;
    virtual void ReadData(SampleSlots &buffer) = 0;
    virtual void LEDon() = 0;
    virtual void LEDoff() = 0;
};

} // namespace zelvane
