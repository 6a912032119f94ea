#pragma once

// The knob caps and their highlight. A cap turns with its knob, so all its
// shading is round (no baked-in light direction) and only the pointer and
// the ribs break the symmetry; the directional light lives in the highlight
// picture, which the knob draws unrotated over the cap.

#include <juce_graphics/juce_graphics.h>

namespace larchmere::art
{
struct CapColours
{
    juce::Colour face;
    juce::Colour skirt;
};

class CapArt
{
public:
    static constexpr int kCapSize = 258;
    static constexpr int kKnurlSize = 174;
    static constexpr int kLightSize = 150;

    static CapColours red() { return { juce::Colour (0xffb3261d), juce::Colour (0xff6e140f) }; }
    static CapColours dark() { return { juce::Colour (0xff2c2b2e), juce::Colour (0xff131315) }; }
    static CapColours blue() { return { juce::Colour (0xff22508f), juce::Colour (0xff122c52) }; }

    static juce::Image renderCap (const CapColours& colours);
    static juce::Image renderKnurledCap();
    static juce::Image renderLight();
};

} // namespace larchmere::art
