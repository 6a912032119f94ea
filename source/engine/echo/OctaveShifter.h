#pragma once

// Raises a signal by one octave for the shimmer of the octave mode. A phase
// vocoder: 4096-point Hann frames taken every 512 samples are resynthesised
// every 1024 samples, which stretches the signal to twice its length at the
// same pitch, and the stretched result is decimated by two, which restores
// the length and doubles the pitch. Phases are locked to spectral peaks so
// tones stay clean. Fed one sample at a time; delay 4096 + 512 samples.
//
// Phases are held as unit phasors, not angles, which makes the per-bin work
// a few multiplications instead of an atan2, a sine and a cosine:
// - at twice the hop, a peak's phase advance 2 (phase - previous phase),
//   unwrapped or not, is the same turn modulo one: the square of this
//   frame's phasor times the conjugate of the last one;
// - a locked bin's synthesis phase, its analysis phase minus its peak's
//   plus the peak's synthesis phase, is the product of the three phasors.
// A phasor cannot lose precision the way an angle accumulated without bound
// in single precision would after minutes of play; the peaks' phasors are
// kept on the unit circle each frame.

#include "engine/echo/RealFft.h"
#include "engine/shared/EngineSpec.h"
#include "engine/shared/RingBuffer.h"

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

    // Plans the transforms and sizes every buffer; then resets. The frames
    // and hops are counted in samples and one shifter serves one channel, so
    // nothing here depends on the given rate or block size.
    void prepare (const EngineSpec& spec);

    // Forgets the input, phases and overlap: silence until the next frame,
    // after which it sounds exactly as when freshly prepared (it has no
    // settings to keep and nothing else to rewind). Costs a few microseconds
    // whatever was played before; what the next frame would read of the old
    // state it starts from zero instead.
    void reset() noexcept;

    // Pushes one input sample and returns one octave-up output sample.
    float processSample (float x) noexcept;

    // Repeats the phase accumulation of the last frame `numFrames` times
    // without running the transforms, as that many more frames of the same
    // steady input would. Lets a test age the phase state by hours.
    void advancePhasesAsIfFrames (long long numFrames) noexcept;

    // The synthesis phase of a bin in radians, within [-pi, pi].
    float getSynthesisPhase (int bin) const noexcept;

private:
    // One complex number per bin, its parts side by side in two arrays.
    struct Phasors
    {
        std::vector<float> re, im;

        void assign (float realPart, float imaginaryPart);
    };

    // A frame's steps are compiled into processFrame's kernel, once per
    // build (see InstructionSet.h).
    void processFrame() noexcept;
    void startAfresh() noexcept;
    LARCHMERE_KERNEL inline void analyse() noexcept;
    LARCHMERE_KERNEL inline void findPeaks() noexcept;
    LARCHMERE_KERNEL inline void advancePeakPhases() noexcept;
    LARCHMERE_KERNEL inline void lockPhasesToPeaks() noexcept;
    LARCHMERE_KERNEL inline void synthesise() noexcept;

    RealFft fft;
    std::vector<float> window;
    std::vector<float> synthesisWindow;
    RingBuffer input;
    std::vector<float> outputBlock;
    std::vector<float> accumulator; // the overlap-add, a ring starting at accumulatorStart
    std::vector<float> magnitudes;
    Phasors analysisPhases, previousAnalysisPhases, synthesisPhases;
    Phasors peakAdvance; // this frame's turn of each peak's synthesis phase
    Phasors peakLock;    // per peak: its synthesis phase less its analysis phase
    std::vector<int> previousPeak, nearestPeak;
    std::vector<unsigned char> isPeak;
    bool wideBuild = false;
    bool startsAfresh = true;
    int hopCounter = 0;
    int outputReadIndex = 0;
    int accumulatorStart = 0;
};
} // namespace larchmere
