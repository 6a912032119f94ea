/*
 * Runs a stereo echo loop block by block: it reads the delay lines, sends the result through an
 * oversampled tape machine, then filters, feeds back, spreads and mixes it sample by sample. A
 * whole block is read before its echoes are written, so reads from the lines stay at least a block
 * behind the writer. The time lost in the oversampler, tape and tone low-pass is taken off each
 * line read. A mode change fades out, clears the stored echoes and fades in. With the input gate
 * closed and the tape quiet for 2.5 seconds, process drops to a cheap idle path. prepare must run
 * before process.
 */
#include "engine/TapeDelayEngine.h"

#include "engine/CatmullRom.h"

#include <algorithm>
#include <cmath>

namespace larchmere
{
namespace
{
constexpr double kTwoPi = juce::MathConstants<double>::twoPi;
constexpr double kButterworthQ = 0.7071068;

// The oversampler: one half-band equiripple FIR stage at maximum quality.
constexpr float kUpTransitionWidth = 0.05f;
constexpr float kUpStopbandDb = -90.0f;
constexpr float kDownTransitionWidth = 0.06f;
constexpr float kDownStopbandDb = -75.0f;

// The tape machine's own short delay (its wow centre) and its gap-loss corner.
constexpr double kTapeBaseDelaySeconds = 0.006;
constexpr double kTapeLowPassOverrideHz = 7000.0;
// Residual group delay of the tape chain's filters, measured on an impulse.
constexpr double kTapeFilterDelaySeconds = 0.000044;

// Room for the longest head read (2 s × 3 heads limited to the line) plus a
// sub-block and the interpolator's reach.
constexpr double kLineSeconds = 4.0;
constexpr int kLineGuardSamples = TapeDelayEngine::kMaxBlock + 16;
constexpr int kReadMarginSamples = 4;

constexpr double kDuckAttackSeconds = 0.006;
constexpr double kDuckReleaseSeconds = 0.28;
constexpr float kDuckOffAboveDb = -0.01f;
constexpr float kDuckRangeDb = 20.0f;
constexpr float kDuckMaxCut = 0.875f;
constexpr float kLevelFloorDb = -120.0f;

constexpr double kOctaveFeedbackCornerRatio = 0.1;
constexpr float kOctaveFeedbackScale = 0.82f;
// Equal to OctaveShifter::kLatencySamples (4096 + 512), and has to follow any change to the
// shifter's frame or hop.
constexpr double kOctaveShifterLatency = 4608.0;
constexpr float kOctaveDirectGain = 0.7f;
constexpr float kOctaveDiffusedGain = 0.7f;
constexpr std::array<double, 6> kDiffuserMs { 7.3, 11.9, 17.7, 25.1, 33.9, 44.3 };
// Lengthens the right channel's diffusers, so 7.3 ms on the left becomes about 8.25 ms on the
// right and the two shimmers differ.
constexpr double kRightDiffuserStretch = 1.13;

constexpr double kModeFadeSeconds = 0.01;
constexpr double kSpreadPowerSeconds = 1.5;
constexpr double kDelayGlideSeconds = 0.12;
constexpr double kFeedbackRampSeconds = 0.03;
constexpr double kWidthRampSeconds = 0.05;
constexpr double kToneGlideSeconds = 0.03;
constexpr float kToneSnap = 0.0001f;

// Tone: the loop low-pass sweeps 1.8 kHz .. 12 kHz, the high-pass 220 .. 45 Hz.
constexpr double kToneLowPassBaseHz = 1800.0;
constexpr double kToneLowPassRange = 20.0 / 3.0;
constexpr double kToneHighPassBaseHz = 220.0;
constexpr double kToneHighPassRange = 9.0 / 44.0;
constexpr double kMaxCornerRatio = 0.45;

// Stereo spread: ±half of 6 % of the delay (kept within 6..30 ms) plus a
// slow 0.8 ms wobble, so the sides never lock into a static comb.
constexpr double kDriftHz = 0.37;
constexpr double kDriftDepthSeconds = 0.0008;
constexpr double kSpreadFraction = 0.06;
constexpr double kMinSpreadSeconds = 0.006;
constexpr double kMaxSpreadSeconds = 0.03;
constexpr float kMinMidPower = 1.0e-12f;
constexpr float kMaxLoudnessGain = 2.0f;

constexpr float kSoftClipKnee = 0.5f;
constexpr float kMinMakeupDivisor = 0.1f;
constexpr double kIdleAfterSeconds = 2.5;
constexpr float kSilenceThreshold = 1.0e-6f;

// One row per head choice, in multiples of the delay time. The zeros are padding; kHeadCounts must
// match the filled entries, as it decides how many are read.
constexpr std::array<std::array<int, 3>, TapeDelayEngine::kNumHeadChoices> kHeadMultipliers { {
    { 1, 0, 0 },
    { 1, 2, 0 },
    { 2, 3, 0 },
    { 1, 2, 3 },
} };
constexpr std::array<int, TapeDelayEngine::kNumHeadChoices> kHeadCounts { 1, 2, 2, 3 };

// Identity up to the knee, then a tanh shoulder that meets it with slope 1 and
// never exceeds ±1, so feedback above unity saturates instead of running away.
inline float softClip (float v) noexcept
{
    const auto magnitude = std::abs (v);
    if (magnitude <= kSoftClipKnee)
        return v;
    // An input of 1.0 gives 0.5 + 0.5 * tanh (1) = 0.881.
    const auto shaped = kSoftClipKnee + kSoftClipKnee * std::tanh (2.0f * (magnitude - kSoftClipKnee));
    return v < 0.0f ? -shaped : shaped;
}

inline bool isFinite (float x) noexcept
{
    return std::isfinite (x);
}
} // namespace

TapeDelayEngine::TapeDelayEngine() = default;
TapeDelayEngine::~TapeDelayEngine() = default;

// Allocates and derives everything that depends on the sample rate, so it has to run again when
// the rate changes. The closing reset needs every unit already built.
void TapeDelayEngine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    maximumBlock = kMaxBlock;

