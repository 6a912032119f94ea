/*
 * Turns a design width, an aspect ratio and a percentage or scale into whole-pixel window sizes,
 * and picks the percentage to open with. The functions keep no state, and all sizes go through
 * sizeAtScale, so limits and chosen sizes round alike.
 */
#include "editor/WindowSizing.h"

#include <algorithm>
#include <cmath>

namespace larchmere
{
float WindowSizing::aspectFor (float layoutWidth, float layoutHeight)
{
    return layoutWidth / (layoutHeight + kPresetBarHeight);
}

bool WindowSizing::isOfferedPercent (int percent)
{
    return std::find (kOfferedPercents.begin(), kOfferedPercents.end(), percent) != kOfferedPercents.end();
}

juce::Rectangle<int> WindowSizing::sizeAtScale (float designWidth, float aspect, float scale)
{
    const auto width = juce::roundToInt (scale * designWidth);
    // The height follows from the rounded width, not the exact one, to stay as near the aspect as
    // whole pixels allow: width 528 at aspect 2.067 gives 255.4, so 255.
    return { width, juce::roundToInt (float (width) / aspect) };
}

juce::Rectangle<int> WindowSizing::sizeFor (float designWidth, float aspect, int percent)
{
    return sizeAtScale (designWidth, aspect, float (percent) * kScaleAtFullPercent / 100.0f);
}

double WindowSizing::constrainerAspect (juce::Rectangle<int> size)
{
    // For 528 x 255 this is 2.0706 rather than the design's 2.067. The height must not be zero.
    return double (size.getWidth()) / double (size.getHeight());
}

juce::Rectangle<int> WindowSizing::minimumSize (float designWidth, float aspect)
{
    return sizeAtScale (designWidth, aspect, kMinimumScale);
}

juce::Rectangle<int> WindowSizing::maximumSize (float designWidth, float aspect)
{
    return sizeAtScale (designWidth, aspect, kMaximumScale);
}

int WindowSizing::choosePercent (int storedPercent,
                                 std::optional<juce::Rectangle<int>> mainDisplayArea,
                                 float designWidth)
{
    // An offered stored value wins, whatever the display's size.
    if (isOfferedPercent (storedPercent))
        return storedPercent;
    if (! mainDisplayArea.has_value())
        return kSmallPercent;

    const auto neededWidth =
        designWidth * kScaleAtFullPercent * float (kLargePercent) / 100.0f + float (kLargeDisplayMargin);
    return float (mainDisplayArea->getWidth()) >= neededWidth ? kLargePercent : kSmallPercent;
}

} // namespace larchmere
