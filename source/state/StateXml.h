#pragma once

// The XML vocabulary the saved state and the preset document share: the
// names of a parameter's element and attributes, the version attribute, the
// lookup of a parameter's element and the loop that runs the migration steps
// from a stored version up to the current one. Both readers use these, so a
// project and a preset file can never disagree on how a value is found.

#include <juce_core/juce_core.h>

#include <functional>

namespace larchmere
{
// One migration step: converts the values of a state written by version
// `step` into those of version step + 1.
using StateMigration = std::function<void (juce::XmlElement&, int)>;

class StateXml
{
public:
    static constexpr const char* kParamTag = "PARAM";
    static constexpr const char* kIdAttribute = "id";
    static constexpr const char* kValueAttribute = "value";
    static constexpr const char* kVersionAttribute = "stateVersion";

    // The first child whose "id" is `id`, or nullptr.
    static juce::XmlElement* findChildWithId (juce::XmlElement& xml, const juce::String& id);

    // Runs the steps storedVersion, storedVersion + 1, ... up to but not
    // including newestVersion; does nothing without a migration.
    static void migrate (juce::XmlElement& xml, int storedVersion, int newestVersion, const StateMigration& migration);
};
} // namespace larchmere
