#pragma once

// One Schroeder allpass section of the diffusion chain that smears the
// octave-up copy in the "Octave" mode into a shimmer instead of a second,
// distinct echo. Flat in magnitude, so chaining six of them changes only the
// phase (and so the time structure) of the signal.

#include <cstddef>
#include <vector>

namespace larchmere
{
class AllpassDiffuser
{
public:
    static constexpr float kGain = 0.68f;

    // Sizes the buffer; the only call that allocates.
    void prepare (int lengthInSamples);
    void reset() noexcept;

    float processSample (float x) noexcept
    {
        const auto delayed = buffer[std::size_t (index)];
        const auto v = x + kGain * delayed;
        const auto y = delayed - kGain * v;
        buffer[std::size_t (index)] = v;
        if (++index >= int (buffer.size()))
            index = 0;
        return y;
    }

private:
    std::vector<float> buffer = std::vector<float> (1, 0.0f);
    int index = 0;
};
} // namespace larchmere
