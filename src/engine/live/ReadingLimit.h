#pragma once

#include "platform/Recorder.h"

#include <cstdint>
#include <functional>

namespace zelvane {

// Ends a session after exactly the readings it was armed with: when the
// recorder is asked for one more, `onLimit` runs instead of that reading
// being taken. A device that paces itself hands over every line it sent,
// and a machine that falls behind a timed recorder catches up on a second
// of readings, so counting them, not watching a timer, gives the same
// recording however busy the machine is. Unarmed, it passes everything on.
class ReadingLimit : public Recorder
{
public:
    explicit ReadingLimit(Recorder &inner) : m_inner(inner) {}
    void arm(std::int64_t readings, std::function<void()> onLimit);

    void StartDevice() override { m_inner.StartDevice(); }
    void StopDevice() override { m_inner.StopDevice(); }
    void SetGain(int channel, int gainCode) override { m_inner.SetGain(channel, gainCode); }
    void ReadData(SampleSlots &buffer) override;
    void LEDon() override { m_inner.LEDon(); }
    void LEDoff() override { m_inner.LEDoff(); }
    bool paced() const override { return m_inner.paced(); }
    bool usable() const override { return m_inner.usable(); }
    QString identity() const override { return m_inner.identity(); }
    long long linesSkipped() const override { return m_inner.linesSkipped(); }
    void takeEnvironment(std::vector<EnvironmentReading> &out) override { m_inner.takeEnvironment(out); }
    void takeReadings(std::vector<TimedReading> &out) override;

private:
    Recorder &m_inner;
    std::int64_t m_left = -1;
    std::function<void()> m_onLimit;
};

} // namespace zelvane
