#pragma once

// Film strips of a chrome bat-handle toggle lever: 25 square frames side by
// side, the lever tilting from one end of its travel through pointing at the
// viewer to the other.

#include <juce_graphics/juce_graphics.h>

namespace larchmere::art
{
class ToggleArt
{
public:
    static constexpr int kFrameSize = 240;
    static constexpr int kFrameCount = 25;

    // Vertical: up in the first frame, down in the last. Horizontal: left in
    // the first, right in the last.
    static juce::Image renderStrip (bool horizontal);

private:
    static void paintFrame (juce::Graphics& g, float position);
};

} // namespace larchmere::art
