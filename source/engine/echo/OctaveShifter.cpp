#include "engine/echo/OctaveShifter.h"

#include "engine/echo/BinLanes.h"
#include "engine/shared/EngineConstants.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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

// The bins' arrays are padded to a whole number of lanes. The padding is
// never a peak, and what the locking writes of it into the spectrum's own
// padding the transform never reads.
constexpr int kPaddedBins = paddedBins (OctaveShifter::kNumBins);
// Stored beside the magnitudes, kPeakReach on each side, where a bin near an
// end has no neighbour: below every magnitude, so every bin beats it.
constexpr float kNoNeighbour = -1.0f;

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
template <typename T>
inline ComplexOf<T> renormalise (const ComplexOf<T>& z) noexcept
{
    const T lengthSquared = z.re * z.re + z.im * z.im;
    const T scale = 1.5f - 0.5f * lengthSquared;
    const auto nearTheCircle = (lengthSquared > kLowestSquaredLength) & (lengthSquared < kHighestSquaredLength);
    const ComplexOf<T> phaseZero { T {} + 1.0f, T {} };
    return choose (nearTheCircle, ComplexOf<T> { z.re * scale, z.im * scale }, phaseZero);
}

// Each lane becomes the largest of itself, the lanes below it and `carry`:
// in three shifts rather than seven.
inline void maxUpwards (IntLanes& x, const IntLanes& carry) noexcept
{
    const IntLanes zero {};
    IntLanes shifted = __builtin_shufflevector (x, zero, 8, 0, 1, 2, 3, 4, 5, 6);
    x = x > shifted ? x : shifted;
    shifted = __builtin_shufflevector (x, zero, 8, 8, 0, 1, 2, 3, 4, 5);
    x = x > shifted ? x : shifted;
    shifted = __builtin_shufflevector (x, zero, 8, 8, 8, 8, 0, 1, 2, 3);
    x = x > shifted ? x : shifted;
    x = x > carry ? x : carry;
}

// Each lane becomes the smallest of itself, the lanes above it and `carry`;
// `fill` is no smaller than any lane.
inline void minDownwards (IntLanes& x, const IntLanes& carry, const IntLanes& fill) noexcept
{
    IntLanes shifted = __builtin_shufflevector (x, fill, 1, 2, 3, 4, 5, 6, 7, 8);
    x = x < shifted ? x : shifted;
    shifted = __builtin_shufflevector (x, fill, 2, 3, 4, 5, 6, 7, 8, 8);
    x = x < shifted ? x : shifted;
    shifted = __builtin_shufflevector (x, fill, 4, 5, 6, 7, 8, 8, 8, 8);
    x = x < shifted ? x : shifted;
    x = x < carry ? x : carry;
}
} // namespace

void OctaveShifter::Phasors::assign (float realPart, float imaginaryPart)
{
    re.assign (kPaddedBins, realPart);
    im.assign (kPaddedBins, imaginaryPart);
}

OctaveShifter::OctaveShifter() = default;
OctaveShifter::~OctaveShifter() = default;

