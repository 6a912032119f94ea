#pragma once

// A real FFT of one power-of-two size: FFTW's single-precision complex
// transform of half the size, on the even samples as real parts and the odd
// ones as imaginary, and a pass of our own that splits its result into the
// real signal's spectrum (and, for the inverse, merges a spectrum into the
// half-size one). FFTW's own real transforms do the same split in their
// plans, but the plans FFTW_ESTIMATE picks for them at 4096 points ran 2.1
// and 2.9 us here, where the complex plan and our split, eight bins at a
// time, take about 1.5 each. Measured plans would be faster still, but
// measuring takes about a second, far too long for a host loading the
// plug-in.
//
// FFTW's planner allocates and is not thread-safe, so the plans are made in
// prepare(), under one lock shared by every instance, and kept; executing a
// plan allocates nothing and is safe on any thread. The buffers come from
// FFTW's allocator, aligned for its vector code.
//
// The spectrum holds bins 0 .. size / 2 as two arrays, real and imaginary
// parts, each padded to a whole number of eight-bin lanes, so a caller may
// write whole lanes (the padding is never read). Neither direction is normalised, as in
// FFTW, so a forward then an inverse transform returns the input times size.

#include <memory>

namespace larchmere
{
class RealFft
{
public:
    RealFft();
    ~RealFft();
    RealFft (const RealFft&) = delete;
    RealFft& operator= (const RealFft&) = delete;

    // Allocates the buffers and plans both transforms of 2^order points (at
    // least 16); the split runs in the wide build where wideBuild asks for it
    // (see InstructionSet.h).
    void prepare (int order, bool wideBuild);

    bool isPrepared() const noexcept { return timeData != nullptr; }
    int getSize() const noexcept { return size; }

    // size samples, the input of forward() and the output of inverse().
    float* getTimeData() noexcept { return timeData; }

    // size / 2 + 1 bins' real and imaginary parts.
    float* getSpectrumReal() noexcept { return spectrumReal; }
    float* getSpectrumImaginary() noexcept { return spectrumImaginary; }

    // Time data to spectrum; the time data is kept.
    void forward() noexcept;

    // Spectrum to time data; the spectrum is kept.
    void inverse() noexcept;

private:
    struct Plans;
    std::unique_ptr<Plans> plans;
    int size = 0;
    bool wide = false;
    // The plans' buffers, or null until both transforms are planned.
    float* timeData = nullptr;
    float* spectrumReal = nullptr;
    float* spectrumImaginary = nullptr;
};
} // namespace larchmere
