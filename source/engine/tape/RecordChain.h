#pragma once

// What the tape records: the signal's lows are bent by a soft saturation
// (the low-passed part goes through a tanh and the difference is added to
// the full band, with a small bias whose static offset is removed again), then
// pre-emphasised before they drive the hysteresis. Written once over the
// sample type: one channel as double, or both channels in SIMD lanes; the
// coefficients are kept in both forms, so the lanes never duplicate a double.

#include "engine/shared/EngineSpec.h"
#include "engine/shared/FastTanh.h"
#include "engine/shared/InstructionSet.h"
#include "engine/shared/Lanes.h"
#include "engine/tape/ChainCoefficients.h"
#include "engine/tape/LowBandSaturation.h"

#include <cstring>

namespace larchmere
{
class RecordChain
{
public:
    template <typename Sample>
    struct State
    {
        FirstOrderState<Sample> lowPass140, preEmphasis;
    };

    // Keeps the model's rate and designs the fixed 140 Hz split at it;
    // setParameters designs the rest at this rate, so it follows prepare.
    void prepare (const EngineSpec& spec) noexcept;

    // inputGain scales into the saturation (its slope is undone after it);
    // tau is the emphasis time constant.
    void setParameters (float inputGain, double tau) noexcept;

    template <typename Sample>
    Sample process (State<Sample>& state, Sample x) const noexcept
    {
        const auto& c = coefficients.template get<Sample>();
        const Sample g = x * c.gain;
        const Sample lows = processFirstOrder (c.lowPass140, state.lowPass140, g);
        Sample bent;
        kSaturation.bend (g, lows, bent);
        return processFirstOrder (c.preEmphasis, state.preEmphasis, (bent - c.biasResponse) * c.outputScale);
    }

    // The longest run processRun takes.
    static constexpr int kMaxRun = 64;

    // count <= kMaxRun samples of both channels, in place, lanes side by side
    // in samples[i]; each lane exactly as process gives it. In three passes:
    // the low-pass in sample order, the saturation two samples at a time in
    // four lanes (it carries nothing from one sample to the next), then the
    // pre-emphasis in sample order.
    LARCHMERE_KERNEL inline void
    processRun (State<fastmath::Double2>& state, double (*samples)[2], int count) const noexcept
    {
        using fastmath::Double2;
        const auto& c = coefficients.lanes;
        // The filters' states in locals for the run: a store to the samples
        // might alias the caller's state, which would then go to memory and
        // back between one sample's filter step and the next.
        auto lowPass140 = state.lowPass140;
        auto preEmphasis = state.preEmphasis;
        alignas (32) double gained[kMaxRun + 1][2];
        alignas (32) double lows[kMaxRun + 1][2];
        for (int i = 0; i < count; ++i)
        {
            const Double2 g = Double2::load_unaligned (samples[i]) * c.gain;
            g.store_aligned (gained[i]);
            processFirstOrder (c.lowPass140, lowPass140, g).store_aligned (lows[i]);
        }

        alignas (32) double bent[kMaxRun + 1][2];
        kSaturation.bendRun (gained, lows, bent, count);

        for (int i = 0; i < count; ++i)
        {
            const Double2 b = Double2::load_aligned (bent[i]);
            processFirstOrder (c.preEmphasis, preEmphasis, (b - c.biasResponse) * c.outputScale)
                .store_unaligned (samples[i]);
        }
        state.lowPass140 = lowPass140;
        state.preEmphasis = preEmphasis;
    }

    // The lows' tanh at unit scale.
    static constexpr LowBandSaturation kSaturation { 0.7, 0.006, 1.0 };
    static constexpr double kEmphasisRatio = 10.0;

private:
    template <typename Sample>
    struct Coefficients
    {
        Sample gain = Sample (1.0);
        Sample outputScale = Sample (1.0); // undoes the saturation's slope and the input gain
        Sample biasResponse = Sample (0.0);
        FirstOrderTaps<Sample> lowPass140, preEmphasis;
    };

    // Copies the double set into the lanes.
    void updateLanes() noexcept;

    double sampleRate = EngineSpec {}.sampleRate;
    double biasResponse = kSaturation.restingOutput();
    PerSampleType<Coefficients> coefficients;
};
} // namespace larchmere
