/*
 * Each call stores one input sample in a ring and hands out one finished sample from a 512-sample
 * output block. Every 512th call runs a frame: spectrum, peak search, phase accumulation at the
 * peaks, locking of the other bins, and resynthesis that refills the block. These steps share the
 * per-bin arrays and must run in that order, as each builds on what earlier ones wrote. Synthesis
 * phases, the previous analysis phases and the overlap sum carry over between frames. Until
 * prepare has created the transform, processSample returns zero.
 */
#include "engine/OctaveShifter.h"

#include <algorithm>
#include <cmath>

namespace larchmere
{
namespace
{
constexpr double kPi = 3.141592653589793238462643383279502884;
constexpr double kTwoPi = 2.0 * kPi;
constexpr int kFrameMask = OctaveShifter::kFrameSize - 1;
constexpr int kPeakReach = 2;               // a peak beats its two neighbours on each side
constexpr float kOverlapGain = 2.0f / 3.0f; // Hann x Hann at a quarter-frame hop sums to 1.5
constexpr int kOutputBlockSize = OctaveShifter::kAnalysisHop;
constexpr int kAccumulatorSize = 2 * OctaveShifter::kFrameSize;
constexpr double kStretch = static_cast<double> (OctaveShifter::kSynthesisHop) / OctaveShifter::kAnalysisHop;

// Into [-pi, pi]: keeps phases to one turn so single precision never runs out.
double wrapPhase (double phase) noexcept
{
    // Round to the nearest whole turn through the 1.5 x 2^52 shifter (exact
    // for |turns| < 2^51), avoiding a library call per bin.
    constexpr double kRoundingShifter = 6755399441055744.0;
    // A phase of 7.0 is 1.114 turns, rounds to 1 and comes back as 0.717. The additions must keep
    // this order, because regrouping them would cancel the shifter and the rounding with it.
    const double turns = (phase * (1.0 / kTwoPi) + kRoundingShifter) - kRoundingShifter;
    return phase - turns * kTwoPi;
}
} // namespace

OctaveShifter::OctaveShifter() = default;
OctaveShifter::~OctaveShifter() = default;

void OctaveShifter::prepare()
{
    fft = std::make_unique<juce::dsp::FFT> (kFftOrder);

    window.resize (kFrameSize);
    for (int i = 0; i < kFrameSize; ++i)
        window[(size_t)i] = static_cast<float> (0.5 - 0.5 * std::cos (kTwoPi * i / kFrameSize));

    inputRing.assign (kFrameSize, 0.0f);
    fftBuffer.assign (2 * kFrameSize, 0.0f);
    outputBlock.assign (kOutputBlockSize, 0.0f);
    accumulator.assign (kAccumulatorSize, 0.0f);
    for (auto* perBin : { &magnitudes, &analysisPhases, &previousAnalysisPhases, &synthesisPhases, &phaseAdvance })
        perBin->assign (kNumBins, 0.0f);
    previousPeak.assign (kNumBins, 0);
    nearestPeak.assign (kNumBins, 0);
    isPeak.assign (kNumBins, 0);
    outputGain = kOverlapGain;
    reset();
}

void OctaveShifter::reset() noexcept
{
    for (auto* buffer : { &inputRing,
                          &fftBuffer,
                          &outputBlock,
                          &accumulator,
                          &magnitudes,
                          &analysisPhases,
                          &previousAnalysisPhases,
                          &synthesisPhases,
                          &phaseAdvance })
        std::fill (buffer->begin(), buffer->end(), 0.0f);
    std::fill (previousPeak.begin(), previousPeak.end(), 0);
    std::fill (nearestPeak.begin(), nearestPeak.end(), 0);
    std::fill (isPeak.begin(), isPeak.end(), static_cast<unsigned char> (0));
    inputWriteIndex = 0;
    hopCounter = 0;
    outputReadIndex = 0;
}

float OctaveShifter::processSample (float x) noexcept
{
    if (fft == nullptr)
        return 0.0f;

    inputRing[(size_t)inputWriteIndex] = x;
    inputWriteIndex = (inputWriteIndex + 1) & kFrameMask;

    // Read before the frame runs, so the last sample of the old block leaves before synthesise
    // overwrites it.
    const float y = outputBlock[(size_t)outputReadIndex];
    ++outputReadIndex;

    if (++hopCounter == kAnalysisHop)
    {
        hopCounter = 0;
        outputReadIndex = 0;
        processFrame();
    }
    return y;
}

void OctaveShifter::processFrame() noexcept
{
    analyse();
    findPeaks();
    accumulatePeakPhases();
    lockPhasesToPeaks();
    synthesise();
}

void OctaveShifter::analyse() noexcept
{
    float* frame = fftBuffer.data();
    // inputWriteIndex already points at the oldest sample, so the frame comes out in time order.
    for (int i = 0; i < kFrameSize; ++i)
        frame[i] = inputRing[(size_t)((inputWriteIndex + i) & kFrameMask)] * window[(size_t)i];
    std::fill (fftBuffer.begin() + kFrameSize, fftBuffer.end(), 0.0f);
    fft->performRealOnlyForwardTransform (frame, true);

    for (int k = 0; k < kNumBins; ++k)
    {
        const float re = frame[2 * k];
        const float im = frame[2 * k + 1];
        const double phase = std::atan2 (im, re);
        magnitudes[(size_t)k] = std::sqrt (re * re + im * im);
        analysisPhases[(size_t)k] = static_cast<float> (phase);

        // A steady tone at the centre of bin 9 turns by 2.25 pi per hop. Its deviation is then 0,
        // and doubling the advance gives 4.5 pi, which wraps to 0.5 pi.
        const double expected = kTwoPi * k * kAnalysisHop / kFrameSize;
        const double deviation = wrapPhase (phase - previousAnalysisPhases[(size_t)k] - expected);
        phaseAdvance[(size_t)k] = static_cast<float> (wrapPhase ((deviation + expected) * kStretch));
        previousAnalysisPhases[(size_t)k] = static_cast<float> (phase);
    }
}

void OctaveShifter::findPeaks() noexcept
{
    for (int k = 0; k < kNumBins; ++k)
    {
        const float m = magnitudes[(size_t)k];
        bool peak = true;
        // Equal neighbours do not disqualify a bin, so in silence, with all magnitudes zero, each
        // bin counts as a peak.
        for (int n = std::max (0, k - kPeakReach); n <= std::min (kNumBins - 1, k + kPeakReach) && peak; ++n)
            peak = n == k || magnitudes[(size_t)n] <= m;
        isPeak[(size_t)k] = peak ? 1 : 0;
    }

    int lastPeak = 0;
    for (int k = 0; k < kNumBins; ++k)
    {
        if (isPeak[(size_t)k] != 0)
            lastPeak = k;
        previousPeak[(size_t)k] = lastPeak;
    }

    int nextPeak = -1; // none above yet
    for (int k = kNumBins - 1; k >= 0; --k)
    {
        if (isPeak[(size_t)k] != 0)
            nextPeak = k;
        const int below = previousPeak[(size_t)k];
        // Ties go to the lower peak: between peaks 10 and 14, bin 12 follows 10 and bin 13 follows
        // 14.
        const bool aboveIsCloser = nextPeak >= 0 && nextPeak - k < k - below;
        nearestPeak[(size_t)k] = aboveIsCloser ? nextPeak : below;
    }
}

void OctaveShifter::accumulatePeakPhases() noexcept
{
    // A bin that has just become a peak carries on from the phase it was locked to in the last
    // frame.
    for (int k = 0; k < kNumBins; ++k)
        if (isPeak[(size_t)k] != 0)
            synthesisPhases[(size_t)k] = static_cast<float> (
                wrapPhase (static_cast<double> (synthesisPhases[(size_t)k]) + phaseAdvance[(size_t)k]));
}

// Identity phase locking: each bin keeps its analysed offset from its peak.
void OctaveShifter::lockPhasesToPeaks() noexcept
{
    for (int k = 0; k < kNumBins; ++k)
    {
        if (isPeak[(size_t)k] != 0)
            continue;
        const auto p = (size_t)nearestPeak[(size_t)k];
        // With 1.2 analysed here, 1.0 at the peak and 2.0 accumulated there, this bin gets 2.2.
        // The peaks must therefore be advanced first.
        const double locked = static_cast<double> (analysisPhases[(size_t)k]) - analysisPhases[p] + synthesisPhases[p];
        synthesisPhases[(size_t)k] = static_cast<float> (wrapPhase (locked));
    }
}

void OctaveShifter::synthesise() noexcept
{
    float* frame = fftBuffer.data();
    for (int k = 0; k < kNumBins; ++k)
    {
        const float phase = synthesisPhases[(size_t)k];
        const float magnitude = magnitudes[(size_t)k];
        frame[2 * k] = magnitude * std::cos (phase);
        frame[2 * k + 1] = magnitude * std::sin (phase);
    }
    // The upper half must mirror the lower as complex conjugates for a real result: bin 2049
    // copies bin 2047 with the imaginary part negated.
    for (int k = kNumBins; k < kFrameSize; ++k)
    {
        frame[2 * k] = frame[2 * (kFrameSize - k)];
        frame[2 * k + 1] = -frame[2 * (kFrameSize - k) + 1];
    }
    fft->performRealOnlyInverseTransform (frame);

    for (int i = 0; i < kFrameSize; ++i)
        accumulator[(size_t)i] += frame[i] * window[(size_t)i] * outputGain;

    // The first 1024 entries are complete, since the next frame starts beyond them; averaging
    // pairs halves their number to 512.
    for (int i = 0; i < kOutputBlockSize; ++i)
        outputBlock[(size_t)i] = (accumulator[(size_t)(2 * i)] + accumulator[(size_t)(2 * i + 1)]) * 0.5f;

    // Slides the sum down by one hop so that index 0 is where the next frame starts, with zeros
    // entering at the end.
    std::copy (accumulator.begin() + kSynthesisHop, accumulator.end(), accumulator.begin());
    std::fill (accumulator.end() - kSynthesisHop, accumulator.end(), 0.0f);
}

void OctaveShifter::advancePhasesAsIfFrames (long long numFrames) noexcept
{
    for (long long n = 0; n < numFrames; ++n)
        accumulatePeakPhases();
    // One lock at the end is enough, because the accumulation above touches only peak bins.
    lockPhasesToPeaks();
}
} // namespace larchmere
