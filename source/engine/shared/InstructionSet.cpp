#include "engine/shared/InstructionSet.h"

namespace larchmere::instructions
{
bool processorRunsWideBuild() noexcept
{
#if LARCHMERE_HAS_WIDE_BUILD
    // The compiler's own check also asks the operating system whether it
    // saves the wide registers.
    static const bool runs = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    return runs;
#else
    return false;
#endif
}
} // namespace larchmere::instructions
