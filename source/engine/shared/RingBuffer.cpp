/*
 * Manages the storage and the count of samples that still read as themselves. Reads older than
 * that count give zero, so reset clears only the guard behind the writer.
 */
#include "engine/shared/RingBuffer.h"

#include <algorithm>

namespace larchmere
{
void RingBuffer::prepare (int newLength)
{
    length = std::max (1, newLength);
    samples.assign (size_t (length), 0.0f);
    writePosition = 0;
    remembered = kEverything;
}

void RingBuffer::reset() noexcept
{
    auto index = writePosition;
    for (int i = 0; i < std::min (kInterpolationGuard, length); ++i)
    {
        index = index == 0 ? length - 1 : index - 1;
        samples[size_t (index)] = 0.0f;
    }
    // A buffer no longer than the guard has just been zeroed whole.
    remembered = length > kInterpolationGuard ? 0 : kEverything;
}

void RingBuffer::rewind() noexcept
{
    // The writer moves first, so that reset zeroes the guard behind its new place, at the end of
    // the storage.
    writePosition = 0;
    reset();
}

void RingBuffer::copyNewest (float* destination, int count) const noexcept
{
    const auto kept = std::min (count, remembered);
    const auto forgotten = count - kept;
    std::fill (destination, destination + forgotten, 0.0f);

    // With length 10, the writer at 2 and 5 kept, start wraps to 7: three samples come from 7 to
    // 9, two from 0 and 1.
    auto start = writePosition - kept;
    if (start < 0)
        start += length;
    const auto firstRun = std::min (kept, length - start);
    std::copy_n (samples.data() + start, firstRun, destination + forgotten);
    std::copy_n (samples.data(), kept - firstRun, destination + forgotten + firstRun);
}
} // namespace larchmere
