#pragma once

// The echo: a stereo tape loop read by up to three playback heads. Each
// sub-block the heads are read, the echoes pass once through the tape machine
// at twice the sample rate, then through the tone filters, and are written
// back through a soft clipper, so every trip around the loop is coloured
// again as on a real machine. Around that loop sit the four modes, the stereo
// spread, ducking under the input and the low/high cuts on the wet output.
//
// Everything is sized in prepare(); process() never allocates, locks or
// throws. When the delay is off and the tape has been silent for a while the
// engine rewinds itself and passes the dry signal through at almost no cost.

#include "engine/echo/CutFilter.h"
#include "engine/echo/DelayMode.h"
#include "engine/echo/Ducker.h"
#include "engine/echo/HeadReader.h"
#include "engine/echo/IdleDetector.h"
#include "engine/echo/LoopTone.h"
#include "engine/echo/OctaveShimmer.h"
#include "engine/echo/ReverseGrains.h"
#include "engine/echo/StereoSpread.h"
#include "engine/shared/EngineConstants.h"
#include "engine/shared/EngineSpec.h"
#include "engine/shared/RingBuffer.h"
#include "engine/tape/HalfBandOversampler.h"
#include "engine/tape/TapeMachine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <memory>
#include <vector>

namespace larchmere
{
class TapeDelayEngine
{
public:
    // A gain that moves linearly across a sub-block; sample j of n uses
    // start + (end - start) * (j + 1) / n, so the last sample lands on end.
    struct Ramp
    {
        float start = 1.0f;
        float end = 1.0f;

        float at (int j, int n) const noexcept { return start + (end - start) * float (j + 1) / float (n); }
    };

    static constexpr int kMaxBlock = kEngineMaxBlock;
    static constexpr int kNumModes = kNumDelayModes;
    static constexpr int kNumHeadChoices = HeadReader::kNumChoices;

    TapeDelayEngine();
    ~TapeDelayEngine();

    // Sizes every buffer for the host's rate and ends in rewind(). Sub-blocks
    // are at most kMaxBlock long whatever the caller allows; the engine always
    // keeps both channels' lines, a mono host leaving the second silent.
    void prepare (const EngineSpec& spec);

    // Forgets every echo, at the same cost at any length: the tape, the mode
    // units and everything on the way round the loop. The settings, the
    // mode, the ducker and the spread's wobble carry on.
    void reset() noexcept;

    // Also rewinds every writer and phase, settles the cut filters and the
    // mode, forgets the ducker and enters idle: then the engine sounds
    // exactly as when freshly prepared.
    void rewind() noexcept;

    // One sub-block: up to two channels of at most kMaxBlock samples,
    // processed in place, and the processor's ramps across it: the delay's
    // on/off, and the dry and wet gains of the mix.
    struct Block
    {
        float* const* channels = nullptr;
        int numChannels = 0;
        int numSamples = 0;
        Ramp on, dry, wet;
    };

    void process (const Block& block) noexcept;

    // Settings, written between sub-blocks by the processor.
    void setTargetDelaySamples (double samples) noexcept { targetDelay = samples; }
    void setFeedbackTarget (float value) noexcept { feedback.setTargetValue (value); }
    void setWidthTarget (float value) noexcept { width.setTargetValue (value); }
    void setToneTarget (float value) noexcept { loopTone.setTarget (value); }
    void setRequestedMode (int mode) noexcept { requestedMode = DelayMode (juce::jlimit (0, kNumModes - 1, mode)); }
    void setHeads (int choice) noexcept { heads.setChoice (choice); }
    void setDuckThreshold (float decibels) noexcept { ducker.setThreshold (decibels); }
    CutFilter& getCutFilter() noexcept { return cutFilter; }
    TapeMachine& getTapeMachine() noexcept { return tapeMachine; }

    // Jumps the delay time, tone, feedback and width to their targets at once.
    void skipRampsToTargets() noexcept;

    float getDuckAmount() const noexcept { return ducker.getAmount(); }

    // Whether the last process() found a sample on its way round the loop
    // that was not a finite number (and went on with 0 instead). Whatever
    // made it may still sit in a state on the loop, where it would silence
    // that channel for good: the caller rewinds the engine after its block.
    bool foundNonFiniteTape() const noexcept { return replacedNonFiniteTape; }
    double getSampleRate() const noexcept { return sampleRate; }

private:
    void processIdle (float* const* channels, int nc, int n, Ramp dry) noexcept;
    void recordReverseInput (float* const* channels, int nc, int n, Ramp on) noexcept;
    // The sub-block's head reads and its mixing each run as one kernel (see
    // InstructionSet.h): the per-sample work of each is inline in it.
    void readHeads (int nc, int n) noexcept;
    LARCHMERE_KERNEL inline void readSamples (int nc, int n) noexcept;
    LARCHMERE_KERNEL inline float readChannel (int channel, double headDelay, int j, int n, double minDelay) noexcept;
    LARCHMERE_KERNEL inline void
    readOctaveChannel (int channel, const double* headDelays, int n, double minDelay) noexcept;
    void replaceNonFiniteReads (int nc, int n) noexcept;
    void runTapeMachine (int nc, int n) noexcept;
    LARCHMERE_KERNEL inline void
    writeFeedback (int nc, const float* input, const float* y, float fb, float on, bool isPingPong) noexcept;
    void writeAndMix (float* const* channels, int nc, int n, Ramp on, Ramp dry, Ramp wet) noexcept;
    LARCHMERE_KERNEL inline void
    mixSamples (float* const* channels, int nc, int n, Ramp on, Ramp dry, Ramp wet) noexcept;
    LARCHMERE_KERNEL inline bool advanceModeFade() noexcept;

    double sampleRate = 48000.0;
    int maximumBlock = kMaxBlock;
    bool wideBuild = false;
    HalfBandOversampler oversampler;
    TapeMachine tapeMachine;
    double latencyCompensation = 0.0;

    // The tape, one line per channel; both are written every sample, so
    // their writers move together.
    std::array<RingBuffer, 2> delayLines;
    int lineLength = 1;

    DelayMode currentMode = DelayMode::tape;
    DelayMode requestedMode = DelayMode::tape;
    HeadReader heads;
    ReverseGrains reverseGrains;
    OctaveShimmer octaveShimmer;
    StereoSpread stereoSpread;

    Ducker ducker;

    float modeFade = 1.0f;
    float modeFadeStep = 1.0f;

    std::array<std::array<float, kMaxBlock>, 2> wetScratch {};
    std::array<float, kMaxBlock> widthPerSample {};

    double currentDelay = 0.0;
    double targetDelay = 0.0;
    double delayGlideFraction = 0.0;

    // Straight ramps of a fixed length that land exactly on their targets,
    // like the processor's own on, mix, level and bypass ramps; Glide eases
    // toward a target by a fraction per step instead, so these stay ramps.
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> feedback;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> width;

    LoopTone loopTone;

    CutFilter cutFilter;

    IdleDetector idleDetector;
    float tapePeak = 0.0f;
    bool replacedNonFiniteTape = false;
    float makeup = 1.0f;
};
} // namespace larchmere
