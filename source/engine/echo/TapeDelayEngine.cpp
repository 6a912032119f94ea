#include "engine/echo/TapeDelayEngine.h"

#include "engine/echo/SoftClipper.h"
#include "engine/shared/Glide.h"
#include "engine/shared/InstructionSet.h"

#include <algorithm>
#include <cmath>

namespace larchmere
{
namespace
{
// The tape machine's gap-loss corner.
constexpr double kTapeLowPassOverrideHz = 7000.0;
// Residual group delay of the tape chain's filters, measured on an impulse.
constexpr double kTapeFilterDelaySeconds = 0.000044;

constexpr int kReadMarginSamples = 4;

constexpr double kModeFadeSeconds = 0.01;
constexpr double kDelayGlideSeconds = 0.12;
constexpr Glide kDelayGlide { Glide::Scale::linear, 0.0 };
constexpr double kFeedbackRampSeconds = 0.03;
constexpr double kWidthRampSeconds = 0.05;

constexpr float kMinMakeupDivisor = 0.1f;

inline bool isFinite (float x) noexcept
{
    return std::isfinite (x);
}
} // namespace

TapeDelayEngine::TapeDelayEngine() = default;
TapeDelayEngine::~TapeDelayEngine() = default;

void TapeDelayEngine::prepare (const EngineSpec& requested)
{
    sampleRate = requested.sampleRate;
    maximumBlock = std::clamp (requested.maximumBlock, 1, kMaxBlock);
    wideBuild = requested.wideBuild;
    const EngineSpec spec { sampleRate, maximumBlock, requested.numChannels, requested.wideBuild };

    oversampler.prepare (spec);

    tapeMachine.prepare (spec.oversampled());
    tapeMachine.setLowPassOverride (kTapeLowPassOverrideHz);

    // The machine's base delay is a whole number of samples at this rate.
    latencyCompensation = oversampler.getLatencyInSamples() + double (tapeMachine.getBaseDelay()) / 2.0 +
                          kTapeFilterDelaySeconds * sampleRate;

    lineLength = echoLoopLength (sampleRate);
    for (auto& line : delayLines)
        line.prepare (lineLength);
    reverseGrains.prepare (spec);

    ducker.prepare (spec);
    octaveShimmer.prepare (spec);

    modeFadeStep = float (1.0 / (kModeFadeSeconds * sampleRate));
    for (auto& scratch : wetScratch)
        scratch.fill (0.0f);
    widthPerSample.fill (0.0f);

    stereoSpread.prepare (spec);
    delayGlideFraction = Glide::fractionPerStep (kDelayGlideSeconds, sampleRate);
    feedback.reset (sampleRate, kFeedbackRampSeconds);
    feedback.setCurrentAndTargetValue (feedback.getTargetValue());
    width.reset (sampleRate, kWidthRampSeconds);
    width.setCurrentAndTargetValue (width.getTargetValue());

    idleDetector.prepare (spec);
    loopTone.prepare (spec);

    cutFilter.prepare (spec);

    rewind();
}

// Everything that holds some of the echo: the tape and what the modes keep
// of it, and on the way round the loop the oversampler, the tape machine (its
// short wow delay and its filter and hysteresis states), the tone filters,
// the wet scratch, the cut filters and the spread's loudness trackers. A mode
// switch forgets all of it, so the new mode starts from input arriving after
// it. The lines and recordings forget rather than zero their storage, so this
// costs the same at any length. The tape machine starts over whole, its wow
// and drift included, so a mode's first echoes never depend on how long the
// last mode ran.
void TapeDelayEngine::reset() noexcept
{
    for (auto& line : delayLines)
        line.reset();
    reverseGrains.reset();
    octaveShimmer.reset();
    oversampler.reset();
    tapeMachine.rewind();
    loopTone.reset();
    cutFilter.reset();
    for (auto& scratch : wetScratch)
        scratch.fill (0.0f);
    stereoSpread.reset();
}

void TapeDelayEngine::rewind() noexcept
{
    reset();

    currentMode = requestedMode;
    modeFade = 1.0f;
    for (auto& line : delayLines)
        line.rewind();
    reverseGrains.rewind();
    ducker.reset();
    stereoSpread.rewind();
    cutFilter.rewind();

    idleDetector.reset();
}

void TapeDelayEngine::skipRampsToTargets() noexcept
{
    currentDelay = targetDelay;
    loopTone.skipToTarget();
    feedback.setCurrentAndTargetValue (feedback.getTargetValue());
    width.setCurrentAndTargetValue (width.getTargetValue());
}

void TapeDelayEngine::process (const Block& block) noexcept
{
    const auto nc = std::min (block.numChannels, 2);
    if (nc <= 0 || block.numSamples <= 0)
        return;
    const auto n = std::min (block.numSamples, maximumBlock);
    auto* const* channels = block.channels;
    replacedNonFiniteTape = false;

    cutFilter.update (n, false);

    if (idleDetector.isIdle() && requestedMode != currentMode)
    {
        currentMode = requestedMode;
        modeFade = 1.0f;
    }

    if (idleDetector.isIdle() && block.on.start <= 0.0f && block.on.end <= 0.0f)
    {
        processIdle (channels, nc, n, block.dry);
        return;
    }

    loopTone.glide (n);

    if (currentMode == DelayMode::reverse)
        recordReverseInput (channels, nc, n, block.on);

    readHeads (nc, n);
    replaceNonFiniteReads (nc, n);
    runTapeMachine (nc, n);
    writeAndMix (channels, nc, n, block.on, block.dry, block.wet);
    if (idleDetector.process (n, block.on.start <= 0.0f && block.on.end <= 0.0f, tapePeak))
        rewind();
}

void TapeDelayEngine::processIdle (float* const* channels, int nc, int n, Ramp dry) noexcept
{
    currentDelay = targetDelay;
    feedback.skip (n);
    width.skip (n);
    loopTone.skipToTarget();

    if (juce::exactlyEqual (dry.start, 1.0f) && juce::exactlyEqual (dry.end, 1.0f))
        return;
    for (int c = 0; c < nc; ++c)
        for (int j = 0; j < n; ++j)
            channels[c][j] *= dry.at (j, n);
}

// The whole sub-block is recorded before the heads read it. A mono host
// records silence on the second channel, which keeps both writers together.
void TapeDelayEngine::recordReverseInput (float* const* channels, int nc, int n, Ramp on) noexcept
{
    for (int j = 0; j < n; ++j)
    {
        const auto gate = on.at (j, n);
        for (int c = 0; c < 2; ++c)
            reverseGrains.record (c, c < nc ? gate * channels[c][j] : 0.0f);
    }
}

// Reads for sample j of the sub-block, before the write pass has pushed it
// onto the line: hence the offset j past the writer.
float TapeDelayEngine::readChannel (int channel, double headDelay, int j, int n, double minDelay) noexcept
{
    const auto& line = delayLines[size_t (channel)];
    const auto compensation = latencyCompensation + loopTone.getCompensationSamples();

    if (! heads.isSingleHead() && currentMode != DelayMode::reverse)
        return heads.read (line, j, headDelay, compensation, minDelay, double (lineLength - kEchoLoopGuardSamples));

    const auto result = line.read (j, std::max (headDelay - compensation, minDelay));
    if (currentMode == DelayMode::reverse)
        return reverseGrains.addGrains (channel, j - n, currentDelay, result);
    return result;
}

// The octave mode's sub-block of one channel: its reads, in a loop of their
// own over one line with nothing else in between, the echo into the wet
// scratch and the shifter's input kLatencySamples later on the tape; then
// the shimmer, which takes them a sub-block at a time.
void TapeDelayEngine::readOctaveChannel (int channel, const double* headDelays, int n, double minDelay) noexcept
{
    const auto& line = delayLines[size_t (channel)];
    const auto compensation = latencyCompensation + loopTone.getCompensationSamples();
    float* echo = wetScratch[size_t (channel)].data();
    float shifterInput[kMaxBlock];

    for (int j = 0; j < n; ++j)
    {
        const auto delay = std::max (headDelays[j] - compensation, minDelay);
        shifterInput[j] = line.read (j, std::max (delay - OctaveShimmer::kLatencySamples, minDelay));
        echo[j] = line.read (j, delay);
    }
    octaveShimmer.process (channel, echo, shifterInput, n);
}

void TapeDelayEngine::readHeads (int nc, int n) noexcept
{
    instructions::run (wideBuild, [&]() LARCHMERE_KERNEL { readSamples (nc, n); });
}

void TapeDelayEngine::readSamples (int nc, int n) noexcept
{
    const auto isPingPong = currentMode == DelayMode::pingPong && nc == 2;
    const auto minDelay = double (n + kReadMarginSamples);
    const auto isOctave = currentMode == DelayMode::octave;
    double headDelays[2][kMaxBlock];

    for (int j = 0; j < n; ++j)
    {
        kDelayGlide.step (currentDelay, targetDelay, delayGlideFraction);

        const auto w = (nc == 2 ? 1.0f : 0.0f) * width.getNextValue();
        widthPerSample[size_t (j)] = w;
        const auto offset = stereoSpread.nextOffset (currentDelay, w, isPingPong);

        for (int c = 0; c < nc; ++c)
        {
            const auto headDelay = c == 0 ? currentDelay - offset : currentDelay + offset;
            if (isOctave)
                headDelays[c][j] = headDelay;
            else
                wetScratch[size_t (c)][size_t (j)] = readChannel (c, headDelay, j, n, minDelay);
        }

        if (currentMode == DelayMode::reverse)
            reverseGrains.advancePhase (currentDelay);
    }

    if (isOctave)
        for (int c = 0; c < nc; ++c)
            readOctaveChannel (c, headDelays[c], n, minDelay);
}

// The tape machine's saturation turns a value that is no number into
// silence, but its filters before it would keep that value and silence the
// channel for good with nothing non-finite ever coming out. So what the
// heads and the mode units read is checked here, before it reaches them.
void TapeDelayEngine::replaceNonFiniteReads (int nc, int n) noexcept
{
    bool allFinite = true;
    for (int c = 0; c < nc; ++c)
        for (int j = 0; j < n; ++j)
            allFinite &= isFinite (wetScratch[size_t (c)][size_t (j)]);
    if (allFinite)
        return;

    for (int c = 0; c < nc; ++c)
        for (int j = 0; j < n; ++j)
            if (! isFinite (wetScratch[size_t (c)][size_t (j)]))
                wetScratch[size_t (c)][size_t (j)] = 0.0f;
    replacedNonFiniteTape = true;
}

void TapeDelayEngine::runTapeMachine (int nc, int n) noexcept
{
    // The oversampler always runs both channels, side by side in its lanes;
    // a mono host simply leaves the second one silent.
    if (nc < 2)
        std::fill (wetScratch[1].begin(), wetScratch[1].begin() + n, 0.0f);

    float* scratch[2] = { wetScratch[0].data(), wetScratch[1].data() };
    oversampler.processUp (scratch, n);

    float* tapeChannels[2] = { oversampler.getUpsampled (0), oversampler.getUpsampled (1) };
    tapeMachine.process (tapeChannels, nc, 2 * n, 1.0f, 1.0f);

    oversampler.processDown (scratch, n);
    makeup = 1.0f / std::max (float (tapeMachine.getMakeupProduct()), kMinMakeupDivisor);
}

// Returns true at the sample where the fade-out ends and the mode changes.
bool TapeDelayEngine::advanceModeFade() noexcept
{
    if (requestedMode != currentMode)
    {
        modeFade -= modeFadeStep;
        if (modeFade <= 0.0f)
        {
            modeFade = 0.0f;
            currentMode = requestedMode;
            reset();
            return true;
        }
    }
    else if (modeFade < 1.0f)
    {
        modeFade = std::min (modeFade + modeFadeStep, 1.0f);
    }
    return false;
}

void TapeDelayEngine::writeFeedback (int nc,
                                     const float* input,
                                     const float* y,
                                     float fb,
                                     float on,
                                     bool isPingPong) noexcept
{
    for (int c = 0; c < nc; ++c)
    {
        float v;
        if (isPingPong)
            // The input enters only the left line, as a mono sum; each line is
            // fed from the other's output, so repeats alternate sides.
            v = c == 0 ? fb * y[1] + 0.5f * on * (input[0] + input[1]) : fb * y[0];
        else if (currentMode == DelayMode::reverse)
            v = fb * y[c];
        else
            v = fb * y[c] + on * input[c];

        if (currentMode == DelayMode::octave)
            v = octaveShimmer.filterFeedback (c, v);

        delayLines[size_t (c)].push (SoftClipper::process (v));
    }
    // A mono host leaves the second line silent, its writer in step.
    for (int c = nc; c < 2; ++c)
        delayLines[size_t (c)].push (0.0f);
}

void TapeDelayEngine::writeAndMix (float* const* channels, int nc, int n, Ramp on, Ramp dry, Ramp wet) noexcept
{
    tapePeak = 0.0f;
    instructions::run (wideBuild, [&]() LARCHMERE_KERNEL { mixSamples (channels, nc, n, on, dry, wet); });
}

void TapeDelayEngine::mixSamples (float* const* channels, int nc, int n, Ramp on, Ramp dry, Ramp wet) noexcept
{
    auto isPingPong = currentMode == DelayMode::pingPong && nc == 2;
    for (int j = 0; j < n; ++j)
    {
        if (advanceModeFade())
            isPingPong = currentMode == DelayMode::pingPong && nc == 2;
        const auto fb =
            feedback.getNextValue() * (currentMode == DelayMode::octave ? OctaveShimmer::kFeedbackScale : 1.0f);
        const auto o = on.at (j, n);
        const auto d = dry.at (j, n);

        float input[2] = { channels[0][j], nc > 1 ? channels[1][j] : 0.0f };
        const auto inputPeak = std::max (std::abs (input[0]), std::abs (input[1]));
        const auto g = ducker.process (wet.at (j, n), inputPeak);

        // Both channels' filters run in the lanes of one register; a mono
        // host's second lane carries silence and is never written out.
        alignas (16) double shaped[2];
        loopTone
            .processPair ({ double (makeup * wetScratch[0][size_t (j)]), double (makeup * wetScratch[1][size_t (j)]) })
            .store_aligned (shaped);
        float y[2] = { 0.0f, 0.0f };
        for (int c = 0; c < nc; ++c)
        {
            auto yc = float (shaped[c]) * modeFade;
            if (! isFinite (yc))
            {
                yc = 0.0f;
                replacedNonFiniteTape = true;
            }
            y[c] = yc;
            tapePeak = std::max (tapePeak, std::abs (yc));
        }

        writeFeedback (nc, input, y, fb, o, isPingPong);

        float out[2] = { 0.0f, 0.0f };
        stereoSpread.spread (nc, y, widthPerSample[size_t (j)], isPingPong, out);

        alignas (16) double cut[2];
        cutFilter.processPair ({ double (out[0]), double (out[1]) }).store_aligned (cut);
        for (int c = 0; c < nc; ++c)
            channels[c][j] = float (cut[c]) * g + d * input[c];
    }
}

} // namespace larchmere
