#pragma once

// The editor window's sizes. The whole design (the preset bar above the
// faceplate) is scaled to the window at one fixed aspect ratio; the user picks
// one of three sizes, and the host may resize freely between two limits.

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>

namespace larchmere
{
class WindowSizing
{
public:
    static constexpr float kPresetBarHeight = 54.0f;
    static constexpr std::array<int, 3> kOfferedPercents { 100, 125, 150 };
    static constexpr int kSmallPercent = 100;
    static constexpr int kLargePercent = 125;

    // At 100 % the window shows the design at three quarters of its size.
    static constexpr float kScaleAtFullPercent = 0.75f;
    static constexpr float kMinimumScale = 0.625f;
    static constexpr float kMaximumScale = 1.5f;

    // A display must be this much wider than the 125 % window to get it.
    static constexpr int kLargeDisplayMargin = 120;

    // Width over height of the whole design, in single precision as the
    // window sizes are derived from it (1600 / 774 = 2.0671835).
    static float aspectFor (float layoutWidth, float layoutHeight);

    static bool isOfferedPercent (int percent);

    // The window for a percentage: width rounded, height = width / aspect rounded.
    static juce::Rectangle<int> sizeFor (float designWidth, float aspect, int percent);
    // The ratio the window's constrainer keeps: the size's own width over
    // height rather than the design's. A host, through the framework's
    // plug-in wrapper, derives one side again from the other at that ratio;
    // at the design's ratio 1200 x 580 would come back as 1199 x 580, at the
    // size's own it comes back unchanged. The two ratios differ by less than
    // a tenth of a per cent.
    static double constrainerAspect (juce::Rectangle<int> size);
    static juce::Rectangle<int> minimumSize (float designWidth, float aspect);
    static juce::Rectangle<int> maximumSize (float designWidth, float aspect);

    // The stored choice when it is one of the offered sizes; otherwise 125 %
    // when the main display's usable area is wide enough for it, else 100 %.
    static int
    choosePercent (int storedPercent, std::optional<juce::Rectangle<int>> mainDisplayArea, float designWidth);

private:
    static juce::Rectangle<int> sizeAtScale (float designWidth, float aspect, float scale);
};

} // namespace larchmere
