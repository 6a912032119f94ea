#include "engine/TapeMachine.h"

namespace larchmere
{
TapeMachine::TapeMachine() = default;
void TapeMachine::prepare (double, int) {}
void TapeMachine::reset() noexcept {}
void TapeMachine::setLowPassOverride (double) noexcept {}
void TapeMachine::setParameters (float, float, float, float, bool) noexcept {}
void TapeMachine::process (float* const*, int, int, float, float) noexcept {}
} // namespace larchmere
