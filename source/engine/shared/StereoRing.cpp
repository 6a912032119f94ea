/*
 * Sizes and zeroes two channels of equal length, since they share one write index; prepare must
 * run before any write, as the storage starts empty.
 */
#include "engine/shared/StereoRing.h"

#include <algorithm>

namespace larchmere
{
namespace
{
constexpr int kMinLength = 4; // a Catmull-Rom read spans four samples
} // namespace

void StereoRing::prepare (int newLength)
{
    length = std::max (newLength, kMinLength);
    for (auto& channel : samples)
        channel.assign (size_t (length), 0.0f);
    writePosition = 0;
}

void StereoRing::clear() noexcept
{
    for (auto& channel : samples)
        std::fill (channel.begin(), channel.end(), 0.0f);
}

// Returns to the state prepare left, without allocating.
void StereoRing::rewind() noexcept
{
    clear();
    writePosition = 0;
}
} // namespace larchmere
