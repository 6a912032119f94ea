#pragma once

// The playback heads: one, or two or three at whole multiples of the delay
// time, summed at equal power so adding heads does not make the echo louder.

#include "engine/shared/RingBuffer.h"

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
    // its writer.
    float read (const RingBuffer& line,
                int offset,
                double headDelay,
                double compensation,
                double minDelay,
                double maxDelay) const noexcept;

private:
    int choice = 0;
};
} // namespace larchmere