    oversampler = std::make_unique<juce::dsp::Oversampling<float>> (2);
    oversampler->addOversamplingStage (juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple,
                                       kUpTransitionWidth,
                                       kUpStopbandDb,
                                       kDownTransitionWidth,
                                       kDownStopbandDb);
    oversampler->setUsingIntegerLatency (true);
    oversampler->initProcessing (size_t (maximumBlock));

    const auto tapeBaseDelay = int (std::round (kTapeBaseDelaySeconds * sampleRate));
    // Twice the host rate, because the oversampler has a single doubling stage.
    tapeMachine.prepare (sampleRate * 2.0, tapeBaseDelay);
    tapeMachine.setLowPassOverride (kTapeLowPassOverrideHz);

    // What the signal loses between leaving the line and being written back. At 48 kHz the tape's
    // base delay is 288 samples and its filters add 2.1, on top of the oversampler's latency.
    // Without subtracting this, each repeat would come late by that much, and the error would add
    // up from one repeat to the next.
    latencyCompensation =
        double (oversampler->getLatencyInSamples()) + double (tapeBaseDelay) + kTapeFilterDelaySeconds * sampleRate;

    lineLength = int (std::ceil (kLineSeconds * sampleRate)) + kLineGuardSamples;
    for (auto& line : delayLines)
        line.assign (size_t (lineLength), 0.0f);
    for (auto& buffer : reverseBuffers)
        buffer.assign (size_t (lineLength), 0.0f);

    // These two are the share of the old envelope kept per sample, so after 6 ms of attack about
    // 37 % of the old value is left.
    duckAttack = float (std::exp (-1.0 / (kDuckAttackSeconds * sampleRate)));
    duckRelease = float (std::exp (-1.0 / (kDuckReleaseSeconds * sampleRate)));
    octaveFeedbackFilter.setLowPass (kOctaveFeedbackCornerRatio * sampleRate, kButterworthQ, sampleRate);

