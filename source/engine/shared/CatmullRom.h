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

// The taps for a read `delay` samples behind `readIndex` in a buffer of
// `length` (at least 4). Every tap index wraps into 0 .. length - 1.
inline CatmullRomTaps catmullRomTaps (int length, int readIndex, double delay) noexcept
{
    const double position = static_cast<double> (readIndex) - delay;
    // floor, without the library call: truncation rounds negatives up.
    int k = static_cast<int> (position);
    if (static_cast<double> (k) > position)
        --k;
    const float t = static_cast<float> (position - k);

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

inline float catmullRomAt (const float* buffer, const CatmullRomTaps& taps) noexcept
{
    const float y0 = buffer[taps.k0];
    const float y1 = buffer[taps.k1];
    const float y2 = buffer[taps.k2];
    const float y3 = buffer[taps.k3];
    const float t = taps.t;

    return y1 + t * ((y2 - y0) * 0.5f +
                     t * (y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3 + t * ((y3 - y0) * 0.5f + 1.5f * (y1 - y2))));
}

// Reads `buffer` (length `length`, at least 4) at `delay` samples behind
// `readIndex`.
inline float catmullRomRead (const float* buffer, int length, int readIndex, double delay) noexcept
{
    return catmullRomAt (buffer, catmullRomTaps (length, readIndex, delay));
}
} // namespace larchmere
