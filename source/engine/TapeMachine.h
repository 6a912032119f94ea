#pragma once

// The tape itself, run at twice the host rate between the engine's up- and
// downsampler. A short modulated delay gives wow and flutter (three sines and
// a slow random drift); the record chain bends the lows, pre-emphasises and
// drives a Jiles-Atherton hysteresis integrated per sample; the playback chain
// de-emphasises, adds the head bumps and the gap loss and bends the lows once
// more. Everything inside runs in double precision; only the delay buffers
// are float. After prepare nothing allocates.

#include "engine/Biquad.h"
#include "engine/FastMath.h"

#include <vector>

namespace larchmere
{
// y = b0 x + b1 x[n-1] - a1 y[n-1]
struct FirstOrderCoefficients
{
    double b0 = 1.0;
    double b1 = 0.0;
    double a1 = 0.0;
};

struct FirstOrderState
{
    double x1 = 0.0;
    double y1 = 0.0;
};

inline double processFirstOrder (const FirstOrderCoefficients& c, FirstOrderState& s, double x) noexcept
{
    const double y = c.b0 * x + c.b1 * s.x1 - c.a1 * s.y1;
    s.x1 = x;
    s.y1 = y;
    return y;
}

class TapeMachine
{
public:
    static constexpr int kMaxChannels = 2;

    // The settings of one tape type; the gliding parameters add drive, wow
    // depth and amount.
    struct Parameters
    {
        double tau = 0.0;
        double level = 0.0;
        double bump1Frequency = 0.0;
        double bump1Gain = 0.0;
        double bump1Q = 0.0;
        double highPassFrequency = 0.0;
        double bump2Frequency = 0.0;
        double bump2Gain = 0.0;
        double gapLossFrequency = 0.0;
        double speed = 0.0;
        double wowScale = 0.0;
        double hysteresisC = 0.0;
        double shelfFrequency = 0.0;
        double shelfGain = 0.0;
        double driveDb = 0.0;
        double wowDepth = 0.0;
        double amount = 0.0;
    };

    TapeMachine();

    // sampleRate is the model's own rate (twice the host rate);
    // baseDelaySamples is round(0.006 x host rate), doubled here.
    void prepare (double sampleRate, int baseDelaySamples);

    // Clears buffers, filter and hysteresis states, the wow and drift phases
    // and restarts the random drift from the same seed.
    void reset() noexcept;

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

    float getBaseDelay() const noexcept { return baseDelay; }
    int getBufferLength() const noexcept { return bufferLength; }
    // The delay (samples) of the last read, for inspection.
    float getLastReadDelay() const noexcept { return lastReadDelay; }
    const Parameters& getCurrentParameters() const noexcept { return current; }
    bool isGliding() const noexcept { return glidePending; }

private:
    struct ChannelState
    {
        double previousField = 0.0;
        double magnetisation = 0.0;
        FirstOrderState preEmphasis, deEmphasis, shelf, lowPass110, lowPass140, highPass5;
        BiquadState highPass, bump1, bump2, gapLoss;
    };

    // The filter states of both channels, one per lane, for the steady runs.
    struct FirstOrderPair
    {
        fastmath::Double2 x1 {}, y1 {};
    };
    struct BiquadPair
    {
        fastmath::Double2 s1 {}, s2 {};
    };
    struct ChannelPair
    {
        FirstOrderPair preEmphasis, deEmphasis, shelf, lowPass110, lowPass140, highPass5;
        BiquadPair highPass, bump1, bump2, gapLoss;
    };

    void glideStep() noexcept;
    void updateDerived() noexcept;
    void advanceWow() noexcept;
    double wowOffsetSamples (double depth) const noexcept;
    void readTape (float* const* channels, int numChannels, int j, double mix, float* wet, float* dry) noexcept;
    void processGliding (float* const* channels, int numChannels, int j, double mix, bool colour) noexcept;
    void processSteady (float* const* channels,
                        int numChannels,
                        int start,
                        int count,
                        const double* mix,
                        bool colour) noexcept;
    double recordChain (ChannelState& state, float x) const noexcept;
    ChannelPair loadPair (int numChannels) const noexcept;
    void storePair (const ChannelPair& pair, int numChannels) noexcept;
    fastmath::Double2 recordChain (ChannelPair& pair, fastmath::Double2 x) const noexcept;
    fastmath::Double2 playbackChain (ChannelPair& pair, fastmath::Double2 z) const noexcept;
    double playbackChain (ChannelState& state, double z) const noexcept;
    double recordSaturation (ChannelState& state, double x) const noexcept;
    void hysteresis (double* signal, int numChannels) noexcept;
    double playbackEqualisation (ChannelState& state, double z) const noexcept;
    fastmath::Double2 magnetisationSlope (fastmath::Double2 field,
                                          fastmath::Double2 fieldRate,
                                          fastmath::Double2 magnetisation) const noexcept;
    double playbackSaturation (ChannelState& state, double z) const noexcept;
    double nextRandom() noexcept;

    double lowPassOverride = 0.0;
    double sampleRate = 96000.0;
    Parameters current;
    Parameters target;
    double glideCoefficient = 0.0;
    bool glidePending = false;

    FirstOrderCoefficients preEmphasis, deEmphasis;
    double hysteresisC = 0.6;
    double stepRate = 96000.0;
    double substepDuration[5] = {}; // 1 / (step rate x substeps), by substep count
    ChannelState channelStates[kMaxChannels];
    BiquadCoefficients highPass, bump1, bump2, gapLoss;
    FirstOrderCoefficients shelf, lowPass110, lowPass140, highPass5;
    double widthFactor = 0.0;
    double levelCompensation = 1.0;
    float inputGain = 1.0f;
    float hysteresisDrive = 1.0f;
    float outputNormalisation = 1.0f;
    double makeupProduct = 1.0;
    double recordOutputScale = 1.0;   // undoes the record stage's slope and input gain
    double playbackOutputScale = 1.0; // undoes the playback stage's slope
    double wowPhaseIncrements[3] = {};
    double wowSamplesPerDepth[3] = {};
    double driftPhaseIncrement = 0.0;
    double driftSamplesPerDepth = 0.0;

    // Per-stage results of one run of samples in processSteady.
    static constexpr int kChunk = 64;
    struct Scratch
    {
        float wet[kMaxChannels][kChunk];
        float dry[kMaxChannels][kChunk];
        double taped[kMaxChannels][kChunk];
    };
    Scratch scratch {};

    std::vector<float> buffers[kMaxChannels];
    int bufferLength = 0;
    int writeIndex = 0;
    float baseDelay = 0.0f;
    float wowRange = 0.0f;
    double inverseWowRange = 0.0;
    double wowPhases[3] = {};
    double driftPhase = 0.0;
    double previousRandom = 0.0;
    double nextRandomValue = 0.0;
    unsigned long long randomState = 0;
    float lastReadDelay = 0.0f;
};
} // namespace larchmere