    for (auto& shifter : octaveShifters)
        shifter.prepare();

    for (size_t c = 0; c < diffusers.size(); ++c)
    {
        const auto stretch = c == 0 ? 1.0 : kRightDiffuserStretch;
        for (size_t i = 0; i < kDiffuserMs.size(); ++i)
            diffusers[c][i].prepare (int (std::round (kDiffuserMs[i] * 0.001 * sampleRate * stretch)));
    }

    // At 48 kHz a full fade takes 480 samples each way.
    modeFadeStep = float (1.0 / (kModeFadeSeconds * sampleRate));
    for (auto& scratch : wetScratch)
        scratch.fill (0.0f);
    widthPerSample.fill (0.0f);

    // Unlike the ducking pair, this and the glide coefficient are the share moved towards the new
    // value per sample.
    powerCoefficient = float (1.0 - std::exp (-1.0 / (kSpreadPowerSeconds * sampleRate)));
    delayGlideCoefficient = 1.0 - std::exp (-1.0 / (kDelayGlideSeconds * sampleRate));
    // Setting the ramp length and then jumping to the target means playback starts without a ramp.
    feedback.reset (sampleRate, kFeedbackRampSeconds);
    feedback.setCurrentAndTargetValue (feedback.getTargetValue());
    width.reset (sampleRate, kWidthRampSeconds);
    width.setCurrentAndTargetValue (width.getTargetValue());

    idleAfterSamples = int (std::round (kIdleAfterSeconds * sampleRate));
    updateToneFilters();

    cutFilter.prepare (sampleRate);

    reset();
}

void TapeDelayEngine::clearTape() noexcept
{
    for (auto& line : delayLines)
        std::fill (line.begin(), line.end(), 0.0f);
    for (auto& buffer : reverseBuffers)
        std::fill (buffer.begin(), buffer.end(), 0.0f);
    reversePhase = 0.0;
    octaveFeedbackFilter.reset();
    for (auto& shifter : octaveShifters)
        shifter.reset();
    for (auto& channel : diffusers)
        for (auto& diffuser : channel)
            diffuser.reset();
}

// Everything that holds some of the echo: the tape and the mode units, and
// on the way round the loop the oversampler, the tape machine (its short wow
// delay and its filter and hysteresis states), the tone filters, the wet
// scratch, the cut filters and the spread's loudness trackers. A mode switch
// clears all of it, so the new mode starts from input arriving after it.
void TapeDelayEngine::clearEchoes() noexcept
{
    clearTape();
    // The oversampler exists only after prepare; the check lets reset be called earlier.
    if (oversampler != nullptr)
        oversampler->reset();
    tapeMachine.reset();
    toneLowPass.reset();
    toneHighPass.reset();
    cutFilter.clearStates();
    for (auto& scratch : wetScratch)
        scratch.fill (0.0f);
    midPower = 0.0f;
    stereoPower = 0.0f;
}

// Takes over a requested mode at once, without a fade, since nothing is left to fade out. The
// delay, tone, feedback and width values are kept as they are. detectIdle also calls this to enter
// the idle state.
void TapeDelayEngine::reset() noexcept
{
    clearEchoes();

    currentMode = requestedMode;
    modeFade = 1.0f;
    writePosition = 0;
    reverseWritePosition = 0;
    duckAmount = 0.0f;
    duckEnvelope = 0.0f;
    driftPhase = 0.0;
    cutFilter.reset();

    idle = true;
    silentSamples = 0;
}

