#pragma once

// A circular buffer of float samples with one writer, read behind it: the
// tape loop, the reverse recordings, the octave shifter's input and the
// diffusers' delays are all one of these.
//
// Forgetting what it holds costs the same at any length. The engine forgets
// its four-second lines at the end of every mode fade and after a non-finite
// sample; zeroing them there would write megabytes inside one callback (12 MB
// at 192 kHz). Instead reset() counts the samples pushed since, and every
// older sample reads as zero until the writer has gone once round and
// overwritten them. Only the few samples just behind the writer are zeroed,
// so an interpolated read that straddles the boundary sees what a cleared
// buffer would hold there: the reads come out exactly as from zeroed storage.

#include "engine/shared/CatmullRom.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace larchmere
{
class RingBuffer
{
public:
    // Sizes the storage (at least one sample), zeroes it and puts the writer
    // at the start; the only call that allocates.
    void prepare (int length);

    // From now on every stored sample reads as zero.
    void reset() noexcept;

    // Resets and moves the writer back to the start of the storage.
    void rewind() noexcept;

    int getLength() const noexcept { return length; }

    // Stores x at the writer and moves the writer on by one.
    void push (float x) noexcept
    {
        samples[size_t (writePosition)] = x;
        if (++writePosition == length)
            writePosition = 0;
        if (remembered < length && ++remembered >= length - kInterpolationGuard)
            remembered = kEverything;
    }

    // Pushes `count` samples, oldest first, as that many calls of push (x)
    // would; a copy per stretch of storage the writer passes.
    void push (const float* x, int count) noexcept
    {
        while (count > 0)
        {
            const auto run = oldestRun (count);
            std::copy_n (x, run.count, run.samples);
            advance (run.count);
            x += run.count;
            count -= run.count;
        }
    }

    // A stretch of the storage, which a caller may overwrite.
    struct Run
    {
        float* samples;
        int count;
    };

    // The oldest stored samples, oldest first: the next `count` ones the
    // writer will overwrite, or as many of them as lie before the end of the
    // storage. They read as what was pushed a length ago only while the
    // buffer remembers everything (after a reset, what it forgot still lies
    // there). Writing new samples over them in place and then advancing by
    // as many pushes them.
    Run oldestRun (int count) noexcept
    {
        return { samples.data() + writePosition, std::min (count, length - writePosition) };
    }

    // Moves the writer on by `count`, at most as far as the end of the
    // storage, as that many pushes of what the storage now holds there.
    void advance (int count) noexcept
    {
        writePosition += count;
        if (writePosition == length)
            writePosition = 0;
        // From a count below the guard, the count that push() would reach
        // one push at a time, or everything once it would pass the guard.
        if (remembered < length)
        {
            remembered += count;
            if (remembered >= length - kInterpolationGuard)
                remembered = kEverything;
        }
    }

    // Whether every stored sample reads as itself: until a reset, and again
    // once the writer has gone round since.
    bool remembersEverything() const noexcept { return remembered == kEverything; }

    // The sample pushed `age` pushes ago: 1 is the newest, length the oldest.
    float sampleAt (int age) const noexcept
    {
        if (age > remembered)
            return 0.0f;
        const auto index = writePosition - age;
        return samples[size_t (index < 0 ? index + length : index)];
    }

    // Catmull-Rom read `delay` samples behind the point `offset` samples past
    // the writer (an offset lets a caller read for sample j of a sub-block
    // before pushing it). The read must lie behind the writer and within the
    // storage: 2 <= delay - offset <= length - 2.
    float read (int offset, double delay) const noexcept
    {
        // The oldest tap lies 1 + ceil (delay - offset) pushes back; past the
        // zeroed guard, all four taps are forgotten.
        if (delay - double (offset) > double (remembered + kInterpolationGuard - 1))
            return 0.0f;
        return catmullRomRead (samples.data(), length, writePosition + offset, delay);
    }

    // The newest `count` (<= length) samples, oldest first.
    void copyNewest (float* destination, int count) const noexcept;

private:
    // A Catmull-Rom read spans four samples, so its oldest tap reaches three
    // past the newest one it needs.
    static constexpr int kInterpolationGuard = 3;
    static constexpr int kEverything = std::numeric_limits<int>::max() / 2;

    std::vector<float> samples = std::vector<float> (1, 0.0f);
    int length = 1;
    int writePosition = 0;
    // The newest samples that read as themselves; kEverything once every
    // sample the writer has not overwritten since the last reset is zero.
    int remembered = kEverything;
};
} // namespace larchmere
