#pragma once

// The faceplate's geometry as the generator draws it: every knob with its
// printed values, ticks, name and unit, the IN button, the lever slots and
// the section frames. The panel pictures are painted from this, and the
// layout document is written from this, so the two cannot disagree.

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace larchmere::art
{
// Panel pixels of the design; every picture carries kAssetScale pixels per
// panel pixel.
inline constexpr float kPanelWidth = 1600.0f;
inline constexpr float kPanelHeight = 720.0f;
inline constexpr float kAssetScale = 2.0f;

struct PrintedText
{
    juce::String text;
    juce::Rectangle<float> box;
    float pointHeight = 0.0f;
    float tracking = 0.0f;
};

struct Tick
{
    juce::Line<float> line;
    float thickness = 0.0f;

    // What a patch must cover to replace this tick, antialiasing included.
    juce::Rectangle<float> coverBox() const;
};

struct Scale
{
    std::vector<PrintedText> labels;
    std::vector<Tick> ticks;
};

struct KnobDesign
{
    juce::String param;
    juce::String colour;
    juce::Point<float> centre;
    float scale = 0.0f;
    float hitRadius = 0.0f;
    PrintedText name;
    PrintedText unit;
    Scale main;

    bool hasAlternate = false;
    juce::String alternateParam;
    juce::String alternateSwitch;
    PrintedText alternateUnit;
    Scale alternate;
    std::vector<juce::Rectangle<float>> alternatePatches;
};

struct SectionDesign
{
    juce::String title;
    juce::Rectangle<float> rect;
};

struct ControlDesign
{
    juce::String param;
    juce::Rectangle<float> rect;
};

struct FaceplateDesign
{
    std::vector<SectionDesign> sections;
    std::vector<KnobDesign> knobs;
    std::vector<ControlDesign> buttons;
    std::vector<ControlDesign> switches;

    // Further printing that belongs to no knob: lever and button captions.
    std::vector<PrintedText> captions;
};

// Builds the faceplate with the typeface's metrics (label boxes are as wide
// as their text).
FaceplateDesign createFaceplateDesign (juce::Typeface::Ptr typeface);

// The layout document for the design, as JSON text.
juce::String createLayoutJson (const FaceplateDesign& design);

juce::Font printingFont (juce::Typeface::Ptr typeface, float pointHeight, float tracking = 0.0f);

// Where a pointer at this travel fraction points, as an angle in radians
// clockwise from straight up (the knob's own travel, KnobScale).
float travelAngle (float fraction);

} // namespace larchmere::art