// The filters are updated here because glideTone redesigns them only when the current tone differs
// from the applied one, and after this call they are equal.
void TapeDelayEngine::skipRampsToTargets() noexcept
{
    currentDelay = targetDelay;
    toneCurrent = toneTarget;
    toneApplied = toneTarget;
    updateToneFilters();
    feedback.setCurrentAndTargetValue (feedback.getTargetValue());
    width.setCurrentAndTargetValue (width.getTargetValue());
}

void TapeDelayEngine::updateToneFilters() noexcept
{
    const auto t = double (toneApplied);
    // The limit only matters at sample rates below about 26.7 kHz, where 0.45 of the rate falls
    // under the sweep's 12 kHz top.
    const auto lowPassHz =
        std::min (kMaxCornerRatio * sampleRate, kToneLowPassBaseHz * std::pow (kToneLowPassRange, t));
    const auto highPassHz = kToneHighPassBaseHz * std::pow (kToneHighPassRange, t);
    toneLowPass.setLowPass (lowPassHz, kButterworthQ, sampleRate);
    toneHighPass.setHighPass (highPassHz, kButterworthQ, sampleRate);
    // A Butterworth low-pass delays low frequencies by sqrt(2) / (2π fc);
    // reading that much earlier keeps a dark echo on the beat.
    toneCompensation = std::sqrt (2.0) / (kTwoPi * lowPassHz) * sampleRate;
}

void TapeDelayEngine::glideTone (int n) noexcept
{
    // The share of the remaining distance covered in this block: 48 samples at 48 kHz move 1/30 of
    // the way. The limit of 1 keeps long blocks from overshooting.
    const auto step = float (std::min (1.0, double (n) / (kToneGlideSeconds * sampleRate)));
    toneCurrent += step * (toneTarget - toneCurrent);
    // A proportional approach gets ever closer without a clear end; snapping ends it, and with it
    // the filter redesign in each block.
    if (std::abs (toneCurrent - toneTarget) < kToneSnap)
        toneCurrent = toneTarget;
    if (! juce::exactlyEqual (toneCurrent, toneApplied))
    {
        toneApplied = toneCurrent;
        updateToneFilters();
    }
}

// Works in place on the first two channels at most. Pass no more than kMaxBlock samples per call:
// the scratch buffers are sized for that, and samples beyond it are left as they came in.
void TapeDelayEngine::process (float* const* channels, int numChannels, int n, Ramp on, Ramp dry, Ramp wet) noexcept
{
    const auto nc = std::min (numChannels, 2);
    if (nc <= 0 || n <= 0)
        return;
    n = std::min (n, maximumBlock);

    cutFilter.update (n, false);

    // While idle there is no echo to fade out, so the mode changes directly instead of through
    // advanceModeFade.
    if (idle && requestedMode != currentMode)
    {
        currentMode = requestedMode;
        modeFade = 1.0f;
    }

    // Both ends of the gate ramp must be closed; a gate that opens within the block takes the full
    // path, and detectIdle then ends the idle state.
    if (idle && on.start <= 0.0f && on.end <= 0.0f)
    {
        processIdle (channels, nc, n, dry);
        return;
    }

    glideTone (n);

    // Must come before readHeads, because the grains read as little as 4 samples back and so reach
    // into the block being processed.
    if (currentMode == reverse)
        recordReverseInput (channels, nc, n, on);

    readHeads (nc, n);
    runTapeMachine (nc, n);
    writeAndMix (channels, nc, n, on, dry, wet);
    detectIdle (n, on);
}

void TapeDelayEngine::processIdle (float* const* channels, int nc, int n, Ramp dry) noexcept
{
    // Nothing is audible from the tape here, so the delay and tone jump to their targets while
    // feedback and width ramps move on by the block's length.
    currentDelay = targetDelay;
    feedback.skip (n);
    width.skip (n);
    if (! juce::exactlyEqual (toneCurrent, toneTarget))
    {
        toneCurrent = toneTarget;
        toneApplied = toneTarget;
        updateToneFilters();
    }

    // With no wet signal and the dry gain at 1 throughout, the buffer already holds the output.
    if (juce::exactlyEqual (dry.start, 1.0f) && juce::exactlyEqual (dry.end, 1.0f))
        return;
    for (int c = 0; c < nc; ++c)
        for (int j = 0; j < n; ++j)
            channels[c][j] *= dry.at (j, n);
}

