#pragma once

// The playback heads: one, or two or three at whole multiples of the delay
// time, summed at equal power so adding heads does not make the echo louder.

#include "engine/shared/InstructionSet.h"
#include "engine/shared/RingBuffer.h"

#include <algorithm>
#include <array>

namespace larchmere
{
class HeadReader
{
public:
    static constexpr int kNumChoices = 4; // "1", "1+2", "2+3", "1+2+3"

    void setChoice (int choice) noexcept;
    bool isSingleHead() const noexcept { return choice == 0; }

    // The heads' sum at delays k x headDelay - compensation, each kept within
    // [minDelay, maxDelay], read from the line for the sample `offset` past
    // its writer. Inline, so the echo's read loop keeps its own build.
    LARCHMERE_KERNEL inline float read (const RingBuffer& line,
                                        int offset,
                                        double headDelay,
                                        double compensation,
                                        double minDelay,
                                        double maxDelay) const noexcept
    {
        const auto& head = kHeads[size_t (choice)];
        auto sum = 0.0f;
        for (int h = 0; h < head.count; ++h)
        {
            const auto delay =
                std::clamp (double (head.multipliers[size_t (h)]) * headDelay - compensation, minDelay, maxDelay);
            sum += line.read (offset, delay);
        }
        return sum * head.gain;
    }

private:
    struct Heads
    {
        int count;
        std::array<int, 3> multipliers;
        float gain; // 1 / sqrt (count): equal power
    };
    static constexpr std::array<Heads, kNumChoices> kHeads { {
        { 1, { 1, 0, 0 }, 1.0f },
        { 2, { 1, 2, 0 }, 0.70710678f },
        { 2, { 2, 3, 0 }, 0.70710678f },
        { 3, { 1, 2, 3 }, 0.57735027f },
    } };

    int choice = 0;
};
} // namespace larchmere
