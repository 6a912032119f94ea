#include "engine/OctaveShifter.h"

namespace larchmere
{
OctaveShifter::OctaveShifter() = default;
OctaveShifter::~OctaveShifter() = default;
void OctaveShifter::prepare() {}
void OctaveShifter::reset() noexcept {}
float OctaveShifter::processSample (float) noexcept
{
    return 0.0f;
}
void OctaveShifter::advancePhasesAsIfFrames (long long) noexcept {}
} // namespace larchmere
