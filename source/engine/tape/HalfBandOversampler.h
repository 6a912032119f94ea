#pragma once

// Twice the sample rate and back for the tape machine, with linear-phase
// half-band FIR filters: JUCE's equiripple half-band designs (transition
// width 0.05 and -90 dB on the way up, 0.06 and -75 dB on the way down), run
// in the same order of operations as JUCE's own 2x equiripple stage, so the
// output is that stage's to the last bit and so is the latency (49 samples at
// the host rate, a whole number, so no fractional delay follows).
//
// Both filters are split into their two phases. Every other tap of a
// half-band filter is zero, so one phase is a plain delay by half the filter
// (scaled by the centre tap, 0.5) and the other holds the non-zero taps,
// which come in mirrored pairs: the two samples of a pair are added before
// the one multiplication. The histories keep the channels interleaved, so
// one eight-lane vector holds both channels of four neighbouring output
// samples and a block of 32 runs in 8 passes over the taps instead of 64.
// The histories are flat arrays moved down once per block, not shifted per
// sample.

#include "engine/shared/EngineSpec.h"

#include <cstddef>
#include <vector>

namespace larchmere
{
class HalfBandOversampler
{
public:
    static constexpr int kNumChannels = 2;

    // Designs both filters and sizes the histories for blocks of up to the
    // given maximum at the lower rate, the host's. The filters do not depend
    // on the rate, and both channels always run. Allocates; ends in reset().
    void prepare (const EngineSpec& spec);

    // Forgets the audio in both histories.
    void reset() noexcept;

    // Latency of the way up and down together, in samples at the lower rate.
    double getLatencyInSamples() const noexcept { return latencySamples; }

    // Upsamples n <= maximumBlock samples of both channels. The 2n samples of
    // each channel stay in getUpsampled (channel) for the caller to process in
    // place before processDown.
    void processUp (const float* const* input, int n) noexcept;
    float* getUpsampled (int channel) noexcept { return upsampled[size_t (channel)].data(); }

    // Filters the 2n samples held in getUpsampled and keeps every other one,
    // writing n samples of both channels to output.
    void processDown (float* const* output, int n) noexcept;

private:
    struct HalfBandFilter
    {
        std::vector<float> pairTaps; // the non-zero taps beside the centre, outermost first
        int centre = 0;              // index of the centre tap, half the filter's order
        float centreTap = 0.5f;
    };

    static HalfBandFilter design (float transitionWidth, float stopbandDb);

    HalfBandFilter upFilter, downFilter;
    double latencySamples = 0.0;
    int maximumBlock = 0;
    bool wideBuild = false;

    // Interleaved (left, right) frames: the last filter reach of past frames,
    // then the current block and three spare frames for a block that ends
    // inside a pass of four.
    std::vector<float> upHistory;
    std::vector<float> downEvenHistory;
    std::vector<float> downOddHistory;
    int upReach = 0;       // past frames the way up reads
    int downEvenReach = 0; // past frames of the even phase the way down reads
    int downOddDelay = 0;  // frames the odd phase is delayed by on the way down

    std::vector<float> upsampled[kNumChannels];
};
} // namespace larchmere
