/*
 * Bounds-checked reads and short message texts; the class keeps no state, so calls don't depend on
 * each other.
 */
#include "AudioFileBytes.h"

bool AudioFileBytes::read (juce::InputStream& source, juce::int64 offset, void* destination, int numBytes)
{
    if (offset < 0 || numBytes < 0 || offset + numBytes > source.getTotalLength())
        return false;
    // A short read still counts as failure, and the destination may then be partly filled.
    return source.setPosition (offset) && source.read (destination, numBytes) == numBytes;
}

juce::String AudioFileBytes::nameText (const std::uint8_t* name)
{
    juce::String text;
    for (int i = 0; i < 4; ++i)
        text += (name[i] >= 0x20 && name[i] < 0x7f) ? juce::juce_wchar (name[i]) : juce::juce_wchar ('?');
    return text;
}

juce::String AudioFileBytes::overrunText (const juce::String& what, juce::uint64 claimed, juce::int64 available)
{
    // An available count below zero is printed as 0.
    return "its " + what + " claims " + juce::String (claimed) + " bytes, but only " +
           juce::String (juce::jmax (juce::int64 (0), available)) + " follow";
}
