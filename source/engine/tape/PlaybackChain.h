#pragma once

// What the playback head returns: de-emphasis, the head bumps, the gap-loss
// low-pass and a shelf, a second soft saturation of the lows and a 5 Hz
// high-pass that removes what is left of DC (the bias, any remanence).
// Written once over the sample type: one channel as double, or both channels
// in SIMD lanes; the coefficients are kept in both forms, so the lanes never
// duplicate a double.

#include "engine/shared/EngineSpec.h"
#include "engine/shared/FastTanh.h"
#include "engine/shared/InstructionSet.h"
#include "engine/shared/Lanes.h"
#include "engine/tape/ChainCoefficients.h"
#include "engine/tape/LowBandSaturation.h"
#include "engine/tape/TapeParameters.h"

#include <cstring>

namespace larchmere
{
class PlaybackChain
{
public:
    template <typename Sample>
    struct State
    {
        FirstOrderState<Sample> deEmphasis, shelf, lowPass110, highPass5;
        BiquadState<Sample> highPass, bump1, bump2, gapLoss;
    };

    // Keeps the model's rate and designs the fixed 110 Hz split and the 5 Hz
    // high-pass at it; setParameters designs the rest at this rate, so it
    // follows prepare.
    void prepare (const EngineSpec& spec) noexcept;

    // Designs the equalisation for the tape's current values; a gap-loss
    // override above 0 replaces the tape type's corner.
    void setParameters (const TapeParameters::Values& values, double gapLossOverride) noexcept;

    template <typename Sample>
    Sample process (State<Sample>& state, Sample z) const noexcept
    {
        const auto& c = coefficients.template get<Sample>();
        z = equalise (c, state, z);

        const Sample lows = processFirstOrder (c.lowPass110, state.lowPass110, z);
        Sample bent;
        kSaturation.bend (z, lows, bent);
        return processFirstOrder (c.highPass5, state.highPass5, (bent - c.biasResponse) * c.outputScale);
    }

    // The longest run processRun takes.
    static constexpr int kMaxRun = 64;

    // What the first of processRun's passes leaves for the others: each
    // sample after the equalisation, and its lows (count + 1 entries each,
    // as LowBandSaturation::bendRun takes them).
    struct Front
    {
        alignas (32) double equalised[kMaxRun + 1][2];
        alignas (32) double lows[kMaxRun + 1][2];
    };

    // The first pass for sample i of a run: the equalisation and the low
    // split, in sample order. As a call per sample, so that it can run inside
    // the hysteresis' own loop, in the slots its chain from one magnetisation
    // to the next leaves idle. It carries the filters' states by value, so
    // that a copy in a kernel's locals keeps them in registers.
    struct FrontPass
    {
        const PlaybackChain* chain;
        Front* front;
        State<fastmath::Double2> state;

        LARCHMERE_KERNEL inline void operator() (int i, const double (&sample)[2]) noexcept
        {
            using fastmath::Double2;
            const auto& c = chain->coefficients.lanes;
            const Double2 z = equalise (c, state, Double2::load_unaligned (sample));
            z.store_aligned (front->equalised[i]);
            processFirstOrder (c.lowPass110, state.lowPass110, z).store_aligned (front->lows[i]);
        }
    };

    // count <= kMaxRun samples of both channels, lanes side by side in
    // samples[i]; writes each lane exactly as process gives it to out[i]. In
    // three passes: the equalisation and the low split in sample order (the
    // front pass), the two saturations two samples at a time in four lanes
    // (they carry nothing from one sample to the next), then the 5 Hz
    // high-pass.
    LARCHMERE_KERNEL inline void
    processRun (State<fastmath::Double2>& state, const double (*samples)[2], double (*out)[2], int count) const noexcept
    {
        Front front;
        FrontPass pass { this, &front, state };
        for (int i = 0; i < count; ++i)
            pass (i, samples[i]);
        state = pass.state;
        finishRun (state, front, out, count);
    }

    // The passes after the front pass, over a run whose front pass is done.
    LARCHMERE_KERNEL inline void
    finishRun (State<fastmath::Double2>& state, Front& front, double (*out)[2], int count) const noexcept
    {
        using fastmath::Double2;
        const auto& c = coefficients.lanes;
        alignas (32) double bent[kMaxRun + 1][2];
        kSaturation.bendRun (front.equalised, front.lows, bent, count);

        // In a local for the run, as in RecordChain::processRun: a store to
        // out might alias the caller's state.
        auto highPass5 = state.highPass5;
        for (int i = 0; i < count; ++i)
        {
            const Double2 b = Double2::load_aligned (bent[i]);
            processFirstOrder (c.highPass5, highPass5, (b - c.biasResponse) * c.outputScale).store_aligned (out[i]);
        }
        state.highPass5 = highPass5;
    }

    static constexpr LowBandSaturation kSaturation { 0.4, 0.01, 0.9 };

private:
    template <typename Sample>
    struct Coefficients
    {
        Sample outputScale = Sample (1.0); // undoes the saturation's slope
        Sample biasResponse = Sample (0.0);
        FirstOrderTaps<Sample> deEmphasis, shelf, lowPass110, highPass5;
        BiquadTaps<Sample> highPass, bump1, bump2, gapLoss;
    };

    // De-emphasis, head bumps, gap loss and shelf.
    template <typename Sample>
    LARCHMERE_KERNEL static Sample equalise (const Coefficients<Sample>& c, State<Sample>& state, Sample z) noexcept
    {
        z = processFirstOrder (c.deEmphasis, state.deEmphasis, z);
        z = processBiquad (c.highPass, state.highPass, z);
        z = processBiquad (c.bump1, state.bump1, z);
        z = processBiquad (c.bump2, state.bump2, z);
        z = processBiquad (c.gapLoss, state.gapLoss, z);
        return processFirstOrder (c.shelf, state.shelf, z);
    }

    // Copies the double set into the lanes.
    void updateLanes() noexcept;

    double sampleRate = EngineSpec {}.sampleRate;
    PerSampleType<Coefficients> coefficients;
};
} // namespace larchmere
