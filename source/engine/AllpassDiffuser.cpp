/*
 * Sizes and clears the ring whose length sets the section's delay, at least one sample long.
 */
#include "engine/AllpassDiffuser.h"

#include <algorithm>

namespace larchmere
{
void AllpassDiffuser::prepare (int lengthInSamples)
{
    buffer.assign (size_t (std::max (1, lengthInSamples)), 0.0f);
    index = 0;
}

void AllpassDiffuser::reset() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    index = 0;
}
} // namespace larchmere