void TapeDelayEngine::recordReverseInput (float* const* channels, int nc, int n, Ramp on) noexcept
{
    // The input gate is applied here, so writeFeedback adds no input of its own in reverse mode.
    // The writer itself moves later, in writeAndMix, which is why j is added to it.
    for (int j = 0; j < n; ++j)
    {
        const auto gate = on.at (j, n);
        const auto index = (reverseWritePosition + j) % lineLength;
        for (int c = 0; c < nc; ++c)
            reverseBuffers[size_t (c)][size_t (index)] = gate * channels[c][j];
    }
}

// Call it exactly once per channel and sample: in octave mode it pushes a sample through the
// shifter and diffusers, and a second call would advance their state.
float TapeDelayEngine::readChannel (int channel, double headDelay, int readIndex, double minDelay) noexcept
{
    const auto* line = delayLines[size_t (channel)].data();
    const auto compensation = latencyCompensation + toneCompensation;

    if (currentMode == octave)
    {
        // The shifter is fed from 4608 samples nearer the writer to make up for its own delay. At
        // a read delay of 24000 it gets the sample 19392 back and returns it 4608 samples later,
        // in line with the direct echo. When the delay is too short for that, minDelay takes over
        // and the shimmer comes after the direct echo.
        const auto delay = std::max (headDelay - compensation, minDelay);
        const auto direct = catmullRomRead (line, lineLength, readIndex, delay);
        const auto shifterInput =
            catmullRomRead (line, lineLength, readIndex, std::max (delay - kOctaveShifterLatency, minDelay));
        auto shimmer = octaveShifters[size_t (channel)].processSample (shifterInput);
        for (auto& diffuser : diffusers[size_t (channel)])
            shimmer = diffuser.processSample (shimmer);
        return kOctaveDirectGain * direct + kOctaveDiffusedGain * shimmer;
    }

    if (heads != 0 && currentMode != reverse)
    {
        const auto maxDelay = double (lineLength - kLineGuardSamples);
        const auto& multipliers = kHeadMultipliers[size_t (heads)];
        const auto count = kHeadCounts[size_t (heads)];
        auto sum = 0.0f;
        for (int h = 0; h < count; ++h)
        {
            // The loop's latency is the same for each head, so it is subtracted once from each
            // after multiplying. With heads 1, 2 and 3 and a delay of 24000, the targets are
            // 24000, 48000 and 72000, each less the compensation.
            const auto delay =
                std::clamp (double (multipliers[size_t (h)]) * headDelay - compensation, minDelay, maxDelay);
            sum += catmullRomRead (line, lineLength, readIndex, delay);
        }
        // Dividing by the square root keeps the power of unrelated signals level: three equal ones
        // add up to three times the power, and the division brings it back to one.
        return sum / std::sqrt (float (count));
    }

    // In reverse mode the line holds only fed-back repeats, and the grains below add the new
    // material.
    auto result = catmullRomRead (line, lineLength, readIndex, std::max (headDelay - compensation, minDelay));

    if (currentMode == reverse)
    {
        // Two grains half a cycle apart, each sweeping from just behind the
        // writer to twice the delay back: the recording plays backwards at
        // normal speed, and the sin² windows always sum to one.
        const auto* recording = reverseBuffers[size_t (channel)].data();
        // readIndex is writePosition + j, so this carries the same j over to the recording's
        // writer.
        const auto reverseIndex = readIndex - writePosition + reverseWritePosition;
        for (const auto offset : { 0.0, 0.5 })
        {
            auto g = reversePhase + offset;
            if (g >= 1.0)
                g -= 1.0;
            const auto sine = std::sin (juce::MathConstants<double>::pi * g);
            const auto window = float (sine * sine);
            // Uses the shared delay instead of headDelay, so both channels sweep the same distance
            // and the stereo offset leaves the grains alone.
            result += window * catmullRomRead (recording,
                                               lineLength,
                                               reverseIndex,
                                               2.0 * g * currentDelay + double (kReadMarginSamples));
        }
    }
    return result;
}

