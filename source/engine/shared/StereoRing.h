#pragma once

// A short circular buffer of two channels with one writer: both channels are
// written at the same index and read through the same Catmull-Rom taps, so a
// stereo read costs one tap computation and one wrap of the writer. The
// tape's own loop is one of these. Forgetting zeroes the storage, which
// suits rings of milliseconds; the engine's seconds-long lines forget by
// counting instead (RingBuffer).

#include "engine/shared/CatmullRom.h"
#include "engine/shared/InstructionSet.h"

#include <vector>

namespace larchmere
{
class StereoRing
{
public:
    static constexpr int kChannels = 2;

    // Sizes the storage (at least 4 samples), zeroes it and puts the writer at
    // the start; the only call that allocates.
    void prepare (int length);

    // Zeroes both channels; the writer stays where it is.
    void clear() noexcept;

    // Clears and moves the writer back to the start.
    void rewind() noexcept;

    int getLength() const noexcept { return length; }

    // Stores x for a channel at the writer, which stays until advance().
    LARCHMERE_KERNEL inline void write (int channel, float x) noexcept { samples[channel][size_t (writePosition)] = x; }

    // Moves the writer on by one.
    LARCHMERE_KERNEL inline void advance() noexcept
    {
        if (++writePosition == length)
            writePosition = 0;
    }

    // Where a read `delay` samples behind the writer lands, for both
    // channels; delay 0 is the sample at the writer.
    LARCHMERE_KERNEL inline CatmullRomTaps tapsAt (double delay) const noexcept
    {
        return catmullRomTaps (length, writePosition, delay);
    }

    LARCHMERE_KERNEL inline float read (int channel, const CatmullRomTaps& taps) const noexcept
    {
        return catmullRomAt (samples[channel].data(), taps);
    }

    // The sample written `age` (0 .. length - 1) writes before the one at
    // the writer.
    LARCHMERE_KERNEL inline float sampleAt (int channel, int age) const noexcept
    {
        const auto index = writePosition - age;
        return samples[channel][size_t (index < 0 ? index + length : index)];
    }

private:
    std::vector<float> samples[kChannels];
    int length = 0;
    int writePosition = 0;
};
} // namespace larchmere
