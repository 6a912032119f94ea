#pragma once

// The saved state of the plug-in: the parameter tree as XML with a format
// version, and the migration of states written by older versions. Preset
// files reuse the same functions.

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace larchmere
{
inline constexpr int currentStateVersion = 13;

using StateMigration = std::function<void (juce::XmlElement&, int)>;

std::unique_ptr<juce::XmlElement> createStateXml (juce::AudioProcessorValueTreeState& tree, int version);

void restoreStateXml (juce::AudioProcessorValueTreeState& tree,
                      int version,
                      const StateMigration& migrate,
                      juce::XmlElement xml);

void migrateState (juce::XmlElement& xml, int step);
} // namespace larchmere
