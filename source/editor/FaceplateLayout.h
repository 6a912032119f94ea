#pragma once

// The faceplate model: where every knob, button and lever sits on the panel
// pictures, read from the "layout.json" document embedded with them. The
// pictures and the document come from one generator, so the coordinates are
// measured on the very pixels the editor shows. Positions are panel pixels
// of the design (origin top-left); pictures carry assetScale pixels per panel
// pixel.

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>
#include <vector>

namespace larchmere
{
struct KnobAlternate
{
    juce::String param;
    juce::String switchParam;
    float showFrom = 0.5f;
    bool reversed = false;
    std::vector<juce::Rectangle<float>> labels;
    std::vector<juce::Rectangle<float>> patches;
};

struct KnobSpec
{
    juce::String param;
    juce::String colour;
    juce::Point<float> centre;
    float scale = 0.0f;
    float hitRadius = 0.0f;
    bool reversed = false;
    std::vector<juce::Rectangle<float>> labels;

    // Alternates 1 to 4 live at index 0 to 3.
    std::array<std::optional<KnobAlternate>, 4> alternates;
};

struct ButtonSpec
{
    juce::String param;
    juce::Rectangle<float> rect;
};

struct SwitchSpec
{
    juce::String param;
    juce::Rectangle<float> slot;

    bool isHorizontal() const noexcept { return slot.getWidth() > slot.getHeight(); }
};

struct MeterSpec
{
    static constexpr float kDefaultNeedleWidth = 2.0f;
    static constexpr float kDefaultHubRadius = 5.0f;
    static constexpr float kDefaultCornerRadius = 5.0f;
    static constexpr float kDefaultVuFloor = -20.0f;
    static constexpr float kDefaultVuCeiling = 3.0f;
    static constexpr float kDefaultReferenceDbfs = -18.0f;

    juce::Rectangle<float> rect;
    juce::Rectangle<float> face;
    juce::Point<float> pivot;
    float needleLength = 0.0f;
    float needleWidth = kDefaultNeedleWidth;
    float hubRadius = kDefaultHubRadius;
    float cornerRadius = kDefaultCornerRadius;
    juce::Colour needleColour { 0x00000000 };
    juce::Colour hubColour { 0x00000000 };
    juce::Range<float> sweepDegrees;
    std::vector<float> tickValues;
    juce::Range<float> vuRange { kDefaultVuFloor, kDefaultVuCeiling };
    float referenceDbfs = kDefaultReferenceDbfs;
};

struct FaceplateLayout
{
    static constexpr float kDefaultWidth = 1600.0f;
    static constexpr float kDefaultHeight = 720.0f;
    static constexpr float kDefaultAssetScale = 2.0f;

    float width = kDefaultWidth;
    float height = kDefaultHeight;
    float assetScale = kDefaultAssetScale;
    std::vector<KnobSpec> knobs;
    std::vector<ButtonSpec> buttons;
    std::vector<SwitchSpec> switches;
    MeterSpec meter;
    MeterSpec outputMeter;
};

// Never fails: whatever the text lacks reads as zero, false or empty, so a
// broken document gives a faceplate without controls rather than an error.
FaceplateLayout parseFaceplateLayout (const juce::String& jsonText);

// The embedded "layout.json", decoded as UTF-8; empty when the build carries
// no resources.
juce::String embeddedFaceplateLayoutText();

} // namespace larchmere
