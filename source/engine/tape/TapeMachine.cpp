#include "engine/tape/TapeMachine.h"

#include "engine/shared/CatmullRom.h"
#include "engine/shared/Decibels.h"
#include "engine/shared/FastTanh.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace larchmere
{
namespace
{
// The wow's centre, rounded as getBaseDelay says, its swing and the tape
// buffer around them.
constexpr double kBaseDelaySeconds = 0.006;
constexpr double kWowRangeSeconds = 0.0055;
constexpr int kBufferGuardSamples = 8;
constexpr float kMinReadDelay = 3.0f;
constexpr int kReadGuardSamples = 4;

// Gain staging
constexpr double kReferenceLevelDb = 18.0;
constexpr double kInputGainPower = 0.6;
constexpr double kInputGainDivisor = 1.9952623149688795; // 10^0.3
constexpr double kWidthSlope = 0.338;
constexpr double kWidthOffset = 0.0019;
constexpr double kNormalisationKnee = 0.35;

double interpolateLinear (double a, double b, double f) noexcept
{
    return a + (b - a) * f;
}

// Level compensation A(c): keeps the loudness of the hysteresis steady
// across coercivities.
double levelCompensation (double c) noexcept
{
    constexpr std::array<std::array<double, 2>, 8> points { {
        { 0.55, 1.0 },
        { 0.6, 1.15 },
        { 0.65, 1.25 },
        { 0.7, 1.335 },
        { 0.75, 1.42 },
        { 0.8, 1.46 },
        { 0.9, 1.46 },
        { 0.95, 1.43 },
    } };

    if (c <= points.front()[0])
        return points.front()[1];
    for (size_t i = 1; i < points.size(); ++i)
    {
        if (c <= points[i][0])
        {
            const double f = (c - points[i - 1][0]) / (points[i][0] - points[i - 1][0]);
            return interpolateLinear (points[i - 1][1], points[i][1], f);
        }
    }
    return points.back()[1];
}
} // namespace

TapeMachine::TapeMachine()
{
    setParameters (1.0f, 0.0f, 0.0f, 1.0f, true);
}

void TapeMachine::prepare (const EngineSpec& spec)
{
    sampleRate = spec.sampleRate;
    wideBuild = spec.wideBuild;
    parameters.prepare (spec);
    wow.prepare (spec);
    record.prepare (spec);
    hysteresis.prepare (spec);
    playback.prepare (spec);

    wowRange = static_cast<float> (kWowRangeSeconds * sampleRate);
    inverseWowRange = 1.0 / wowRange;
    const auto halfRateBaseDelay = static_cast<int> (std::round (kBaseDelaySeconds * (0.5 * sampleRate)));
    baseDelay = static_cast<float> (2 * halfRateBaseDelay);
    tape.prepare (static_cast<int> (std::ceil (kWowRangeSeconds * sampleRate + baseDelay)) + kBufferGuardSamples);

    updateDerived();
    rewind();
}

void TapeMachine::reset() noexcept
{
    tape.clear();
    recordState = {};
    playbackState = {};
    hysteresis.reset();
}

void TapeMachine::rewind() noexcept
{
    reset();
    tape.rewind();
    wow.rewind();
}

void TapeMachine::setLowPassOverride (double frequencyHz) noexcept
{
    lowPassOverride = frequencyHz;
    updateDerived();
}

void TapeMachine::setParameters (float tapeType, float drive, float wowAmount, float amount, bool noRamp) noexcept
{
    parameters.set (tapeType, drive, wowAmount, amount, noRamp);
    if (noRamp)
        updateDerived();
}

// The gains between the stages, from the tape's level, drive and
// coercivity: D drives the hysteresis, Gi the record saturation, and N
// brings the hysteresis output back to about unity for small signals.
void TapeMachine::updateDerived() noexcept
{
    const auto& current = parameters.getCurrent();
    const double c = current.hysteresisC;

    const double u = decibels::toGain (current.level - kReferenceLevelDb);
    const double v = decibels::toGain (current.driveDb);
    const double widthFactor = kWidthSlope * c - kWidthOffset;
    const double drive = larchmere::levelCompensation (c) * v / u;
    const double widthDrive = widthFactor * drive;
    const double knee = std::sqrt (1.0 + (kNormalisationKnee * widthDrive) * (kNormalisationKnee * widthDrive));
    const auto hysteresisDrive = static_cast<float> (drive);
    const auto inputGain = static_cast<float> (std::pow (v, kInputGainPower) / (kInputGainDivisor * u));
    const auto outputNormalisation = static_cast<float> (knee / widthDrive);
    makeupProduct = static_cast<double> (outputNormalisation) * hysteresisDrive * widthFactor;

    record.setParameters (inputGain, current.tau);
    hysteresis.setParameters (c, hysteresisDrive, outputNormalisation);
    playback.setParameters (current, lowPassOverride);
    wow.setSpeed (current.speed);
}

// Records a run of input samples per channel and reads the wow-modulated
// tape and the dry reference behind it. The wow's offsets come first, for the
// whole run, so that their soft limit runs four samples at a time in the lanes.
void TapeMachine::readTape (float* const* channels, int numChannels, int start, int count, const double* mix) noexcept
{
    alignas (32) double limited[kChunk + 3];
    double depths[kChunk];
    bool wobbling = false;
    for (int i = 0; i < count; ++i)
    {
        depths[i] = mix[i] * parameters.getCurrent().wowDepth;
        wobbling = wobbling || depths[i] > 0.0;
    }
    wow.process (depths, count, limited);
    for (int i = 0; i < count; ++i)
        limited[i] *= inverseWowRange;
    // Up to three spare lanes past an odd run, with defined values.
    for (int i = count; i < count + 3; ++i)
        limited[i] = 0.0;

    instructions::run (wideBuild,
                       [&]() LARCHMERE_KERNEL
                       {
                           if (wobbling)
                               for (int i = 0; i < count; i += 4)
                               {
                                   // The soft limit carries nothing from one sample to the
                                   // next, so four go through its chain of divisions at once.
                                   fastmath::Double4 offsets, soft;
                                   std::memcpy (&offsets, limited + i, sizeof offsets);
                                   fastmath::tanh (offsets, soft);
                                   std::memcpy (limited + i, &soft, sizeof soft);
                               }

                           // The loop's bounds and settings in locals: the writer's
                           // store every sample might alias the captured counts and
                           // the members, which would then be read again each time.
                           const int samples = count;
                           const int channelCount = numChannels;
                           const float base = baseDelay;
                           const float range = wowRange;
                           const float longest = static_cast<float> (tape.getLength() - kReadGuardSamples);
                           const int dryAge = static_cast<int> (base);
                           float readDelay = lastReadDelay;
                           for (int i = 0; i < samples; ++i)
                           {
                               readDelay = static_cast<float> (limited[i]) * range + base;
                               readDelay = std::clamp (readDelay, kMinReadDelay, longest);

                               const auto taps = tape.tapsAt (readDelay);
                               for (int c = 0; c < channelCount; ++c)
                               {
                                   // A non-finite sample would poison every filter state for good; the
                                   // tape records it as silence instead.
                                   const float input = channels[c][start + i];
                                   tape.write (c, std::isfinite (input) ? input : 0.0f);
                                   scratch.wet[c][i] = tape.read (c, taps);
                                   // The dry reference sits at the whole-sample base delay, where the
                                   // interpolated read is the stored sample itself.
                                   scratch.dry[c][i] = tape.sampleAt (c, dryAge);
                               }
                               tape.advance();
                           }
                           lastReadDelay = readDelay;
                       });
}

// A run of samples with fixed coefficients, stage by stage: the record and
// playback stages of successive samples do not wait for each other (only the
// hysteresis carries state from sample to sample), so the processor overlaps
// them instead of waiting out each sample's chain of tanh in turn. Both
// channels share each stage in the lanes of one register; with one channel
// the second lane repeats the first and is never written out.
void TapeMachine::processRun (float* const* channels,
                              int numChannels,
                              int start,
                              int count,
                              const double* mix,
                              bool colour) noexcept
{
    readTape (channels, numChannels, start, count, mix);

    if (! colour)
    {
        for (int c = 0; c < numChannels; ++c)
            std::copy (scratch.wet[c], scratch.wet[c] + count, channels[c] + start);
        return;
    }

    // The chains' states stay in locals for the run: a store to the scratch
    // or the output might alias a member, so member states would go back to
    // memory after every sample.
    auto recording = recordState;
    auto playing = playbackState;
    const int second = numChannels - 1; // the lane-1 source: the first channel again in mono

    static_assert (kChunk <= RecordChain::kMaxRun && kChunk <= PlaybackChain::kMaxRun);
    instructions::run (wideBuild,
                       [&]() LARCHMERE_KERNEL
                       {
                           for (int i = 0; i < count; ++i)
                           {
                               scratch.taped[i][0] = static_cast<double> (scratch.wet[0][i]);
                               scratch.taped[i][1] = static_cast<double> (scratch.wet[second][i]);
                           }
                           record.processRun (recording, scratch.taped, count);
                       });

    // The playback's front pass runs in the hysteresis' loop, sample by
    // sample as each comes out (PlaybackChain::FrontPass).
    PlaybackChain::Front front;
    PlaybackChain::FrontPass pass { &playback, &front, playing };
    hysteresis.process (scratch.taped, count, pass);
    playing = pass.state;

    const double amount = parameters.getCurrent().amount;
    instructions::run (wideBuild,
                       [&]() LARCHMERE_KERNEL
                       {
                           alignas (16) double played[kChunk][kMaxChannels];
                           playback.finishRun (playing, front, played, count);
                           // Both channels in the lanes of a pair, as the chains ran them.
                           float* const left = channels[0] + start;
                           float* const right = channels[second] + start;
                           const bool stereo = numChannels > 1;
                           for (int i = 0; i < count; ++i)
                           {
                               const Lanes dry { scratch.dry[0][i], scratch.dry[second][i] };
                               const Lanes wet = Lanes::load_aligned (played[i]);
                               alignas (16) double out[kMaxChannels];
                               (dry + mix[i] * amount * (wet - dry)).store_aligned (out);
                               left[i] = static_cast<float> (out[0]);
                               if (stereo)
                                   right[i] = static_cast<float> (out[1]);
                           }
                       });
    recordState = recording;
    playbackState = playing;
}

void TapeMachine::process (float* const* channels,
                           int numChannels,
                           int numSamples,
                           float mixStart,
                           float mixEnd) noexcept
{
    if (tape.getLength() <= 0)
        return; // not prepared: leave the audio as it is

    numChannels = std::min (numChannels, kMaxChannels);
    const bool colour = mixStart > 0.0f || mixEnd > 0.0f;
    // The engine holds the mix at 1, where every step of the ramp is its
    // start: without the division for each sample.
    const bool flat = juce::exactlyEqual (mixStart, mixEnd);
    auto mixAt = [&] (int j)
    { return flat ? mixStart : mixStart + (mixEnd - mixStart) * static_cast<double> (j + 1) / numSamples; };

    int j = 0;
    while (j < numSamples)
    {
        // While gliding, every sample gets freshly designed coefficients.
        const bool gliding = parameters.isGliding();
        if (gliding)
        {
            parameters.glideStep();
            updateDerived();
        }

        const int count = gliding ? 1 : std::min (kChunk, numSamples - j);
        double mix[kChunk];
        for (int i = 0; i < count; ++i)
            mix[i] = mixAt (j + i);
        processRun (channels, numChannels, j, count, mix, colour);
        j += count;
    }
}
} // namespace larchmere
