#include "engine/echo/RealFft.h"

#include "engine/echo/BinLanes.h"
#include "engine/shared/EngineConstants.h"
#include "engine/shared/InstructionSet.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace larchmere
{
namespace
{
// The split pairs bin k with bin size / 2 - k, a lane's worth of each at a
// time, over the half-size transform's first half.
constexpr int kSmallestOrder = 5;

std::mutex& plannerLock()
{
    static std::mutex lock;
    return lock;
}

// FFTW keeps one planner per process, shared with every other plug-in in the
// host that uses the same library; our lock orders only our own calls. This
// puts the library's own lock around every planner call, whoever makes it.
void makePlannerThreadSafe()
{
    static std::once_flag once;
    std::call_once (once, [] { fftwf_make_planner_thread_safe(); });
}

// Eight complex values stored as (re, im) pairs, into and out of lanes.
inline ComplexLanes loadInterleaved (const float* from) noexcept
{
    FloatLanes low, high;
    loadLanes (from, low);
    loadLanes (from + kLanes, high);
    return { __builtin_shufflevector (low, high, 0, 2, 4, 6, 8, 10, 12, 14),
             __builtin_shufflevector (low, high, 1, 3, 5, 7, 9, 11, 13, 15) };
}

inline void storeInterleaved (const ComplexLanes& z, float* to) noexcept
{
    const FloatLanes low = __builtin_shufflevector (z.re, z.im, 0, 8, 1, 9, 2, 10, 3, 11);
    const FloatLanes high = __builtin_shufflevector (z.re, z.im, 4, 12, 5, 13, 6, 14, 7, 15);
    storeLanes (low, to);
    storeLanes (high, to + kLanes);
}

inline ComplexLanes reversed (const ComplexLanes& z) noexcept
{
    return { __builtin_shufflevector (z.re, z.re, 7, 6, 5, 4, 3, 2, 1, 0),
             __builtin_shufflevector (z.im, z.im, 7, 6, 5, 4, 3, 2, 1, 0) };
}

// The spectrum of the real signal from the half-size transform Z of its
// sample pairs: with E and O the spectra of the even and odd samples,
// X[k] = E[k] + W^k O[k] and X[M - k] = conj (E[k] - W^k O[k]), where
// E[k] = (Z[k] + conj Z[M - k]) / 2 and O[k] = (Z[k] - conj Z[M - k]) / 2i.
LARCHMERE_KERNEL inline void
split (const float* half, const float* turnRe, const float* turnIm, int m, float* re, float* im) noexcept
{
    re[0] = half[0] + half[1];
    im[0] = 0.0f;
    re[m] = half[0] - half[1];
    im[m] = 0.0f;
    for (int k = 1; k <= m / 2; k += kLanes)
    {
        const int partners = m - k - (kLanes - 1); // the lowest of this block's partners
        const auto a = loadInterleaved (half + 2 * k);
        const auto b = reversed (loadInterleaved (half + 2 * partners));
        const ComplexLanes even { 0.5f * (a.re + b.re), 0.5f * (a.im - b.im) };
        const ComplexLanes odd { 0.5f * (a.im + b.im), 0.5f * (b.re - a.re) };
        const auto turned = multiply (loadComplex (turnRe + k, turnIm + k), odd);
        storeComplex (ComplexLanes { even.re + turned.re, even.im + turned.im }, re + k, im + k);
        storeComplex (reversed ({ even.re - turned.re, turned.im - even.im }), re + partners, im + partners);
    }
}

// The half-size spectrum whose inverse holds the real signal's sample pairs,
// twice over so that the round trip scales by size as FFTW's does:
// Z[k] = P + i conj (W^k) Q with P = X[k] + conj X[M - k] and
// Q = X[k] - conj X[M - k], and Z[M - k] from the same P and Q conjugated.
LARCHMERE_KERNEL inline void
merge (const float* re, const float* im, const float* turnRe, const float* turnIm, int m, float* half) noexcept
{
    half[0] = re[0] + re[m];
    half[1] = re[0] - re[m];
    for (int k = 1; k <= m / 2; k += kLanes)
    {
        const int partners = m - k - (kLanes - 1);
        const auto a = loadComplex (re + k, im + k);
        const auto b = reversed (loadComplex (re + partners, im + partners));
        const ComplexLanes sum { a.re + b.re, a.im - b.im };
        const ComplexLanes difference { a.re - b.re, a.im + b.im };
        const auto turned = multiply (conjugate (loadComplex (turnRe + k, turnIm + k)), difference);
        storeInterleaved ({ sum.re - turned.im, sum.im + turned.re }, half + 2 * k);
        storeInterleaved (reversed ({ sum.re + turned.im, turned.re - sum.im }), half + 2 * partners);
    }
}
} // namespace

struct RealFft::Plans
{
    explicit Plans (int size)
        : halfSize (size / 2)
        , numBins (paddedBins (halfSize + 1))
        , time (fftwf_alloc_real (size_t (size)))
        , half (fftwf_alloc_complex (size_t (halfSize)))
        , spectrum (fftwf_alloc_real (size_t (2 * numBins)))
        , turns (fftwf_alloc_real (size_t (2 * numBins)))
    {
        if (time == nullptr || half == nullptr || spectrum == nullptr || turns == nullptr)
            return;
        std::fill (spectrum, spectrum + 2 * numBins, 0.0f);
        std::fill (turns, turns + 2 * numBins, 0.0f);
        // W^k = e^(-2 pi i k / size), worked out in double precision.
        for (int k = 0; k <= halfSize / 2; ++k)
        {
            const auto angle = -kTwoPi * k / size;
            turns[k] = static_cast<float> (std::cos (angle));
            turns[numBins + k] = static_cast<float> (std::sin (angle));
        }

        makePlannerThreadSafe();
        const std::lock_guard<std::mutex> guard (plannerLock());
        auto* pairs = reinterpret_cast<fftwf_complex*> (time);
        forward = fftwf_plan_dft_1d (halfSize, pairs, half, FFTW_FORWARD, FFTW_ESTIMATE);
        inverse = fftwf_plan_dft_1d (halfSize, half, pairs, FFTW_BACKWARD, FFTW_ESTIMATE);
        // One round trip on silence here, so the first frame on the audio
        // thread does not pay for the buffers' first touch.
        std::fill (time, time + size, 0.0f);
        if (forward != nullptr && inverse != nullptr)
        {
            fftwf_execute (forward);
            fftwf_execute (inverse);
        }
    }

    ~Plans()
    {
        const std::lock_guard<std::mutex> guard (plannerLock());
        if (forward != nullptr)
            fftwf_destroy_plan (forward);
        if (inverse != nullptr)
            fftwf_destroy_plan (inverse);
        fftwf_free (turns);
        fftwf_free (spectrum);
        fftwf_free (half);
        fftwf_free (time);
    }

    Plans (const Plans&) = delete;
    Plans& operator= (const Plans&) = delete;

    const int halfSize;
    const int numBins; // per part of the spectrum, padded
    float* time;
    fftwf_complex* half;
    float* spectrum; // the real parts, then the imaginary
    float* turns;    // W^k for k up to halfSize / 2: real parts, then imaginary
    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;
};

RealFft::RealFft() = default;
RealFft::~RealFft() = default;

void RealFft::prepare (int order, bool wideBuild)
{
    wide = wideBuild;
    const auto newSize = 1 << std::max (order, kSmallestOrder);
    if (plans != nullptr && newSize == size)
        return;
    plans.reset();
    timeData = spectrumReal = spectrumImaginary = nullptr;
    size = newSize;
    plans = std::make_unique<Plans> (size);
    if (plans->forward != nullptr && plans->inverse != nullptr)
    {
        timeData = plans->time;
        spectrumReal = plans->spectrum;
        spectrumImaginary = plans->spectrum + plans->numBins;
    }
}

void RealFft::forward() noexcept
{
    fftwf_execute (plans->forward);
    const float* half = reinterpret_cast<const float*> (plans->half);
    const float* turnRe = plans->turns;
    const float* turnIm = plans->turns + plans->numBins;
    instructions::run (wide,
                       [=]() LARCHMERE_KERNEL
                       { split (half, turnRe, turnIm, plans->halfSize, spectrumReal, spectrumImaginary); });
}

void RealFft::inverse() noexcept
{
    float* half = reinterpret_cast<float*> (plans->half);
    const float* turnRe = plans->turns;
    const float* turnIm = plans->turns + plans->numBins;
    instructions::run (wide,
                       [=]() LARCHMERE_KERNEL
                       { merge (spectrumReal, spectrumImaginary, turnRe, turnIm, plans->halfSize, half); });
    fftwf_execute (plans->inverse);
}
} // namespace larchmere
