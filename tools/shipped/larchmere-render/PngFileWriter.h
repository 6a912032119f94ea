#pragma once

// Writes a picture as a PNG file whole or not at all, through AtomicFileOutput:
// a temporary file created exclusively beside the target and renamed over it,
// so a link planted at the picture's name is replaced, never written through.

#include <juce_graphics/juce_graphics.h>

class PngFileWriter
{
public:
    // Returns the message to show, or an empty string.
    static juce::String write (const juce::Image& image, const juce::File& file);
};
