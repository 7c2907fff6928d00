#pragma once

#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace zelvane {

// One reading of a device that sends at its own pace, as it arrived.
struct TimedReading
{
    int increspature = 0;
    int marea = 0;
    // How long before it was handed over its line came, in milliseconds:
    // the taker's clock need not be the recorder's.
    std::int64_t ageMs = 0;
    // Readings the device numbered but that never came before this one: 0 in
    // sequence (or when the device sends no numbers), -1 when the number
    // went back (the device started again) and the count is unknown.
    std::int64_t missedBefore = 0;
};

// Values of the plant's surroundings that a device sent, as they arrived:
// by name, "T" temperature in degrees Celsius, "H" relative humidity in
// percent, "L" light in lux, or any other name the device gives.
struct EnvironmentReading
{
    QList<std::pair<QString, double>> values;
    std::int64_t ageMs = 0; // as TimedReading::ageMs
};

// Whether a value is one a sensor can give: T from -40 to 70 degrees, H from
// 0 to 100 %, L from 0 to 200000 lux; any value of another name. Values
// outside are kept, and flagged.
inline bool plausibleEnvironmentValue(const QString &name, double value)
{
    if (name == QLatin1String("T"))
        return value >= -40 && value <= 70;
    if (name == QLatin1String("H"))
        return value >= 0 && value <= 100;
    if (name == QLatin1String("L"))
        return value >= 0 && value <= 200000;
    return true;
}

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

    // A recorder that paces itself hands over its readings instead of being
    // read on a timer: takeReadings appends every reading that arrived since
    // the last call (or since ReadData), oldest first, each exactly once.
    // Only called on the thread that drives the recorder.
    virtual bool paced() const { return false; }
    virtual void takeReadings(std::vector<TimedReading> &) {}
    // False while the recorder is known to be unusable (a device lost, gone
    // silent or never opened); it has said why when it found out.
    virtual bool usable() const { return true; }
    // What the recorder is known by, the same after a replug; for the
    // ledger beside a recording.
    virtual QString identity() const { return QStringLiteral("simulato"); }
    // Lines the device sent that were not readings, since it was started.
    virtual long long linesSkipped() const { return 0; }
    // Appends the environment values that arrived since the last call.
    virtual void takeEnvironment(std::vector<EnvironmentReading> &) {}
};

} // namespace zelvane
