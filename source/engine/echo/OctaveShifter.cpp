#include "engine/echo/OctaveShifter.h"

#include "engine/shared/EngineConstants.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace larchmere
{
namespace
{
constexpr int kPeakReach = 2; // a peak beats its two neighbours on each side
// Further above every bin than any bin below it, so a bin with no peak above
// takes the one below.
constexpr int kNoPeakAbove = 3 * OctaveShifter::kNumBins;
constexpr float kOverlapGain = 2.0f / 3.0f; // Hann x Hann at a quarter-frame hop sums to 1.5
// A bin's phasor is its value over its magnitude. Squared, a part below about
// 1e-19 falls under the smallest normal float and is lost (flushed to zero
// on the audio thread): the magnitude then misses it and the phasor comes
// out longer than one, up to sqrt 2. Such bins are common (the top of a
// spectrum that the tape and the cuts have filtered, a click in silence),
// and a peak's phasor, turned by that error squared frame after frame, grew
// without bound. A bin whose squared magnitude is below this, a magnitude
// under 1e-15 (some 300 dB below full scale), keeps its magnitude but takes
// phase 0 instead; a bin above it has parts whose squares lose nothing that
// counts.
constexpr float kSmallestPower = 0x1p-100f;
// Where renormalise gives a phasor up: far outside any rounding error, well
// inside where its Newton step still converges.
constexpr float kLowestSquaredLength = 0.5f;
constexpr float kHighestSquaredLength = 1.5f;
constexpr int kOutputBlockSize = OctaveShifter::kAnalysisHop;
static_assert (OctaveShifter::kStaggeredStart + OctaveShifter::kSpreadSamples == OctaveShifter::kAnalysisHop,
               "a staggered pair's steps fill each other's gaps");
// The overlap-add ring: one frame long, so a frame's samples reach exactly
// once around it. Frames land a synthesis hop apart, so the ring's start moves
// by whole hops and a frame wraps at most once, at a hop boundary.
constexpr int kAccumulatorSize = OctaveShifter::kFrameSize;
static_assert (kAccumulatorSize % OctaveShifter::kSynthesisHop == 0, "hops must tile the ring");
static_assert (OctaveShifter::kSynthesisHop == 2 * OctaveShifter::kAnalysisHop,
               "the phase advance is squared: the stretch must be two");

// (a + ib)(c + id), written out so the per-bin loops stay plain arithmetic.
struct Complex
{
    float re, im;
};

inline Complex multiply (Complex a, Complex b) noexcept
{
    return { a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re };
}

inline Complex conjugate (Complex a) noexcept
{
    return { a.re, -a.im };
}

// Back onto the unit circle: one Newton step of 1 / sqrt (|z|^2) about 1,
// which squares a magnitude error of e into about e^2, so a phasor turned
// frame after frame for hours cannot drift off the circle.
//
// The step only converges from near the circle: from a squared length past 3
// it overshoots, and past 5 each frame throws the phasor further out until it
// is no number at all, which the inverse transform would spread over every
// sample of every frame after. Every phasor the frames make is within a few
// rounding steps of unit length, so the fallback is never chosen unless
// something upstream has gone wrong; then the peak starts again at phase 0
// and the shifter plays on.
inline Complex renormalise (Complex z) noexcept
{
    const auto lengthSquared = z.re * z.re + z.im * z.im;
    const auto scale = 1.5f - 0.5f * lengthSquared;
    const bool nearTheCircle = lengthSquared > kLowestSquaredLength && lengthSquared < kHighestSquaredLength;
    return { nearTheCircle ? z.re * scale : 1.0f, nearTheCircle ? z.im * scale : 0.0f };
}

// a where the mask is all ones, b where it is zero: a choice the compiler
// cannot turn back into a branch.
inline int choose (int mask, int a, int b) noexcept
{
    return (a & mask) | (b & ~mask);
}
} // namespace

void OctaveShifter::Phasors::assign (float realPart, float imaginaryPart)
{
    re.assign (kNumBins, realPart);
    im.assign (kNumBins, imaginaryPart);
}

OctaveShifter::OctaveShifter() = default;
OctaveShifter::~OctaveShifter() = default;

void OctaveShifter::prepare (const EngineSpec& spec, int hopStart)
{
    hopStartAfterReset = std::clamp (hopStart, 0, kAnalysisHop - 1); // a place within the hop
    wideBuild = spec.wideBuild;
    fft.prepare (kFftOrder);

    window.resize (kFrameSize);
    synthesisWindow.resize (kFrameSize);
    for (int i = 0; i < kFrameSize; ++i)
    {
        const auto w = 0.5 - 0.5 * std::cos (kTwoPi * i / kFrameSize);
        window[(size_t)i] = static_cast<float> (w);
        // The inverse transform leaves every sample kFrameSize times too
        // large; the window takes that out along with the overlap gain.
        synthesisWindow[(size_t)i] = static_cast<float> (w * kOverlapGain / kFrameSize);
    }

    input.prepare (kFrameSize);
    for (auto& block : outputBlocks)
        block.assign (kOutputBlockSize, 0.0f);
    accumulator.assign (kAccumulatorSize, 0.0f);
    magnitudes.assign (kNumBins, 0.0f);
    for (auto* phasors :
         { &analysisPhases, &previousAnalysisPhases, &synthesisPhases, &peakAdvance, &peakLock, &keptPeakPhases })
        phasors->assign (1.0f, 0.0f);
    peakBins.assign (kNumBins, 0);
    numPeaks = 0;
    nearestPeak.assign (kNumBins, 0);
    isPeak.assign (kNumBins, 0);
    reset();
}

void OctaveShifter::reset() noexcept
{
    input.rewind();
    for (auto& block : outputBlocks)
        std::fill (block.begin(), block.end(), 0.0f);
    startsAfresh = true;
    hopCounter = hopStartAfterReset;
    nextStep = kNoStep;
    readBlock = 0;
    outputReadIndex = 0;
}

void OctaveShifter::runStep (int step) noexcept
{
    instructions::run (wideBuild,
                       [this, step]() LARCHMERE_KERNEL
                       {
                           switch (step)
                           {
                           case transformInput:
                               transform();
                               break;
                           case measureBins:
                               analyse();
                               break;
                           case findPeaks:
                               mapPeaks();
                               break;
                           case turnPeaks:
                               advancePeakPhases();
                               break;
                           case lockToPeaks:
                               lockPhasesToPeaks();
                               break;
                           case transformBack:
                               synthesise();
                               break;
                           case overlapAdd:
                               addFrameToRing();
                               break;
                           case decimate:
                               decimateOldestHop();
                               break;
                           default:
                               break;
                           }
                       });
}

// The first frame after a reset finds zero phases and an empty overlap, as
// if everything had been cleared at the reset.
void OctaveShifter::startAfresh() noexcept
{
    std::fill (previousAnalysisPhases.re.begin(), previousAnalysisPhases.re.end(), 1.0f);
    std::fill (previousAnalysisPhases.im.begin(), previousAnalysisPhases.im.end(), 0.0f);
    std::fill (synthesisPhases.re.begin(), synthesisPhases.re.end(), 1.0f);
    std::fill (synthesisPhases.im.begin(), synthesisPhases.im.end(), 0.0f);
    // The bins below the first peak lock to bin 0 even when it is not one,
    // through the lock it had when it last was: that too starts afresh.
    std::fill (peakLock.re.begin(), peakLock.re.end(), 1.0f);
    std::fill (peakLock.im.begin(), peakLock.im.end(), 0.0f);
    std::fill (accumulator.begin(), accumulator.end(), 0.0f);
    accumulatorStart = 0;
    startsAfresh = false;
}

void OctaveShifter::transform() noexcept
{
    float* frame = fft.getTimeData();
    input.copyNewest (frame, kFrameSize);
    for (int i = 0; i < kFrameSize; ++i)
        frame[i] *= window[(size_t)i];
    fft.forward();
}

void OctaveShifter::analyse() noexcept
{
    // Last frame's phasors become the previous ones; this frame's overwrite
    // the older storage.
    std::swap (analysisPhases, previousAnalysisPhases);
    if (startsAfresh)
        startAfresh();

    const float* spectrum = fft.getSpectrum();
    float* magnitude = magnitudes.data();
    float* phaseRe = analysisPhases.re.data();
    float* phaseIm = analysisPhases.im.data();
    for (int k = 0; k < kNumBins; ++k)
    {
        const float re = spectrum[2 * k];
        const float im = spectrum[2 * k + 1];
        const float power = re * re + im * im;
        const float m = std::sqrt (power);
        // A bin without energy has phase 0, as atan2 (0, 0) gives, and so
        // has one too small for its phase to be measured (see
        // kSmallestPower); one that is not a finite number is read as
        // empty. Every value is worked out and then chosen from, so the loop
        // has no branch and runs in vector lanes (this file builds without
        // trapping maths for it: see cmake/Plugin.cmake).
        const bool finite = power <= std::numeric_limits<float>::max();
        const bool hasPhase = finite && power >= kSmallestPower;
        const float inverse = 1.0f / (hasPhase ? m : 1.0f);
        const float unitRe = re * inverse;
        const float unitIm = im * inverse;
        magnitude[k] = finite ? m : 0.0f;
        phaseRe[k] = hasPhase ? unitRe : 1.0f;
        phaseIm[k] = hasPhase ? unitIm : 0.0f;
    }
}

void OctaveShifter::mapPeaks() noexcept
{
    // Bins near the ends have fewer neighbours; the rest compare all four
    // without branching, which the compiler turns into vector compares.
    const float* m = magnitudes.data();
    auto isPeakNearEnd = [m] (int k)
    {
        bool peak = true;
        for (int n = std::max (0, k - kPeakReach); n <= std::min (kNumBins - 1, k + kPeakReach); ++n)
            peak = peak && m[n] <= m[k];
        return peak;
    };
    for (int k = 0; k < kPeakReach; ++k)
    {
        isPeak[(size_t)k] = isPeakNearEnd (k) ? 1 : 0;
        isPeak[(size_t)(kNumBins - 1 - k)] = isPeakNearEnd (kNumBins - 1 - k) ? 1 : 0;
    }
    unsigned char* peaks = isPeak.data();
    for (int k = kPeakReach; k < kNumBins - kPeakReach; ++k)
        peaks[k] = static_cast<unsigned char> ((m[k - 2] <= m[k]) & (m[k - 1] <= m[k]) & (m[k + 1] <= m[k]) &
                                               (m[k + 2] <= m[k]));

    // Whether a bin is a peak follows the spectrum, not a pattern a branch
    // predictor could learn: on music about one bin in five is, and a branch
    // on it missed almost every time. So the passes below choose by masks,
    // and the peaks are listed once for the passes that touch only them.
    int count = 0;
    int* list = peakBins.data();
    int* nearest = nearestPeak.data();
    int below = 0; // the last peak at or below the bin, 0 while there is none
    for (int k = 0; k < kNumBins; ++k)
    {
        const int isAPeak = -int (peaks[k]); // all ones or zero
        list[count] = k;
        count -= isAPeak;
        below = choose (isAPeak, k, below);
        nearest[k] = below;
    }
    numPeaks = count;

    int above = kNoPeakAbove;
    for (int k = kNumBins - 1; k >= 0; --k)
    {
        const int isAPeak = -int (peaks[k]);
        above = choose (isAPeak, k, above);
        const int lower = nearest[k];
        // The lower one wins a tie.
        const int aboveIsCloser = -int (above - k < k - lower);
        nearest[k] = choose (aboveIsCloser, above, lower);
    }
}

// Every peak turns its synthesis phase by twice its analysis phase's turn
// since the last frame.
void OctaveShifter::advancePeakPhases() noexcept
{
    for (int n = 0; n < numPeaks; ++n)
    {
        const auto i = (size_t)peakBins[(size_t)n];
        const Complex now { analysisPhases.re[i], analysisPhases.im[i] };
        const Complex before { previousAnalysisPhases.re[i], previousAnalysisPhases.im[i] };
        const auto turn = multiply (now, conjugate (before));
        const auto advance = multiply (turn, turn);
        peakAdvance.re[i] = advance.re;
        peakAdvance.im[i] = advance.im;
        const auto phase = renormalise (multiply ({ synthesisPhases.re[i], synthesisPhases.im[i] }, advance));
        synthesisPhases.re[i] = phase.re;
        synthesisPhases.im[i] = phase.im;
    }
}

// Identity phase locking: each bin keeps its analysed offset from its peak.
// Every bin is written from its nearest peak's lock, a peak from its own,
// which would round its phase; so the peaks' phases are kept aside and put
// back after.
void OctaveShifter::lockPhasesToPeaks() noexcept
{
    for (int n = 0; n < numPeaks; ++n)
    {
        const auto i = (size_t)peakBins[(size_t)n];
        const Complex phase { synthesisPhases.re[i], synthesisPhases.im[i] };
        const auto lock = multiply (phase, conjugate ({ analysisPhases.re[i], analysisPhases.im[i] }));
        peakLock.re[i] = lock.re;
        peakLock.im[i] = lock.im;
        keptPeakPhases.re[(size_t)n] = phase.re;
        keptPeakPhases.im[(size_t)n] = phase.im;
    }

    const int* nearest = nearestPeak.data();
    const float* lockRe = peakLock.re.data();
    const float* lockIm = peakLock.im.data();
    const float* analysisRe = analysisPhases.re.data();
    const float* analysisIm = analysisPhases.im.data();
    float* phaseRe = synthesisPhases.re.data();
    float* phaseIm = synthesisPhases.im.data();
    for (int k = 0; k < kNumBins; ++k)
    {
        const int p = nearest[k];
        const auto phase = multiply ({ analysisRe[k], analysisIm[k] }, { lockRe[p], lockIm[p] });
        phaseRe[k] = phase.re;
        phaseIm[k] = phase.im;
    }

    for (int n = 0; n < numPeaks; ++n)
    {
        const auto i = (size_t)peakBins[(size_t)n];
        phaseRe[i] = keptPeakPhases.re[(size_t)n];
        phaseIm[i] = keptPeakPhases.im[(size_t)n];
    }
}

void OctaveShifter::synthesise() noexcept
{
    float* spectrum = fft.getSpectrum();
    const float* phaseRe = synthesisPhases.re.data();
    const float* phaseIm = synthesisPhases.im.data();
    for (int k = 0; k < kNumBins; ++k)
    {
        const float magnitude = magnitudes[(size_t)k];
        spectrum[2 * k] = magnitude * phaseRe[k];
        spectrum[2 * k + 1] = magnitude * phaseIm[k];
    }
    fft.inverse();
}

// The frame overlaps the ring from its start on, in two plain runs around
// the wrap.
void OctaveShifter::addFrameToRing() noexcept
{
    const float* frame = fft.getTimeData();
    const float* w = synthesisWindow.data();
    float* ring = accumulator.data();
    const int untilWrap = kAccumulatorSize - accumulatorStart;
    for (int i = 0; i < untilWrap; ++i)
        ring[accumulatorStart + i] += frame[i] * w[i];
    for (int i = untilWrap; i < kFrameSize; ++i)
        ring[i - untilWrap] += frame[i] * w[i];
}

// The oldest hop is complete: decimate it into the block read next, then
// clear it for the frame that will end there.
void OctaveShifter::decimateOldestHop() noexcept
{
    float* hop = accumulator.data() + accumulatorStart;
    float* next = outputBlocks[1 - readBlock].data();
    // A frame that overflowed (only input far beyond full scale can make
    // one) leaves silence rather than an infinity for the diffusers to keep.
    for (int i = 0; i < kOutputBlockSize; ++i)
    {
        const float y = (hop[2 * i] + hop[2 * i + 1]) * 0.5f;
        next[i] = std::abs (y) <= std::numeric_limits<float>::max() ? y : 0.0f;
    }
    std::fill (hop, hop + kSynthesisHop, 0.0f);
    accumulatorStart = (accumulatorStart + kSynthesisHop) % kAccumulatorSize;
}

void OctaveShifter::advancePhasesAsIfFrames (long long numFrames) noexcept
{
    for (long long frame = 0; frame < numFrames; ++frame)
        for (int n = 0; n < numPeaks; ++n)
        {
            const auto i = (size_t)peakBins[(size_t)n];
            const auto phase = renormalise (
                multiply ({ synthesisPhases.re[i], synthesisPhases.im[i] }, { peakAdvance.re[i], peakAdvance.im[i] }));
            synthesisPhases.re[i] = phase.re;
            synthesisPhases.im[i] = phase.im;
        }
    lockPhasesToPeaks();
}

float OctaveShifter::getSynthesisPhase (int bin) const noexcept
{
    const auto i = (size_t)bin;
    return std::atan2 (synthesisPhases.im[i], synthesisPhases.re[i]);
}
} // namespace larchmere
