#pragma once

// The soft saturation both tape chains bend the signal's lows with: the band
// below the chain's split is shaped by a tanh, the difference that makes to
// the plain lows is added to the full band with a small bias, and the sum
// goes through a tanh of the chain's slope. The bias makes the curve
// asymmetric, as a real tape's is; its static offset is the chains' to
// remove. The record and playback chains differ only in the constants.
// Written once over the sample type: a double, two channels in the lanes of
// a pair, or two samples of both in four lanes.

#include "engine/shared/FastTanh.h"
#include "engine/shared/InstructionSet.h"
#include "engine/shared/Lanes.h"

#include <cstring>

namespace larchmere
{
struct LowBandSaturation
{
    double slope;    // of the outer tanh
    double bias;     // added before it
    double lowShape; // the lows' tanh is of lowShape x, scaled back by 1 / lowShape

    // Into out, as the four-lane tanh is (a four-lane value returned by value
    // would cross a call in a way that depends on the build).
    template <typename Sample>
    LARCHMERE_KERNEL inline void bend (const Sample& full, const Sample& lows, Sample& out) const noexcept
    {
        Sample shapedLows;
        fastmath::tanh (lowShape * lows, shapedLows);
        fastmath::tanh (slope * (full + shapedLows * (1.0 / lowShape) - lows + bias), out);
    }

    // A run of count samples of both channels, lanes side by side, two
    // samples at a time in four lanes (the curve carries nothing from one
    // sample to the next). full and lows hold count + 1 entries: an odd
    // run's spare sample is given a defined value first.
    LARCHMERE_KERNEL inline void
    bendRun (double (*full)[2], double (*lows)[2], double (*out)[2], int count) const noexcept
    {
        full[count][0] = full[count][1] = lows[count][0] = lows[count][1] = 0.0;
        for (int i = 0; i < count; i += 2)
        {
            fastmath::Double4 f, l, bent;
            std::memcpy (&f, full[i], sizeof f);
            std::memcpy (&l, lows[i], sizeof l);
            bend (f, l, bent);
            std::memcpy (out[i], &bent, sizeof bent);
        }
    }

    // The output for silence, the bias alone: what the chains subtract so
    // that silence gives exactly 0.
    double restingOutput() const noexcept
    {
        double out;
        bend (0.0, 0.0, out);
        return out;
    }

    // The curve's slope there, which the chains divide out so that a quiet
    // signal passes at unit gain.
    double restingSlope() const noexcept
    {
        const auto rest = restingOutput();
        return slope * (1.0 - rest * rest);
    }
};
} // namespace larchmere
