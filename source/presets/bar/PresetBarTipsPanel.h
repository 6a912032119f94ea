#pragma once

// The help overlay the "?" opens over the whole editor: a dimmed backdrop,
// a dark frame titled "HELP" with a close cross, and the help text in a
// scrolling viewport. A click outside the frame, on the cross, or a plain
// Escape closes it; it hides at once and leaves its parent on the next turn
// of the message loop, because it is usually closed from inside its own
// mouse or key handler. The preset bar keeps owning the hidden panel until
// the next "?".

#include "presets/bar/PresetBarHelpText.h"

namespace larchmere::presets
{
class PresetBar::TipsPanel : public juce::Component
{
public:
    static constexpr juce::uint8 kBackdropAlpha = 153;
    static constexpr int kScrollBarThickness = 8;

    TipsPanel (std::vector<Tip> tips, std::vector<HelpSection> sections, juce::Typeface::Ptr typeface);

    // The frame and the close cross's zone, in the panel's coordinates.
    juce::Rectangle<float> getFrame() const;
    juce::Rectangle<float> getCloseZone() const;

    HelpText& getHelpText() noexcept { return helpText; }
    juce::Viewport& getViewport() noexcept { return viewport; }

    void close();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    float frameWidth() const;
    float frameHeight() const;

    const juce::Typeface::Ptr typeface;
    HelpText helpText;
    juce::Viewport viewport;
};
} // namespace larchmere::presets
