#pragma once

// A second-order IIR section in transposed direct form II, double precision,
// with the three audio-EQ-cookbook designs the echo path needs. The
// coefficient set is kept apart from the per-channel state so one design can
// drive both channels (and be compared or copied on its own).

#include "engine/shared/EngineConstants.h"
#include "engine/shared/InstructionSet.h"
#include "engine/shared/Lanes.h"

namespace larchmere
{
struct BiquadCoefficients
{
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;

    static BiquadCoefficients makeLowPass (double frequency, double q, double sampleRate) noexcept;
    static BiquadCoefficients makeHighPass (double frequency, double q, double sampleRate) noexcept;
    static BiquadCoefficients makePeaking (double frequency, double q, double gainDb, double sampleRate) noexcept;
};

// One channel's state (double), or both channels' in the lanes of a SIMD
// register.
template <typename Sample = double>
struct BiquadState
{
    Sample s1 = Sample (0.0);
    Sample s2 = Sample (0.0);
};

// Filters one sample through one state.
template <typename Sample>
inline Sample processBiquad (const BiquadCoefficients& c, BiquadState<Sample>& s, Sample x) noexcept
{
    const Sample y = c.b0 * x + s.s1;
    s.s1 = c.b1 * x - c.a1 * y + s.s2;
    s.s2 = c.b2 * x - c.a2 * y;
    return y;
}

// One coefficient set shared by up to two channels, each with its own state.
// The states sit side by side, so both channels can also run at once in the
// two lanes of one register (processPair), each lane as processSample gives it.
class Biquad
{
public:
    static constexpr int kMaxChannels = 2;

    void setCoefficients (const BiquadCoefficients& newCoefficients) noexcept { coefficients = newCoefficients; }
    void setLowPass (double frequency, double q, double sampleRate) noexcept;
    void setHighPass (double frequency, double q, double sampleRate) noexcept;

    const BiquadCoefficients& getCoefficients() const noexcept { return coefficients; }

    // Clears the states of every channel; the coefficients stay.
    void reset() noexcept;

    LARCHMERE_KERNEL inline double processSample (int channel, double x) noexcept
    {
        BiquadState<> state { s1[channel], s2[channel] };
        const double y = processBiquad (coefficients, state, x);
        s1[channel] = state.s1;
        s2[channel] = state.s2;
        return y;
    }

    // Both channels, lane by lane.
    LARCHMERE_KERNEL inline fastmath::Double2 processPair (fastmath::Double2 x) noexcept
    {
        BiquadState<fastmath::Double2> state { fastmath::Double2::load_aligned (s1),
                                               fastmath::Double2::load_aligned (s2) };
        const fastmath::Double2 y = processBiquad (coefficients, state, x);
        state.s1.store_aligned (s1);
        state.s2.store_aligned (s2);
        return y;
    }

private:
    BiquadCoefficients coefficients;
    alignas (16) double s1[kMaxChannels] = {};
    alignas (16) double s2[kMaxChannels] = {};
};
} // namespace larchmere
