// The faceplate view is the editor's own: the same pictures, alternates and
// margins, so this picture changes whenever the editor does.

#include "LiveFaceplate.h"

#include "editor/FaceplateLayout.h"
#include "editor/FaceplateView.h"
#include "editor/WindowSizing.h"

namespace larchmere::art
{
namespace
{
constexpr int kDuckTicks = 200; // enough timer ticks for the ring to settle
} // namespace

juce::Image LiveFaceplate::compose (LarchmereEffectsAudioProcessor& processor, float duckDepth)
{
    const auto layout = parseFaceplateLayout (embeddedFaceplateLayoutText());
    FaceplateView faceplate (layout, processor.parameters, processor.presetManager);
    for (int i = 0; i < kDuckTicks; ++i)
        faceplate.updateDuckDisplay (duckDepth, 1.0f);

    const auto barHeight = juce::roundToInt (WindowSizing::kPresetBarHeight);
    juce::Image image (juce::Image::RGB, faceplate.getWidth(), faceplate.getHeight() + barHeight, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (Faceplate::kBackground));
    g.setOrigin (0, barHeight);
    faceplate.paintEntireComponent (g, true);
    return image;
}

} // namespace larchmere::art
