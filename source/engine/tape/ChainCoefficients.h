#pragma once

// The record and playback chains' filter coefficients held as the sample type
// itself. For the two-lane type each coefficient then already sits in both
// lanes: the run loop multiplies straight from memory, where a double would
// have to be loaded and duplicated into both lanes at every use, and again
// after every store, since a store through a double pointer may alias it. The
// arithmetic is that of processFirstOrder and processBiquad, in the same
// order, so each lane rounds exactly as the double form does.

#include "engine/shared/Biquad.h"
#include "engine/shared/FirstOrderFilter.h"
#include "engine/shared/Lanes.h"

#include <type_traits>

namespace larchmere
{
template <typename Sample>
struct FirstOrderTaps
{
    Sample b0 = Sample (1.0);
    Sample b1 = Sample (0.0);
    Sample a1 = Sample (0.0);

    // From a design, or from the taps of another sample type.
    template <typename Coefficients>
    static FirstOrderTaps from (const Coefficients& c) noexcept
    {
        return { Sample (c.b0), Sample (c.b1), Sample (c.a1) };
    }
};

template <typename Sample>
struct BiquadTaps
{
    Sample b0 = Sample (1.0);
    Sample b1 = Sample (0.0);
    Sample b2 = Sample (0.0);
    Sample a1 = Sample (0.0);
    Sample a2 = Sample (0.0);

    template <typename Coefficients>
    static BiquadTaps from (const Coefficients& c) noexcept
    {
        return { Sample (c.b0), Sample (c.b1), Sample (c.b2), Sample (c.a1), Sample (c.a2) };
    }
};

template <typename Sample>
inline Sample processFirstOrder (const FirstOrderTaps<Sample>& c, FirstOrderState<Sample>& s, Sample x) noexcept
{
    const Sample y = c.b0 * x + c.b1 * s.x1 - c.a1 * s.y1;
    s.x1 = x;
    s.y1 = y;
    return y;
}

template <typename Sample>
inline Sample processBiquad (const BiquadTaps<Sample>& c, BiquadState<Sample>& s, Sample x) noexcept
{
    const Sample y = c.b0 * x + s.s1;
    s.s1 = c.b1 * x - c.a1 * y + s.s2;
    s.s2 = c.b2 * x - c.a2 * y;
    return y;
}

// A chain's coefficient set in both forms: `single` as designed, `lanes` the
// same values in both lanes. Each sample type reads its own with get().
template <template <typename> class Set>
struct PerSampleType
{
    Set<double> single;
    Set<fastmath::Double2> lanes;

    template <typename Sample>
    const Set<Sample>& get() const noexcept
    {
        if constexpr (std::is_same_v<Sample, double>)
            return single;
        else
            return lanes;
    }
};
} // namespace larchmere
