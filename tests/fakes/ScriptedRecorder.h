#pragma once

#include "platform/Recorder.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace zelvane::test {

// Hands out scripted readings and logs every call, e.g. "SetGain 1 5".
class ScriptedRecorder : public Recorder
{
public:
    // Reading k (0-based) gives (increspature, marea); the default is a ramp.
    std::function<std::pair<int, int>(long long)> source = [](long long k) {
        return std::pair<int, int>{static_cast<int>(k % 256), static_cast<int>((k * 7) % 256)};
    };
    QStringList calls;
    long long reads = 0;

    void StartDevice() override { calls << QStringLiteral("StartDevice"); }
    void StopDevice() override { calls << QStringLiteral("StopDevice"); }
    void SetGain(int channel, int gain) override
    {
        calls << QStringLiteral("SetGain %1 %2").arg(channel).arg(gain);
    }
    void ReadData(SampleSlots &buffer) override
    {
        const auto [a, b] = source(reads++);
        buffer[2] = a;
        buffer[3] = b;
    }
    void LEDon() override { calls << QStringLiteral("LEDon"); }
    void LEDoff() override { calls << QStringLiteral("LEDoff"); }
};

} // namespace zelvane::test
