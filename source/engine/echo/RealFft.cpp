#include "engine/echo/RealFft.h"

#include <fftw3.h>

#include <algorithm>
#include <mutex>

namespace larchmere
{
namespace
{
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
} // namespace

struct RealFft::Plans
{
    explicit Plans (int size)
        : time (fftwf_alloc_real (size_t (size))), spectrum (fftwf_alloc_complex (size_t (size / 2 + 1)))
    {
        if (time == nullptr || spectrum == nullptr)
            return;
        makePlannerThreadSafe();
        const std::lock_guard<std::mutex> guard (plannerLock());
        // Estimated, not measured, plans: measuring took about a second at
        // 4096 points, far too long for a host loading the plug-in, and its
        // plans ran the transforms only about a quarter faster.
        forward = fftwf_plan_dft_r2c_1d (size, time, spectrum, FFTW_ESTIMATE);
        inverse = fftwf_plan_dft_c2r_1d (size, spectrum, time, FFTW_ESTIMATE);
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
        fftwf_free (spectrum);
        fftwf_free (time);
    }

    Plans (const Plans&) = delete;
    Plans& operator= (const Plans&) = delete;

    float* time;
    fftwf_complex* spectrum;
    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;
};

RealFft::RealFft() = default;
RealFft::~RealFft() = default;

void RealFft::prepare (int order)
{
    const auto newSize = 1 << order;
    if (plans != nullptr && newSize == size)
        return;
    plans.reset();
    timeData = spectrumData = nullptr;
    size = newSize;
    plans = std::make_unique<Plans> (size);
    if (plans->forward != nullptr && plans->inverse != nullptr)
    {
        timeData = plans->time;
        spectrumData = reinterpret_cast<float*> (plans->spectrum);
    }
}

void RealFft::forward() noexcept
{
    fftwf_execute (plans->forward);
}

void RealFft::inverse() noexcept
{
    fftwf_execute (plans->inverse);
}
} // namespace larchmere
