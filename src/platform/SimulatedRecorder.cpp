#include "platform/SimulatedRecorder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zelvane {

SimulatedRecorder::SimulatedRecorder(std::uint32_t seed)
    : m_rng(seed ? seed : 1u)
{
}

void SimulatedRecorder::SetGain(int, int)
{
    // Only the 6 V range is ever used; the simulated signal is scaled for it.
}

double SimulatedRecorder::noise()
{
    // xorshift32: cheap, repeatable, good enough for a plausible signal.
    m_rng ^= m_rng << 13;
    m_rng ^= m_rng >> 17;
    m_rng ^= m_rng << 5;
    return (m_rng / 4294967296.0) * 2.0 - 1.0;
}

void SimulatedRecorder::ReadData(SampleSlots &buffer)
{
    constexpr double kRate = 100.0;
    const double t = m_count / kRate;
    const double twoPi = 2.0 * std::numbers::pi;
    ++m_count;

    // Tide: a few minutes per swing, a slower drift on top, a wandering offset.
    m_walk = std::clamp(m_walk + noise() * 0.05, -12.0, 12.0);
    const double tide = 128.0 + 38.0 * std::sin(twoPi * t / 240.0)
                        + 14.0 * std::sin(twoPi * t / 1100.0 + 1.3) + m_walk;

    // Ripples: small fast waves with a beat, plus jitter.
    double ripple = 128.0 + 9.0 * std::sin(twoPi * t / 3.1) * (0.6 + 0.4 * std::sin(twoPi * t / 47.0))
                    + 4.0 * std::sin(twoPi * t / 0.7) + noise() * 2.5;

    // Spikes: about one every forty seconds, up or down, two to four squares and
    // more, decaying over a fraction of a second.
    if (m_spikeLeft == 0 && noise() > 0.9995) {
        m_spikeLeft = 40;
        const double squares = 2.5 + (noise() + 1.0) * 1.2;
        m_spikeHeight = (noise() > 0 ? 1.0 : -1.0) * squares * 25.6;
    }
    if (m_spikeLeft > 0) {
        ripple += m_spikeHeight * (m_spikeLeft / 40.0);
        --m_spikeLeft;
    }

    auto toReading = [](double v) { return static_cast<std::int32_t>(std::clamp(std::lround(v), 0L, 255L)); };
    buffer[2] = toReading(ripple);
    buffer[3] = toReading(tide);
}

} // namespace zelvane
