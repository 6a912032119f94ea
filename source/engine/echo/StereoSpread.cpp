#include "engine/echo/StereoSpread.h"

#include "engine/shared/EngineConstants.h"
#include "engine/shared/EngineSpec.h"

#include <algorithm>
#include <cmath>

namespace larchmere
{
namespace
{
constexpr double kPowerSeconds = 1.5;
constexpr float kMinMidPower = 1.0e-12f;
constexpr float kMaxLoudnessGain = 2.0f;
} // namespace

void StereoSpread::prepare (const EngineSpec& spec) noexcept
{
    sampleRate = spec.sampleRate;
    powerCoefficient = float (1.0 - std::exp (-1.0 / (kPowerSeconds * sampleRate)));
    rewind();
}

void StereoSpread::rewind() noexcept
{
    driftPhase = 0.0;
    reset();
}

void StereoSpread::reset() noexcept
{
    midPower = 0.0f;
    stereoPower = 0.0f;
}

void StereoSpread::spread (int nc, const float* y, float w, bool isPingPong, float* out) noexcept
{
    if (nc < 2)
    {
        out[0] = y[0];
        return;
    }

    if (isPingPong)
    {
        const auto a = (1.0f + w) * 0.5f;
        const auto b = (1.0f - w) * 0.5f;
        out[0] = a * y[0] + b * y[1];
        out[1] = b * y[0] + a * y[1];
        return;
    }

    // The spread decorrelates the sides, which lowers the mid; tracking the
    // two powers and lifting the mid keeps the echoes as loud in mono.
    const auto mid = (y[0] + y[1]) * 0.5f;
    const auto side = (y[0] - y[1]) * 0.5f;
    midPower += (mid * mid - midPower) * powerCoefficient;
    stereoPower += ((y[0] * y[0] + y[1] * y[1]) * 0.5f - stereoPower) * powerCoefficient;
    auto k = 1.0f;
    if (w > 0.0f && midPower > kMinMidPower)
        k = std::clamp (std::sqrt (stereoPower / midPower), 1.0f, kMaxLoudnessGain);
    out[0] = k * mid + side;
    out[1] = k * mid - side;
}
} // namespace larchmere
