/*
 * Keeps the delay at least one sample long, so lengths below 1 become 1.
 */
#include "engine/echo/AllpassDiffuser.h"

#include <algorithm>

namespace larchmere
{
void AllpassDiffuser::prepare (int lengthInSamples)
{
    delay.prepare (std::max (1, lengthInSamples));
}

void AllpassDiffuser::reset() noexcept
{
    delay.reset();
}
} // namespace larchmere
