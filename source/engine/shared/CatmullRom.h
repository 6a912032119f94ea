#pragma once

// Fractional-delay read of a circular buffer with a four-point Catmull-Rom
// cubic. It is cheap, passes through the stored samples (an integer delay
// reads a sample exactly) and is exact for straight lines, which keeps slow
// delay sweeps free of the zipper that linear interpolation leaves in the
// highs.

#include <cmath>

namespace larchmere
{
// Where a read lands: the four tap indices, wrapped, and the fraction between
// the middle two. Buffers of the same length read at the same delay share it.
struct CatmullRomTaps
{
    int k0, k1, k2, k3;
    float t;
};

// The sample a read `delay` samples behind `readIndex` starts from, before
// any wrapping, and the fraction past it.
struct CatmullRomPosition
{
    int k;
    float t;
};

inline CatmullRomPosition catmullRomPosition (int readIndex, double delay) noexcept
{
    const double position = static_cast<double> (readIndex) - delay;
    // floor, without the library call: truncation rounds negatives up.
    int k = static_cast<int> (position);
    if (static_cast<double> (k) > position)
        --k;
    return { k, static_cast<float> (position - k) };
}

// The taps for a read `delay` samples behind `readIndex` in a buffer of
// `length` (at least 4). Every tap index wraps into 0 .. length - 1.
inline CatmullRomTaps catmullRomTaps (int length, int readIndex, double delay) noexcept
{
    auto [k, t] = catmullRomPosition (readIndex, delay);

    // The engine's reads land within one buffer length of the writer, so one
    // add or subtract wraps them; the loops only guard odd callers.
    while (k < 0)
        k += length;
    while (k >= length)
        k -= length;

    return { k == 0 ? length - 1 : k - 1,
             k,
             k + 1 < length ? k + 1 : k + 1 - length,
             k + 2 < length ? k + 2 : k + 2 - length,
             t };
}

inline float catmullRomCubic (float y0, float y1, float y2, float y3, float t) noexcept
{
    return y1 + t * ((y2 - y0) * 0.5f +
                     t * (y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3 + t * ((y3 - y0) * 0.5f + 1.5f * (y1 - y2))));
}

inline float catmullRomAt (const float* buffer, const CatmullRomTaps& taps) noexcept
{
    return catmullRomCubic (buffer[taps.k0], buffer[taps.k1], buffer[taps.k2], buffer[taps.k3], taps.t);
}

// Reads `buffer` (length `length`, at least 4) at `delay` samples behind
// `readIndex`. A read whose four taps lie in a row inside the storage, as
// all but a few in a long buffer do, skips the wrapping of each tap; it
// reads the same four samples at the same fraction either way.
inline float catmullRomRead (const float* buffer, int length, int readIndex, double delay) noexcept
{
    const auto [k, t] = catmullRomPosition (readIndex, delay);
    if (k >= 1 && k + 2 < length)
    {
        const float* taps = buffer + (k - 1);
        return catmullRomCubic (taps[0], taps[1], taps[2], taps[3], t);
    }
    return catmullRomAt (buffer, catmullRomTaps (length, readIndex, delay));
}
} // namespace larchmere
