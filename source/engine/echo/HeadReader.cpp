/*
 * Keeps the head choice a valid index into read()'s table.
 */
#include "engine/echo/HeadReader.h"

#include <juce_core/juce_core.h>

namespace larchmere
{
void HeadReader::setChoice (int newChoice) noexcept
{
    // For example, 7 becomes 3.
    choice = juce::jlimit (0, kNumChoices - 1, newChoice);
}
} // namespace larchmere
