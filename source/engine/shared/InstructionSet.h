#pragma once

// The engine's hot loops exist in two builds from one source: one for the
// x86-64 baseline every processor has (SSE2), and a wide one for processors
// with AVX2 and FMA (almost every x86-64 processor made since 2013), whose
// three-operand forms and fused multiply-adds run the tape model about 15 %
// faster. A unit picks its build once, in prepare, from EngineSpec, which
// defaults to the best one the processor runs; tests ask for either.
//
// A fused multiply-add rounds once where the baseline rounds twice, so the
// two builds differ in the last bits of their output, never by more than that
// rounding per operation.
//
// 64-bit ARM has one build: its baseline has NEON and fused multiply-adds,
// which the engine uses there (cmake/FloatContraction.cmake says why).
//
// A kernel is a lambda marked LARCHMERE_KERNEL holding the loop. run() calls
// it either directly or from a function compiled for the wide instruction
// set; the marking makes the compiler inline the loop into each, so each copy
// is compiled for its own instruction set. What the loop calls is compiled
// into it only where the compiler inlines it: a function the loop must not
// leave is marked LARCHMERE_KERNEL as well. Anything called out of line runs
// the baseline build. scripts/check-kernels.sh lists every call that leaves a
// wide kernel and fails the build's checks on one that is not meant to.

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define LARCHMERE_HAS_WIDE_BUILD 1
#define LARCHMERE_WIDE_TARGET __attribute__ ((target ("avx2,fma")))
#define LARCHMERE_KERNEL __attribute__ ((always_inline))
#else
#define LARCHMERE_HAS_WIDE_BUILD 0
#define LARCHMERE_WIDE_TARGET
#define LARCHMERE_KERNEL
#endif

namespace larchmere::instructions
{
// True where the wide build exists and this processor (and its operating
// system) runs AVX2 and FMA.
bool processorRunsWideBuild() noexcept;

#if LARCHMERE_HAS_WIDE_BUILD
template <typename Kernel>
LARCHMERE_WIDE_TARGET void runWide (const Kernel& kernel) noexcept
{
    kernel();
}
#endif

// Runs the kernel in the wide build when `wide` asks for it and it exists.
template <typename Kernel>
inline void run (bool wide, const Kernel& kernel) noexcept
{
#if LARCHMERE_HAS_WIDE_BUILD
    if (wide)
    {
        runWide (kernel);
        return;
    }
#endif
    (void)wide;
    kernel();
}
} // namespace larchmere::instructions
