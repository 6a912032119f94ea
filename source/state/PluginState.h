#pragma once

// The saved state of the plug-in: the parameter tree as XML with a format
// version, the migration of states written by older versions, and a guarded
// XML reader for everything that arrives from outside (host blobs, preset
// files). Preset files reuse the same functions, so a preset and a project
// restore a parameter the same way.

#include "state/StateXml.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace larchmere
{
inline constexpr int currentStateVersion = 13;

// The root tag of the saved state, which is also the parameter tree's state
// type. Restores compare with this constant rather than read the tree's
// state, which another thread may be replacing.
inline constexpr const char* stateRootTag = "Parameters";

// The tree's state (values flushed first) as XML, with "stateVersion" set.
std::unique_ptr<juce::XmlElement> createStateXml (juce::AudioProcessorValueTreeState& tree, int version);

// Migrates xml from its stored version up to `version`, gives every ranged
// parameter without a usable value its default, and installs the result as
// the tree's state. A root whose tag is not stateRootTag is ignored.
void restoreStateXml (juce::AudioProcessorValueTreeState& tree,
                      int version,
                      const StateMigration& migrate,
                      juce::XmlElement xml);

// The plug-in's migration: one step of StateMigration.
void migrateState (juce::XmlElement& xml, int step);

// Parses XML text from outside the plug-in. The text is made well-formed
// UTF-8 first; then only documents in the plain grammar of our own files are
// parsed (XmlPreflight): no DTD, whose entities the framework's parser expands
// recursively, no nesting deeper than any document of ours, and nothing the
// parser would loop on or read as text that is not UTF-8.
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text);

// Reads the framework's binary XML wrapper ("VC2!", length, text): only the
// bytes present are parsed; anything malformed gives null.
std::unique_ptr<juce::XmlElement> parseStateBlob (const void* data, int sizeInBytes);

// The "stateVersion" of a state (1 when missing), limited to 1..newestVersion:
// all a caller needs to know to run the migration steps.
int readStateVersion (const juce::XmlElement& xml, int newestVersion);

// A "value" attribute read as a number the way the framework reads it:
// text without a number reads as 0.
double readValueAttribute (const juce::XmlElement& element, double valueWhenMissing);
} // namespace larchmere