void TapeDelayEngine::readHeads (int nc, int n) noexcept
{
    const auto isPingPong = currentMode == pingPong && nc == 2;
    // For a block of 64 the minimum is 68. The last sample, j = 63, then reads 5 samples before
    // the block's start, which leaves the interpolator room on the newer side without touching
    // unwritten samples.
    const auto minDelay = double (n + kReadMarginSamples);

    for (int j = 0; j < n; ++j)
    {
        // Gliding per sample moves the read point smoothly, so a changed delay time bends the
        // pitch instead of clicking.
        currentDelay += (targetDelay - currentDelay) * delayGlideCoefficient;

        // The ramp is advanced even in mono, where its value is multiplied away, so it stays in
        // time.
        const auto w = (nc == 2 ? 1.0f : 0.0f) * width.getNextValue();
        widthPerSample[size_t (j)] = w;

        driftPhase += kDriftHz / sampleRate;
        if (driftPhase >= 1.0)
            driftPhase -= 1.0;

        auto offset = 0.0;
        if (! isPingPong && w > 0.0f)
        {
            // A delay of 0.5 s gives a 30 ms spread, so at a width of 1 the left side reads 15 ms
            // earlier and the right 15 ms later, each moved by up to 0.4 ms of wobble. A delay of
            // 50 ms would give 3 ms and is raised to 6.
            const auto spreadSeconds =
                std::clamp (kSpreadFraction * currentDelay / sampleRate, kMinSpreadSeconds, kMaxSpreadSeconds);
            offset =
                (std::sin (kTwoPi * driftPhase) * kDriftDepthSeconds + spreadSeconds) * (double (w) / 2.0) * sampleRate;
        }

        const auto readIndex = writePosition + j;
        for (int c = 0; c < nc; ++c)
        {
            const auto headDelay = c == 0 ? currentDelay - offset : currentDelay + offset;
            wetScratch[size_t (c)][size_t (j)] = readChannel (c, headDelay, readIndex, minDelay);
        }

        if (currentMode == reverse)
        {
            // Advanced once per sample, after both channels have used it. One cycle lasts one
            // delay time, during which the read distance grows by two samples per sample; with the
            // writer moving one forward, the read point moves one back.
            reversePhase += 1.0 / std::max (currentDelay, 1.0);
            if (reversePhase >= 1.0)
                reversePhase -= std::floor (reversePhase);
        }
    }
}

void TapeDelayEngine::runTapeMachine (int nc, int n) noexcept
{
    // The oversampler always runs both channels (its integer-latency delay
    // line is sized for two); a mono host simply leaves the second one silent.
    if (nc < 2)
        std::fill (wetScratch[1].begin(), wetScratch[1].begin() + n, 0.0f);

    float* scratch[2] = { wetScratch[0].data(), wetScratch[1].data() };
    juce::dsp::AudioBlock<float> block (scratch, 2, size_t (n));
    auto upsampled = oversampler->processSamplesUp (block);

    float* tapeChannels[2] = { upsampled.getChannelPointer (0), upsampled.getChannelPointer (1) };
    tapeMachine.process (tapeChannels, nc, int (upsampled.getNumSamples()), 1.0f, 1.0f);

    // Writes back into wetScratch, where writeAndMix picks the samples up.
    oversampler->processSamplesDown (block);
    // Undoes the gain the tape machine reports; the floor on the divisor limits the boost to 10.
    makeup = 1.0f / std::max (float (tapeMachine.getMakeupProduct()), kMinMakeupDivisor);
}

