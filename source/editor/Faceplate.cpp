/*
 * Paints in two passes around the child components. paint runs before the children: it fills the
 * background, stretches a valid photograph over the bounds and then hands the context to the
 * callback, if one is set. paintOverChildren runs after them and lays three translucent gradients
 * over everything. Gradient positions are worked out from the current width and height on each
 * call, so they follow a resize.
 */
#include "editor/Faceplate.h"

namespace larchmere
{
namespace
{
constexpr juce::uint32 kWarmLight = 0x1AFFE2B0;
constexpr float kWarmLightHeight = -0.15f; // above the panel, in panel heights
constexpr juce::uint32 kVignetteShoulder = 0x0D000000;
constexpr juce::uint32 kVignetteEdge = 0x3D000000;
constexpr float kVignetteCentreHeight = 0.38f;
constexpr double kVignetteShoulderAt = 0.55;
constexpr float kVignetteRadius = 0.72f; // in panel widths
constexpr juce::uint32 kBottomShade = 0x1F000000;
constexpr float kBottomShadeFrom = 0.72f; // in panel heights
} // namespace

Faceplate::Faceplate (juce::Image photographPicture) : photograph (std::move (photographPicture))
{
    // An opaque component promises to cover its whole area, because JUCE then skips drawing what
    // lies behind it.
    setOpaque (true);
    // A click on the bare panel would hand the keyboard to the first control.
    setMouseClickGrabsKeyboardFocus (false);
}

void Faceplate::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (kBackground));
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    if (photograph.isValid())
        g.drawImage (photograph, getLocalBounds().toFloat());
    if (paintCallback)
        paintCallback (g);
}

void Faceplate::paintOverChildren (juce::Graphics& g)
{
    const auto w = float (getWidth());
    const auto h = float (getHeight());
    const auto all = getLocalBounds().toFloat();

    const auto warm = juce::Colour (kWarmLight);
    // The end colour keeps the warm hue at zero alpha, so the light fades without turning grey. On
    // a panel 1000 wide and 400 high the circle is centred at (500, -60) with a radius of 500.
    g.setGradientFill ({ warm, w / 2.0f, kWarmLightHeight * h, warm.withAlpha (0.0f), w, kWarmLightHeight * h, true });
    g.fillRect (all);

    const auto centreY = kVignetteCentreHeight * h;
    juce::ColourGradient vignette (juce::Colours::transparentBlack,
                                   w / 2.0f,
                                   centreY,
                                   juce::Colour (kVignetteEdge),
                                   w / 2.0f + kVignetteRadius * w,
                                   centreY,
                                   true);
    vignette.addColour (kVignetteShoulderAt, juce::Colour (kVignetteShoulder));
    g.setGradientFill (vignette);
    g.fillRect (all);

    g.setGradientFill (
        { juce::Colours::transparentBlack, 0.0f, kBottomShadeFrom * h, juce::Colour (kBottomShade), 0.0f, h, false });
    g.fillRect (all);
}

} // namespace larchmere