void OctaveShifter::prepare (const EngineSpec& spec, int hopStart)
{
    hopStartAfterReset = std::clamp (hopStart, 0, kAnalysisHop - 1); // a place within the hop
    wideBuild = spec.wideBuild;
    fft.prepare (kFftOrder, wideBuild);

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
    magnitudes.assign (kPeakReach + kPaddedBins + kPeakReach, kNoNeighbour);
    for (auto* phasors : { &analysisPhases, &previousAnalysisPhases, &synthesisPhases, &peakLock })
        phasors->assign (1.0f, 0.0f);
    nearestPeak.assign (kPaddedBins, 0);
    isPeak.assign (kPaddedBins, 0);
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
                           case lockToPeaks:
                               lockPhasesToPeaks();
                               break;
                           case transformBack:
                               fft.inverse();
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

    const float* spectrumRe = fft.getSpectrumReal();
    const float* spectrumIm = fft.getSpectrumImaginary();
    float* magnitude = magnitudes.data() + kPeakReach;
    float* phaseRe = analysisPhases.re.data();
    float* phaseIm = analysisPhases.im.data();
    for (int k = 0; k < kNumBins; ++k)
    {
        const float re = spectrumRe[k];
        const float im = spectrumIm[k];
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
    // A peak beats its neighbours, kPeakReach on each side; a bin near an end
    // has fewer, which the guards beside the magnitudes stand in for.
    //
    // Whether a bin is a peak follows the spectrum, not a pattern a branch
    // predictor could learn: on music about one bin in five is, and a branch
    // on it missed almost every time. So nothing here or in the passes below
    // branches on it: each bin's nearest peak comes of two scans, eight bins
    // at a time, one for the last peak at or below it and one for the first
    // at or above it, and the phase passes choose by masks.
    static_assert (kPeakReach == 2, "the comparisons below reach two bins each way");
    const float* m = magnitudes.data() + kPeakReach;
    int* peaks = isPeak.data();
    int* nearest = nearestPeak.data();
    const IntLanes ascending { 0, 1, 2, 3, 4, 5, 6, 7 };
    IntLanes below {}; // the last peak so far in every lane, 0 while there is none
    for (int k = 0; k < kPaddedBins; k += kLanes)
    {
        const IntLanes bins = ascending + k;
        FloatLanes centre, twoBelow, oneBelow, oneAbove, twoAbove;
        loadLanes (m + k, centre);
        loadLanes (m + k - 2, twoBelow);
        loadLanes (m + k - 1, oneBelow);
        loadLanes (m + k + 1, oneAbove);
        loadLanes (m + k + 2, twoAbove);
        const IntLanes isAPeak = (twoBelow <= centre) & (oneBelow <= centre) & (oneAbove <= centre) &
                                 (twoAbove <= centre) & (bins < kNumBins);
        storeLanes (isAPeak, peaks + k);
        advancePeakPhases (k, isAPeak);
        IntLanes peakBins = bins & isAPeak;
        maxUpwards (peakBins, below);
        storeLanes (peakBins, nearest + k);
        below = IntLanes {} + peakBins[kLanes - 1];
    }

    const IntLanes noPeak = IntLanes {} + kNoPeakAbove;
    IntLanes above = noPeak; // the first peak so far, from the top
    for (int k = kPaddedBins - kLanes; k >= 0; k -= kLanes)
    {
        const IntLanes bins = ascending + k;
        IntLanes isAPeak, lower;
        loadLanes (peaks + k, isAPeak);
        loadLanes (nearest + k, lower);
        IntLanes peakBins = (bins & isAPeak) | (noPeak & ~isAPeak);
        minDownwards (peakBins, above, noPeak);
        // The lower one wins a tie.
        const IntLanes closest = peakBins - bins < bins - lower ? peakBins : lower;
        storeLanes (closest, nearest + k);
        above = IntLanes {} + peakBins[0];
    }
}

// Every peak turns its synthesis phase by twice its analysis phase's turn
// since the last frame, and takes the lock the bins around it follow: its
// synthesis phase less its analysis phase. Worked out for the eight bins from
// `first` on and kept for the peaks among them, as the peak map finds them;
// the other bins' synthesis phases are written by the locking next.
void OctaveShifter::advancePeakPhases (int first, const IntLanes& peak) noexcept
{
    const auto k = (size_t)first;
    const auto now = loadComplex (&analysisPhases.re[k], &analysisPhases.im[k]);
    const auto phase = loadComplex (&synthesisPhases.re[k], &synthesisPhases.im[k]);
    const auto turn =
        multiply (now, conjugate (loadComplex (&previousAnalysisPhases.re[k], &previousAnalysisPhases.im[k])));
    const auto advance = multiply (turn, turn);
    const auto turned = renormalise (multiply (phase, advance));
    const auto lock = choose (peak, multiply (turned, conjugate (now)), loadComplex (&peakLock.re[k], &peakLock.im[k]));
    storeComplex (choose (peak, turned, phase), &synthesisPhases.re[k], &synthesisPhases.im[k]);
    storeComplex (lock, &peakLock.re[k], &peakLock.im[k]);
}

// Identity phase locking: each bin keeps its analysed offset from its
// nearest peak. A peak keeps the phase it was turned to; through its own
// lock it would come back rounded. With its phase final, each bin's
// synthesis spectrum is written in the same pass.
void OctaveShifter::lockPhasesToPeaks() noexcept
{
    const int* peaks = isPeak.data();
    const int* nearest = nearestPeak.data();
    const float* magnitude = magnitudes.data() + kPeakReach;
    const float* lockRe = peakLock.re.data();
    const float* lockIm = peakLock.im.data();
    const float* analysisRe = analysisPhases.re.data();
    const float* analysisIm = analysisPhases.im.data();
    float* phaseRe = synthesisPhases.re.data();
    float* phaseIm = synthesisPhases.im.data();
    float* spectrumRe = fft.getSpectrumReal();
    float* spectrumIm = fft.getSpectrumImaginary();
    for (int k = 0; k < kPaddedBins; k += kLanes)
    {
        IntLanes peak;
        loadLanes (peaks + k, peak);
        float nearestLockRe[kLanes], nearestLockIm[kLanes];
        for (int lane = 0; lane < kLanes; ++lane)
        {
            const int p = nearest[k + lane];
            nearestLockRe[lane] = lockRe[p];
            nearestLockIm[lane] = lockIm[p];
        }
        const auto lock = loadComplex (nearestLockRe, nearestLockIm);
        const auto locked = multiply (loadComplex (analysisRe + k, analysisIm + k), lock);
        const auto phase = choose (peak, loadComplex (phaseRe + k, phaseIm + k), locked);
        FloatLanes m;
        loadLanes (magnitude + k, m);
        storeComplex (phase, phaseRe + k, phaseIm + k);
        storeComplex ({ m * phase.re, m * phase.im }, spectrumRe + k, spectrumIm + k);
    }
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
    for (size_t k = 0; k < (size_t)kNumBins; ++k)
    {
        if (isPeak[k] == 0)
            continue;
        const Complex now { analysisPhases.re[k], analysisPhases.im[k] };
        const auto turn =
            multiply (now, conjugate (Complex { previousAnalysisPhases.re[k], previousAnalysisPhases.im[k] }));
        const auto advance = multiply (turn, turn);
        Complex phase { synthesisPhases.re[k], synthesisPhases.im[k] };
        for (long long frame = 0; frame < numFrames; ++frame)
            phase = renormalise (multiply (phase, advance));
        const auto lock = multiply (phase, conjugate (now));
        synthesisPhases.re[k] = phase.re;
        synthesisPhases.im[k] = phase.im;
        peakLock.re[k] = lock.re;
        peakLock.im[k] = lock.im;
    }
    lockPhasesToPeaks();
}

float OctaveShifter::getSynthesisPhase (int bin) const noexcept
{
    const auto i = (size_t)bin;
    return std::atan2 (synthesisPhases.im[i], synthesisPhases.re[i]);
}
} // namespace larchmere