// Returns true at the sample where the fade-out ends and the mode changes.
bool TapeDelayEngine::advanceModeFade() noexcept
{
    // If the request returns to the current mode during the fade-out, the other branch takes over
    // and the level rises again from where it was, with nothing cleared.
    if (requestedMode != currentMode)
    {
        modeFade -= modeFadeStep;
        if (modeFade <= 0.0f)
        {
            modeFade = 0.0f;
            currentMode = requestedMode;
            // This also empties wetScratch, so the rest of the block carries no echo read in the
            // old mode.
            clearEchoes();
            return true;
        }
    }
    else if (modeFade < 1.0f)
    {
        modeFade = std::min (modeFade + modeFadeStep, 1.0f);
    }
    return false;
}

float TapeDelayEngine::duckedWetGain (float wetGain, float inputPeak) noexcept
{
    // A threshold at practically 0 dB means ducking is off, and the envelope is left as it was.
    if (duckThresholdDb >= kDuckOffAboveDb)
    {
        duckAmount = 0.0f;
        return wetGain;
    }

    const auto k = inputPeak > duckEnvelope ? duckAttack : duckRelease;
    // Rises with the fast coefficient and falls with the slow one, following the louder input
    // channel.
    duckEnvelope = (1.0f - k) * inputPeak + k * duckEnvelope;
    const auto levelDb =
        duckEnvelope > 0.0f ? std::max (20.0f * std::log10 (duckEnvelope), kLevelFloorDb) : kLevelFloorDb;
    // At a threshold of -30 dB, a level of -20 dB gives 0.5 and a wet gain factor of 0.5625. From
    // 20 dB over the threshold the factor stays at 0.125.
    duckAmount = std::clamp ((levelDb - duckThresholdDb) / kDuckRangeDb, 0.0f, 1.0f);
    return wetGain * (1.0f - kDuckMaxCut * duckAmount);
}

void TapeDelayEngine::writeFeedback (int nc,
                                     const float* input,
                                     const float* y,
                                     float fb,
                                     float on,
                                     bool isPingPong) noexcept
{
    // Reverse mode feeds back only y, since its input was already recorded in the separate buffer;
    // adding it here as well would put a forward echo on the line.
    for (int c = 0; c < nc; ++c)
    {
        float v;
        if (isPingPong)
            // The input enters only the left line, as a mono sum; each line is
            // fed from the other's output, so repeats alternate sides.
            v = c == 0 ? fb * y[1] + 0.5f * on * (input[0] + input[1]) : fb * y[0];
        else if (currentMode == reverse)
            v = fb * y[c];
        else
            v = fb * y[c] + on * input[c];

        // Each trip round the loop shifts the shimmer up again, so this low-pass, at 4.8 kHz for a
        // 48 kHz rate, holds back what gathers at the top.
        if (currentMode == octave)
            v = float (octaveFeedbackFilter.processSample (c, double (v)));

        delayLines[size_t (c)][size_t (writePosition)] = softClip (v);
    }
}

void TapeDelayEngine::spreadToStereo (int nc, const float* y, float w, bool isPingPong, float* out) noexcept
{
    if (nc < 2)
    {
        out[0] = y[0];
        return;
    }

    if (isPingPong)
    {
        // The weights sum to 1: width 1 leaves the sides apart, width 0 gives both the average,
        // and 0.5 mixes them 0.75 to 0.25.
        const auto a = (1.0f + w) * 0.5f;
        const auto b = (1.0f - w) * 0.5f;
        out[0] = a * y[0] + b * y[1];
        out[1] = b * y[0] + a * y[1];
        return;
    }

    // The spread decorrelates the sides, which lowers the mid; tracking the
    // two powers and lifting the mid keeps the echoes as loud in mono.
    const auto mid = (y[0] + y[1]) * 0.5f;
    const auto side = (y[0] - y[1]) * 0.5f;
    // Both averages keep running at zero width, so the gain does not start from stale values when
    // the width opens.
    midPower += (mid * mid - midPower) * powerCoefficient;
    stereoPower += ((y[0] * y[0] + y[1] * y[1]) * 0.5f - stereoPower) * powerCoefficient;
    // Two equal but unrelated sides have half the power in the mid, which gives a gain of 1.41.
    // The power floor keeps near-silence from being divided by almost nothing, and the upper limit
    // holds the lift to a factor of 2.
    auto k = 1.0f;
    if (w > 0.0f && midPower > kMinMidPower)
        k = std::clamp (std::sqrt (stereoPower / midPower), 1.0f, kMaxLoudnessGain);
    out[0] = k * mid + side;
    out[1] = k * mid - side;
}

