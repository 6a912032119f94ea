#pragma once

// Raises a signal by one octave for the shimmer of the octave mode. A phase
// vocoder: 4096-point Hann frames taken every 512 samples are resynthesised
// every 1024 samples, which stretches the signal to twice its length at the
// same pitch, and the stretched result is decimated by two, which restores
// the length and doubles the pitch. Phases are locked to spectral peaks so
// tones stay clean. Fed a sample or a block at a time.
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
//
// A frame's work is spread over the samples that follow it. Done in one go
// it would cost one callback a frame's two transforms and per-bin passes
// for each channel while the other callbacks of the hop did almost
// nothing: at small host blocks that one callback was 16 times the median
// and set the deadline. So the frame runs as kNumSteps steps of similar cost
// (the passes over the bins and the two transforms, none of which is cut),
// one every kStepSpacing samples over the kSpreadSamples after its input is
// complete. Its output then starts kSpreadSamples later than it would if the
// frame ran at once, sample for sample the same; the output block is
// double-buffered, the last step filling the one that is read next. The
// engine reads the shifter's input from the tape that much earlier, so the
// octave joins the echo exactly when it did wherever the tape reaches that
// far back. Below a delay of kLatencySamples (about 100 ms at 48 kHz) the
// input was already read at the newest sample, the octave already came
// after its echo, and it now comes up to kSpreadSamples (5.3 ms at 48 kHz)
// later still.
//
// A pair of shifters runs staggered: the second starts half a hop in, so its
// steps fill the half of the hop that the first one's leave free and every
// block of kStepSpacing samples carries one step of one channel. Hence the
// spread of half a hop: longer would not make the blocks more even, only the
// octave later at short delays. The two grids differ by half a hop; their
// latency is the same. Delay kLatencySamples.

#include "engine/echo/BinLanes.h"
#include "engine/echo/RealFft.h"
#include "engine/shared/EngineSpec.h"
#include "engine/shared/InstructionSet.h"
#include "engine/shared/RingBuffer.h"

