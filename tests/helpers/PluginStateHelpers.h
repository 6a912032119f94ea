#pragma once

// Helpers for the state, coupling and preset-file tests: blobs built from XML
// text, and a scratch presets root so that no test touches the real per-user
// folder.

#include "helpers/JuceTestSupport.h"
#include "helpers/ScratchFolder.h"

#include "processor/LarchmereEffectsAudioProcessor.h"
#include "state/PluginState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace larchmere::test
{
// The framework's blob form around any text: magic, length, text, zero byte.
inline juce::MemoryBlock blobFromText (const juce::String& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt (int (text.getNumBytesAsUTF8()));
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    out.flush();
    return block;
}

inline std::unique_ptr<juce::XmlElement> stateXmlOf (LarchmereEffectsAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return parseStateBlob (block.getData(), int (block.getSize()));
}

inline void restoreFromText (LarchmereEffectsAudioProcessor& processor, const juce::String& text)
{
    const auto blob = blobFromText (text);
    processor.setStateInformation (blob.getData(), int (blob.getSize()));
}

// A fresh, empty presets root of this test's own, removed again with
// everything in it.
class ScratchPresetsRoot
{
public:
    const ScratchFolder scratch { "presets" };
    const juce::File root = scratch.folder;
};
} // namespace larchmere::test