void TapeDelayEngine::writeAndMix (float* const* channels, int nc, int n, Ramp on, Ramp dry, Ramp wet) noexcept
{
    auto isPingPong = currentMode == pingPong && nc == 2;
    tapePeak = 0.0f;

    for (int j = 0; j < n; ++j)
    {
        // The mode can change in the middle of a block, so the flag is worked out again from that
        // sample on.
        if (advanceModeFade())
            isPingPong = currentMode == pingPong && nc == 2;
        const auto fb = feedback.getNextValue() * (currentMode == octave ? kOctaveFeedbackScale : 1.0f);
        const auto o = on.at (j, n);
        const auto d = dry.at (j, n);

        // Copied first because the output overwrites the same buffers, and both the feedback and
        // the dry mix still need the input.
        float input[2] = { channels[0][j], nc > 1 ? channels[1][j] : 0.0f };
        const auto inputPeak = std::max (std::abs (input[0]), std::abs (input[1]));
        // Ducking follows the input before the gate, so playing lowers the echoes even when the
        // gate sends nothing new to the tape.
        const auto g = duckedWetGain (wet.at (j, n), inputPeak);

        float y[2] = { 0.0f, 0.0f };
        for (int c = 0; c < nc; ++c)
        {
            // The tone filters sit inside the loop, so each repeat passes them again and loses a
            // little more at both ends.
            const auto shaped = toneHighPass.processSample (
                c,
                toneLowPass.processSample (c, double (makeup * wetScratch[size_t (c)][size_t (j)])));
            // Fading before the feedback write makes a mode change fade what goes back onto the
            // line as well as what is heard.
            auto yc = float (shaped) * modeFade;
            // Keeps a non-finite value off the delay line, where the feedback would carry it
            // round.
            if (! isFinite (yc))
                yc = 0.0f;
            y[c] = yc;
            tapePeak = std::max (tapePeak, std::abs (yc));
        }

        // Takes y before the spread, the cut filters and the ducking, so those shape only what is
        // heard and do not build up from repeat to repeat.
        writeFeedback (nc, input, y, fb, o, isPingPong);

        float out[2];
        spreadToStereo (nc, y, widthPerSample[size_t (j)], isPingPong, out);

        for (int c = 0; c < nc; ++c)
            channels[c][j] = cutFilter.processSample (c, out[c]) * g + d * input[c];

        // Both writers move together, once per sample, and only after all channels have been
        // written.
        if (++writePosition >= lineLength)
            writePosition = 0;
        if (++reverseWritePosition >= lineLength)
            reverseWritePosition = 0;
    }
}

void TapeDelayEngine::detectIdle (int n, Ramp on) noexcept
{
    // The tape level counts as well as the gate, so repeats still sounding after the gate closes
    // keep the engine running.
    if (on.start <= 0.0f && on.end <= 0.0f && tapePeak < kSilenceThreshold)
    {
        silentSamples += n;
        // At 48 kHz this takes more than 120000 quiet samples in a row; one louder block starts
        // the count again.
        if (silentSamples > idleAfterSamples)
            reset();
    }
    else
    {
        silentSamples = 0;
        idle = false;
    }
}
} // namespace larchmere
