/*
 * Turns preset files into documents and back, and picks usable values out of a sibling product's
 * state. Reading goes from size-limited bytes to text to XML, and gives up with an empty result at
 * the first step that fails. Writing wraps a state, without its master bypass, in a root that
 * carries the product and preset names. siblingValues sets no parameter itself; it returns
 * pointers with normalised values for the caller to apply.
 */
#include "presets/library/PresetDocument.h"

#include "presets/library/PresetLibrary.h"
#include "state/ParameterIds.h"
#include "state/PluginState.h"
#include "state/PresetAttributes.h"
#include "state/RegularFile.h"
#include "state/UntrustedText.h"

#include <cmath>
#include <limits>

namespace larchmere::presets
{
namespace
{
// A preset file is a couple of kilobytes; anything far larger is not ours
// and is not read into memory.
constexpr size_t kMaxPresetFileBytes = 1 << 20;

// A sibling product's value may sit this far outside our range and still be
// taken (and clamped): its ranges were written with less precision.
constexpr double kSiblingRangeSlack = 0.001;

// Looks at direct children only and returns the first match, which the parent still owns.
const juce::XmlElement* findChildTagged (const juce::XmlElement& parent, const juce::String& tag)
{
    for (auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tag))
            return child;
    return nullptr;
}
} // namespace

std::optional<PresetDocument> PresetDocument::read (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! RegularFile::readWhole (file, kMaxPresetFileBytes, bytes))
        return std::nullopt;

    const auto root = parseUntrustedXml (textFromUntrustedBytes (bytes));
    if (root == nullptr || ! root->getTagName().equalsIgnoreCase (kRootTag))
        return std::nullopt;

    const auto* stateElement = findChildTagged (*root, stateRootTag);
    if (stateElement == nullptr)
        return std::nullopt;

    PresetDocument document;
    document.product = root->getStringAttribute (kProductAttribute);
    const auto name = root->hasAttribute (kNameAttribute) ? root->getStringAttribute (kNameAttribute)
                                                          : PresetLibrary::nameFromFile (file);
    // The limit applies to a name taken from the file name as well as to one from the attribute.
    document.name = withAtMostBytes (name, PresetAttributes::kMaxNameBytes);
    // A deep copy, because the parsed root and its children are deleted when this function
    // returns.
    document.state = std::make_unique<juce::XmlElement> (*stateElement);
    return std::optional<PresetDocument> (std::move (document));
}

juce::XmlElement PresetDocument::create (const juce::String& product, const juce::String& name, juce::XmlElement state)
{
    // Loops so that duplicate bypass entries go too; passing true deletes each removed element.
    while (auto* bypass = StateXml::findChildWithId (state, ParameterIds::masterBypass))
        state.removeChildElement (bypass, true);

    juce::XmlElement root (kRootTag);
    root.setAttribute (kProductAttribute, product);
    root.setAttribute (kNameAttribute, name);
    // The root takes ownership of the new element.
    root.addChildElement (new juce::XmlElement (std::move (state)));
    return root;
}

std::vector<PresetDocument::SiblingValue> PresetDocument::siblingValues (juce::XmlElement& state,
                                                                         juce::AudioProcessorValueTreeState& tree,
                                                                         int stateVersion,
                                                                         const StateMigration& migrate)
{
    // Changes the caller's state in place, and must come first because the loop below looks
    // parameters up by their current IDs.
    StateXml::migrate (state, readStateVersion (state, stateVersion), stateVersion, migrate);

    std::vector<SiblingValue> values;
    for (auto* child : state.getChildIterator())
    {
        const auto id = child->getStringAttribute (StateXml::kIdAttribute);
        auto* parameter = id.isEmpty() ? nullptr : tree.getParameter (id);
        if (parameter == nullptr || id == ParameterIds::masterBypass)
            continue;

        // The NaN fallback lets the finite check below drop a child without a usable value.
        const auto value = readValueAttribute (*child, std::numeric_limits<double>::quiet_NaN());
        const auto& range = parameter->getNormalisableRange();
        // With a range of 0 to 1, 1.0005 passes and becomes 1, while 1.01 is skipped.
        if (! std::isfinite (value) || value < double (range.start) - kSiblingRangeSlack ||
            value > double (range.end) + kSiblingRangeSlack)
            continue;

        // Snapping comes before the conversion, which expects a value inside the range.
        values.push_back ({ parameter, range.convertTo0to1 (range.snapToLegalValue (float (value))) });
    }
    return values;
}
} // namespace larchmere::presets
