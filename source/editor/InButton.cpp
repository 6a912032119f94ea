// Drawn with vectors rather than pictures so the lamp can take any
// brightness; every size is in units of k, the key's width over its
// 40-pixel design, so a smaller key keeps its proportions.

#include "editor/InButton.h"

#include <cmath>

namespace larchmere
{
namespace
{
// Has no alpha byte, so it is fully transparent until paintButton applies withAlpha.
constexpr juce::uint32 kGlowColour = 0x50A5FF;
constexpr float kGlowOpacity = 0.65f;
constexpr juce::uint32 kBezelColour = 0xFFAEB4BD;
constexpr juce::uint32 kFaceTop = 0xFF37486A;
constexpr juce::uint32 kFaceBottom = 0xFF1C293F;
constexpr juce::uint32 kShadowTop = 0x99000000;
constexpr juce::uint32 kLampCentre = 0xFFDCF2FF;
constexpr juce::uint32 kLampMiddle = 0xFF4AA3FF;
constexpr juce::uint32 kLampEdge = 0xFF1B5FD0;
constexpr juce::uint32 kPressedShade = 0x2E000000;
constexpr float kMinK = 0.3f;
constexpr float kInset = 2.0f;
constexpr float kInnerCorner = 3.0f;
constexpr float kBezelCorner = 5.0f;
constexpr float kShadowDepth = 7.0f;
constexpr int kShadowOutlines = 4;
constexpr float kShadowOutlineOpacity = 0.1625f;
constexpr int kLampOutlines = 6;
constexpr float kLampOutlineOpacity = 0.224f;
constexpr float kLampCentreHeight = 0.4f;

// Strokes the i-th of a set of nested outlines, each k thick and k further in than the last. At k
// = 1 the corner radii run 3, 2, 1 and then stay at 0.5, so they never reach zero. dy shifts the
// outline vertically.
void drawOutline (juce::Graphics& g, juce::Rectangle<float> inner, float k, int i, float dy)
{
    const auto fi = float (i);
    g.drawRoundedRectangle (inner.reduced (k * fi + 0.5f).translated (0.0f, dy),
                            juce::jmax (0.5f, kInnerCorner * k - k * fi),
                            k);
}
} // namespace

InButton::InButton (juce::Rectangle<float> visibleRect) : rect (visibleRect)
{
    // Reached by Tab, but a click leaves the keyboard with the host.
    setMouseClickGrabsKeyboardFocus (false);
}

// The level is multiplied into the lamp's and glow's alphas, so callers keep it within 0 to 1. It
// is kept while the button is off and shows once it is toggled on.
void InButton::setBrightness (float level)
{
    brightness = level;
    repaint();
}

bool InButton::hitTest (int x, int y)
{
    // The component is larger than the key to leave room for the glow; without this test, clicks
    // on that empty border would press the button.
    return rect.expanded (kHitMargin).contains (float (x), float (y));
}

bool InButton::keyPressed (const juce::KeyPress& key)
{
    if (isEnabled() && key.isKeyCode (juce::KeyPress::spaceKey))
    {
        // Returning true consumes the space bar. A disabled button and all other keys go to the
        // base class.
        triggerClick();
        return true;
    }
    return juce::ToggleButton::keyPressed (key);
}

void InButton::paintInnerShadow (juce::Graphics& g, juce::Rectangle<float> inner, float k) const
{
    // Restores the clip on return, so the lamp and pressed shade drawn later are not confined by
    // it.
    juce::Graphics::ScopedSaveState state (g);
    juce::Path clip;
    clip.addRoundedRectangle (inner, kInnerCorner * k);
    g.reduceClipRegion (clip);

    g.setGradientFill ({ juce::Colour (kShadowTop),
                         inner.getTopLeft(),
                         juce::Colours::transparentBlack,
                         inner.getTopLeft().translated (0.0f, kShadowDepth * k),
                         false });
    // Only the band the gradient covers is filled, as it is fully transparent below that depth.
    g.fillRect (inner.withHeight (kShadowDepth * k));

    for (int i = 0; i < kShadowOutlines; ++i)
    {
        // The alpha falls by a quarter of its first value per outline: about 0.163, 0.122, 0.081
        // and 0.041. Shifting each one down by k deepens the top edge, while the clip cuts off
        // what passes the bottom.
        g.setColour (juce::Colours::black.withAlpha ((1.0f - 0.25f * float (i)) * kShadowOutlineOpacity));
        drawOutline (g, inner, k, i, k);
    }
}

void InButton::paintLamp (juce::Graphics& g, juce::Rectangle<float> inner, float k, float lit) const
{
    // The hot spot sits above the middle, and the gradient's radius reaches the bottom right
    // corner, where the edge colour is met.
    const auto centre = juce::Point<float> (inner.getCentreX(), inner.getY() + kLampCentreHeight * inner.getHeight());
    juce::ColourGradient lamp (juce::Colour (kLampCentre),
                               centre,
                               juce::Colour (kLampEdge),
                               inner.getBottomRight(),
                               true);
    lamp.addColour (0.5, juce::Colour (kLampMiddle));
    g.setGradientFill (lamp);
    // Has to follow setGradientFill, because setting a new fill replaces the opacity too.
    g.setOpacity (lit);
    g.fillRoundedRectangle (inner, kInnerCorner * k);

    for (int i = 0; i < kLampOutlines; ++i)
    {
        // Squared so the rim light drops quickly inwards: the fourth outline has fade 0.5 and so a
        // quarter of the first one's strength.
        const auto fade = 1.0f - float (i) / float (kLampOutlines);
        g.setColour (juce::Colours::white.withAlpha (fade * fade * kLampOutlineOpacity * lit));
        drawOutline (g, inner, k, i, 0.0f);
    }
}

// Paints from back to front: glow, bezel, face, inner shadow, lamp, pressed shade. The lamp is
// translucent below full brightness, so the face shows through as it fades.
void InButton::paintButton (juce::Graphics& g, bool, bool down)
{
    // A 20-pixel key gives 0.5 and so a 1-pixel inset; keys under 12 pixels stay at 0.3, and those
    // over 40 keep the full-size details.
    const auto k = juce::jlimit (kMinK, 1.0f, rect.getWidth() / kDesignSize);
    const auto inner = rect.reduced (kInset * k);
    const auto lit = getToggleState() ? brightness : 0.0f;

    if (lit > 0.0f)
    {
        juce::Path glow;
        glow.addRoundedRectangle (rect.expanded (5.0f * k), 10.0f * k);
        // At k = 1 the glow reaches about 5 + 16 = 21 pixels past the key, which fits the 26-pixel
        // margin FaceplateView adds. Enlarging it means enlarging that margin, or the component's
        // edge will cut it off.
        juce::DropShadow (juce::Colour (kGlowColour).withAlpha (lit * kGlowOpacity), juce::roundToInt (16.0f * k), {})
            .drawForPath (g, glow);
    }

    g.setColour (juce::Colour (kBezelColour));
    g.fillRoundedRectangle (rect, kBezelCorner * k);
    g.setGradientFill (
        { juce::Colour (kFaceTop), inner.getTopLeft(), juce::Colour (kFaceBottom), inner.getBottomLeft(), false });
    g.fillRoundedRectangle (inner, kInnerCorner * k);
    paintInnerShadow (g, inner, k);

    if (lit > 0.0f)
        paintLamp (g, inner, k, lit);

    // Drawn last so that a press darkens the lamp as well as the face.
    if (down)
    {
        g.setColour (juce::Colour (kPressedShade));
        g.fillRoundedRectangle (inner, kInnerCorner * k);
    }
}

} // namespace larchmere
