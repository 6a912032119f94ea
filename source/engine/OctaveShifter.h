#pragma once

// Raises a signal by one octave for the shimmer of the octave mode. A phase
// vocoder: 4096-point Hann frames taken every 512 samples are resynthesised
// every 1024 samples, which stretches the signal to twice its length at the
// same pitch, and the stretched result is decimated by two, which restores
// the length and doubles the pitch. Phases are locked to spectral peaks so
// tones stay clean. Fed one sample at a time; delay 4096 + 512 samples.
//
// Synthesis phases are kept wrapped to one turn: accumulated without bound in
// single precision they would lose their fractional part after minutes of
// play and the shimmer would turn to noise.

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

namespace larchmere
{
class OctaveShifter
{
public:
    static constexpr int kFftOrder = 12;
    static constexpr int kFrameSize = 1 << kFftOrder;
    static constexpr int kAnalysisHop = 512;
    static constexpr int kSynthesisHop = 1024;
    static constexpr int kNumBins = kFrameSize / 2 + 1;
    // The engine feeds the shifter this many samples ahead of the echo.
    static constexpr int kLatencySamples = kFrameSize + kAnalysisHop;

    OctaveShifter();
    ~OctaveShifter();

    // Creates the transform and sizes every buffer; then resets.
    void prepare();

    // Clears all buffers, phases and counters: silence until the next frame.
    void reset() noexcept;

    // Pushes one input sample and returns one octave-up output sample.
    float processSample (float x) noexcept;

    // Repeats the phase accumulation of the last frame `numFrames` times
    // without running the transforms, as that many more frames of the same
    // steady input would. Lets a test age the phase state by hours.
    void advancePhasesAsIfFrames (long long numFrames) noexcept;

    float getSynthesisPhase (int bin) const noexcept { return synthesisPhases[(size_t)bin]; }

private:
    void processFrame() noexcept;
    void analyse() noexcept;
    void findPeaks() noexcept;
    void accumulatePeakPhases() noexcept;
    void lockPhasesToPeaks() noexcept;
    void synthesise() noexcept;

    std::unique_ptr<juce::dsp::FFT> fft;
    std::vector<float> window;
    std::vector<float> inputRing;
    std::vector<float> fftBuffer;
    std::vector<float> outputBlock;
    std::vector<float> accumulator;
    std::vector<float> magnitudes, analysisPhases, previousAnalysisPhases, synthesisPhases;
    std::vector<float> phaseAdvance;
    std::vector<int> previousPeak, nearestPeak;
    std::vector<unsigned char> isPeak;
    float outputGain = 2.0f / 3.0f;
    int inputWriteIndex = 0;
    int hopCounter = 0;
    int outputReadIndex = 0;
};
} // namespace larchmere
