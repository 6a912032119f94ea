#pragma once

// The tape itself, run at twice the host rate between the engine's up- and
// downsampler. A short delay modulated by the wow and flutter, then the
// record chain, the hysteresis and the playback chain; this class holds the
// tape, stages the gains between those units and schedules them. Everything
// inside runs in double precision; only the delay buffers are float. Both
// channels run through each stage together in the lanes of one SIMD
// register. After prepare nothing allocates.

#include "engine/shared/EngineSpec.h"
#include "engine/shared/Lanes.h"
#include "engine/shared/StereoRing.h"
#include "engine/tape/Hysteresis.h"
#include "engine/tape/PlaybackChain.h"
#include "engine/tape/RecordChain.h"
#include "engine/tape/TapeParameters.h"
#include "engine/tape/WowFlutter.h"

#include <vector>

namespace larchmere
{
class TapeMachine
{
public:
    static constexpr int kMaxChannels = 2;

    using Parameters = TapeParameters::Values;

    TapeMachine();

    // Prepared at the model's own rate (twice the host's). The base delay, the
    // wow's centre, follows from its rate (see getBaseDelay).
    void prepare (const EngineSpec& spec);

    // Clears the tape, the filter and the hysteresis states.
    void reset() noexcept;

    // Also moves the writer back to the start, zeroes the wow and drift
    // phases and restarts the random drift from the same seed.
    void rewind() noexcept;

    // Above 0, replaces the tape type's gap-loss corner (Hz).
    void setLowPassOverride (double frequencyHz) noexcept;

    // tapeType 0..3, drive, wow and amount 0..1. Without noRamp the values
    // glide over about 25 ms inside process.
    void setParameters (float tapeType, float drive, float wow, float amount, bool noRamp) noexcept;

    // In place, at the model's rate, on one or two channels. The mix ramp
    // scales the wow and the tape colour; with both ends 0 the machine is a
    // plain delay of the base delay.
    void process (float* const* channels, int numChannels, int numSamples, float mixStart, float mixEnd) noexcept;

    // Gain of the tape chain for small signals (N x D x W); the engine
    // divides the machine's output by it.
    double getMakeupProduct() const noexcept { return makeupProduct; }

    // 6 ms in model samples, an even number: a whole number of samples at
    // half the model's rate, the host's, so the dry reference lands on a
    // whole host sample and the engine compensates it exactly.
    float getBaseDelay() const noexcept { return baseDelay; }
    int getBufferLength() const noexcept { return tape.getLength(); }
    // The delay (samples) of the last read, for inspection.
    float getLastReadDelay() const noexcept { return lastReadDelay; }
    const Parameters& getCurrentParameters() const noexcept { return parameters.getCurrent(); }
    bool isGliding() const noexcept { return parameters.isGliding(); }

private:
    using Lanes = fastmath::Double2;

    void updateDerived() noexcept;
    void readTape (float* const* channels, int numChannels, int start, int count, const double* mix) noexcept;
    void
    processRun (float* const* channels, int numChannels, int start, int count, const double* mix, bool colour) noexcept;

    double lowPassOverride = 0.0;
    double sampleRate = 96000.0;
    bool wideBuild = false;
    TapeParameters parameters;
    WowFlutter wow;
    RecordChain record;
    Hysteresis hysteresis;
    PlaybackChain playback;
    RecordChain::State<Lanes> recordState;
    PlaybackChain::State<Lanes> playbackState;
    double makeupProduct = 1.0;

    // Per-stage results of one run of samples; the record and hysteresis
    // results keep the channels side by side, as the lanes hold them.
    static constexpr int kChunk = 64;
    struct Scratch
    {
        float wet[kMaxChannels][kChunk];
        float dry[kMaxChannels][kChunk];
        alignas (16) double taped[kChunk][kMaxChannels];
    };
    Scratch scratch {};

    StereoRing tape;
    float baseDelay = 0.0f;
    float wowRange = 0.0f;
    double inverseWowRange = 0.0;
    float lastReadDelay = 0.0f;
};
} // namespace larchmere
