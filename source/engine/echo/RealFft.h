#pragma once

// A real FFT of one power-of-two size on FFTW's single-precision plans.
// FFTW's planner allocates and is not thread-safe, so the plans are made in
// prepare(), under one lock shared by every instance, and kept; executing a
// plan allocates nothing and is safe on any thread. The buffers come from
// FFTW's allocator, aligned for its vector code.
//
// Layouts are FFTW's: the spectrum holds bins 0 .. size / 2 as interleaved
// (re, im) pairs, and neither direction is normalised, so a forward then an
// inverse transform returns the input times size.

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

    // Allocates the buffers and plans both transforms of 2^order points.
    void prepare (int order);

    bool isPrepared() const noexcept { return timeData != nullptr; }
    int getSize() const noexcept { return size; }

    // size samples, the input of forward() and the output of inverse().
    float* getTimeData() noexcept { return timeData; }

    // size / 2 + 1 complex bins as (re, im) pairs.
    float* getSpectrum() noexcept { return spectrumData; }

    // Time data to spectrum; the time data is kept.
    void forward() noexcept;

    // Spectrum to time data; the spectrum is overwritten.
    void inverse() noexcept;

private:
    struct Plans;
    std::unique_ptr<Plans> plans;
    int size = 0;
    // The plans' buffers, or null until both transforms are planned.
    float* timeData = nullptr;
    float* spectrumData = nullptr;
};
} // namespace larchmere