#include <algorithm>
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
    // A frame's steps run over this many samples after its last input.
    static constexpr int kSpreadSamples = kAnalysisHop / 2;
    // The engine feeds the shifter this many samples ahead of the echo.
    static constexpr int kLatencySamples = kFrameSize + kAnalysisHop + kSpreadSamples;
    // Where in its hop the second shifter of a pair starts after a reset.
    static constexpr int kStaggeredStart = kSpreadSamples;

    OctaveShifter();
    ~OctaveShifter();

    // Plans the transforms and sizes every buffer; then resets. The frames
    // and hops are counted in samples and one shifter serves one channel, so
    // nothing here depends on the given rate or block size. After each reset
    // the hop starts at hopStart (0 or kStaggeredStart): the first frame is
    // cut kAnalysisHop - hopStart samples later.
    void prepare (const EngineSpec& spec, int hopStart = 0);

    // Forgets the input, phases and overlap: silence until the next frame,
    // after which it sounds exactly as when freshly prepared (it has no
    // settings to keep and nothing else to rewind). Costs a few microseconds
    // whatever was played before; what the next frame would read of the old
    // state it starts from zero instead.
    void reset() noexcept;

    // Pushes one input sample and returns one octave-up output sample. Runs
    // a step of a frame every kStepSpacing samples for kSpreadSamples after
    // each hop. Inline, so the caller's per-sample loop keeps its build; the
    // steps run out of line in a kernel of their own.
    LARCHMERE_KERNEL inline float processSample (float x) noexcept
    {
        if (! fft.isPrepared())
            return 0.0f;

        input.push (x);

        const float y = outputBlocks[readBlock][(size_t)outputReadIndex];
        ++outputReadIndex;
        ++hopCounter;
        passPointInHop();
        return y;
    }

    // A block of n samples in place, the same as n calls of processSample.
    // Between the points in the hop where something happens (a step, the
    // end of the hop, the switch of output blocks) the input is copied into
    // the ring and the output out of its block in one go.
    LARCHMERE_KERNEL inline void processBlock (float* samples, int n) noexcept
    {
        if (! fft.isPrepared())
        {
            std::fill (samples, samples + n, 0.0f);
            return;
        }

        for (int done = 0; done < n;)
        {
            const auto count = std::min (n - done, samplesToNextPointInHop());
            input.push (samples + done, count);
            std::copy_n (outputBlocks[readBlock].data() + outputReadIndex, count, samples + done);
            outputReadIndex += count;
            hopCounter += count;
            passPointInHop();
            done += count;
        }
    }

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

    // A frame's steps in the order they run, one every kStepSpacing samples
    // from the end of its hop. Measured (bench_OctaveShifterBenchmark, one
    // shifter): the transforms about 2.05 and 1.65 us (the forward with the
    // windowing), the peak map with the peaks' turn 1.95, the locking with
    // the synthesis spectrum 1.2, the bin measurement 0.6, the ring and the
    // decimation under 0.4; a whole frame about 7.7. So the slowest step is
    // a quarter of the frame, where the frame in one go was all of it.
    enum Step : int
    {
        transformInput, // the windowed frame, forward
        measureBins,    // magnitudes and phasors
        findPeaks,      // peak map, and the peaks' synthesis phases and locks
        lockToPeaks,    // every other bin's phase, and the synthesis spectrum
        transformBack,  // the synthesis spectrum, inverse
        overlapAdd,     // the frame into the ring
        decimate,       // the oldest hop into the block read next
        kNumSteps
    };
    static constexpr int kStepSpacing = kSpreadSamples / kNumSteps;
    static constexpr int kNoStep = kNumSteps;

    // Each step is compiled into runStep's kernel, once per build (see
    // InstructionSet.h).
    void runStep (int step) noexcept;

    // What happens when the hop counter has just reached its value.
    LARCHMERE_KERNEL inline void passPointInHop() noexcept
    {
        if (hopCounter == kAnalysisHop)
        {
            hopCounter = 0;
            nextStep = 0;
        }
        // The steps have filled the other block by now; before the first
        // frame both are silent.
        if (hopCounter == kSpreadSamples)
        {
            readBlock = 1 - readBlock;
            outputReadIndex = 0;
        }
        if (nextStep != kNoStep && hopCounter == nextStep * kStepSpacing) [[unlikely]]
            runStep (nextStep++);
    }

    // Samples until the hop counter reaches the next value where something
    // happens; at least one, as passPointInHop has dealt with the current one.
    int samplesToNextPointInHop() const noexcept
    {
        auto next = hopCounter < kSpreadSamples ? kSpreadSamples : kAnalysisHop;
        if (nextStep != kNoStep)
            next = std::min (next, nextStep * kStepSpacing);
        return next - hopCounter;
    }
    void startAfresh() noexcept;
    LARCHMERE_KERNEL inline void transform() noexcept;
    LARCHMERE_KERNEL inline void analyse() noexcept;
    LARCHMERE_KERNEL inline void mapPeaks() noexcept;
    LARCHMERE_KERNEL inline void advancePeakPhases (int first, const IntLanes& peak) noexcept;
    LARCHMERE_KERNEL inline void lockPhasesToPeaks() noexcept;
    LARCHMERE_KERNEL inline void addFrameToRing() noexcept;
    LARCHMERE_KERNEL inline void decimateOldestHop() noexcept;

    RealFft fft;
    std::vector<float> window;
    std::vector<float> synthesisWindow;
    RingBuffer input;
    std::vector<float> outputBlocks[2]; // one read while the steps fill the other
    std::vector<float> accumulator;     // the overlap-add, a ring starting at accumulatorStart
    std::vector<float> magnitudes;      // bin 0 a little way in, guards on both sides (see mapPeaks)
    Phasors analysisPhases, previousAnalysisPhases, synthesisPhases;
    Phasors peakLock;        // per peak: its synthesis phase less its analysis phase
    std::vector<int> isPeak; // all ones for a peak, else zero

    std::vector<int> nearestPeak;
    bool wideBuild = false;
    bool startsAfresh = true;
    int hopStartAfterReset = 0;
    int hopCounter = 0; // samples since the last frame's input was complete
    int nextStep = kNoStep;
    int readBlock = 0;
    int outputReadIndex = 0;
    int accumulatorStart = 0;
};
} // namespace larchmere
