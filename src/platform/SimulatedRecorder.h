#pragma once

#include "platform/Recorder.h"

#include <cstdint>

namespace zelvane {

// Stands in for the recorder when none is attached. Each ReadData call is one
// reading at the nominal 100 per second: a slow tide on channel 2, ripples on
// channel 1 riding the centre line, and now and then a spike of several grid
// squares, so that the chart, the lamps and the peak search have something to
// show. Deterministic for a given seed.
class SimulatedRecorder : public Recorder
{
public:
    explicit SimulatedRecorder(std::uint32_t seed = 20261212u);

    void StartDevice() override { m_started = true; }
    void StopDevice() override { m_started = false; }
    void SetGain(int channel, int gainCode) override;
    void ReadData(SampleSlots &buffer) override;
    void LEDon() override { m_led = true; }
    void LEDoff() override { m_led = false; }

    bool started() const { return m_started; }
    bool ledOn() const { return m_led; }
    std::int64_t readingsTaken() const { return m_count; }

private:
    double noise();

    std::uint32_t m_rng;
    std::int64_t m_count = 0;
    int m_spikeLeft = 0;
    double m_spikeHeight = 0;
    double m_walk = 0;
    bool m_started = false;
    bool m_led = false;
};

} // namespace zelvane
