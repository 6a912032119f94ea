#include "engine/echo/OctaveShimmer.h"

#include <cmath>

namespace larchmere
{
namespace
{
constexpr double kFeedbackCornerRatio = 0.1;
constexpr std::array<double, 6> kDiffuserMs { 7.3, 11.9, 17.7, 25.1, 33.9, 44.3 };
// The right channel's diffusers are longer, so the two sides decorrelate.
constexpr double kRightDiffuserStretch = 1.13;
} // namespace

void OctaveShimmer::prepare (const EngineSpec& spec)
{
    const auto sampleRate = spec.sampleRate;
    feedbackFilter.setLowPass (kFeedbackCornerRatio * sampleRate, kButterworthQ, sampleRate);
    // Staggered, so the two channels' frames are worked on in different
    // halves of the hop.
    shifters[0].prepare ({ sampleRate, 1, 1, spec.wideBuild });
    shifters[1].prepare ({ sampleRate, 1, 1, spec.wideBuild }, OctaveShifter::kStaggeredStart);
    for (size_t c = 0; c < diffusers.size(); ++c)
    {
        const auto stretch = c == 0 ? 1.0 : kRightDiffuserStretch;
        for (size_t i = 0; i < kDiffuserMs.size(); ++i)
            diffusers[c][i].prepare (int (std::round (kDiffuserMs[i] * 0.001 * sampleRate * stretch)));
    }
}

void OctaveShimmer::reset() noexcept
{
    feedbackFilter.reset();
    for (auto& shifter : shifters)
        shifter.reset();
    for (auto& channel : diffusers)
        for (auto& diffuser : channel)
            diffuser.reset();
}
} // namespace larchmere
