/*
 * Checks the window-size arithmetic on plain numbers, without opening a window. The aspect derived
 * from the 1600 × 720 panel feeds the offered sizes and the limits, so one wrong aspect shows up
 * in all of them. The choice of a percentage is tested separately: an offered stored size wins,
 * and anything else falls back to the display width.
 */
#include "editor/WindowSizing.h"

#include <gtest/gtest.h>

#include <optional>

using larchmere::WindowSizing;

namespace
{
constexpr float kDesignWidth = 1600.0f;
const float kAspect = WindowSizing::aspectFor (1600.0f, 720.0f);

juce::Rectangle<int> display (int width)
{
    return { 0, 0, width, 1000 };
}
} // namespace

TEST (WindowSizing, OfferedSizesAndLimitsKeepTheDesignAspect)
{
    // This is 1600 / 774: the window is 54 design units taller than the 720 of the panel.
    EXPECT_FLOAT_EQ (kAspect, 2.0671835f);

    struct Case
    {
        int percent, width, height;
    };
    // 100 % is 1200 wide, three quarters of the design width. At 125 % the height is 1500 /
    // 2.0671835 = 725.6, rounded to 726.
    for (const auto& c : { Case { 100, 1200, 580 }, Case { 125, 1500, 726 }, Case { 150, 1800, 871 } })
    {
        const auto size = WindowSizing::sizeFor (kDesignWidth, kAspect, c.percent);
        EXPECT_EQ (size.getWidth(), c.width) << c.percent << " %";
        EXPECT_EQ (size.getHeight(), c.height) << c.percent << " %";
    }

    EXPECT_EQ (WindowSizing::minimumSize (kDesignWidth, kAspect), juce::Rectangle<int> (1000, 484));
    EXPECT_EQ (WindowSizing::maximumSize (kDesignWidth, kAspect), juce::Rectangle<int> (2400, 1161));
}

TEST (WindowSizing, ChoosesTheStoredSizeElseOneThatFitsTheMainDisplay)
{
    struct Case
    {
        const char* what;
        int stored;
        std::optional<juce::Rectangle<int>> mainDisplay;
        int expected;
    };
    // The 125 % window is 1500 wide but is chosen only from a display width of 1620 upward.
    const Case cases[] = {
        { "nothing stored, 1920-wide display", 0, display (1920), 125 },
        { "nothing stored, 1600-wide display", 0, display (1600), 100 },
        { "nothing stored, display just wide enough", 0, display (1620), 125 },
        { "nothing stored, display one pixel short", 0, display (1619), 100 },
        { "nothing stored, no display", 0, std::nullopt, 100 },
        { "150 stored, small display", 150, display (1600), 150 },
        { "100 stored, large display", 100, display (2560), 100 },
        { "size not offered stored", 110, display (1920), 125 },
        { "negative stored", -125, display (1600), 100 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (WindowSizing::choosePercent (c.stored, c.mainDisplay, kDesignWidth), c.expected) << c.what;
}
