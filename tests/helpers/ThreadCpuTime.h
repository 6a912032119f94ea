#pragma once

// The CPU time the calling thread has used, which the benchmarks and the
// soak measure processing by: on a machine shared with other builds, wall
// time would mostly measure the waits for a core.

#include <ctime>

namespace larchmere::test
{
inline double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return double (t.tv_sec) + double (t.tv_nsec) * 1.0e-9;
}
} // namespace larchmere::test
