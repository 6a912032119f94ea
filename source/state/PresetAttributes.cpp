#include "state/PresetAttributes.h"

#include "state/UntrustedText.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace larchmere
{
namespace
{
constexpr char kLockedSeparator = ',';

// The IDs between separators. Every separator splits, so adjacent
// separators give an empty ID, which matches no parameter and is harmless.
// The list is cut at byte positions of the separator (an ASCII byte never
// occurs inside a UTF-8 sequence) and each piece passes through the text
// gate, so no piece depends on how the framework counts characters. Repeats
// are found in a hash set, so a long list costs time in its length only.
juce::StringArray lockedIdsFromText (const juce::String& text)
{
    juce::StringArray ids;
    std::unordered_set<std::string_view> seen;
    const std::string_view bytes (text.toRawUTF8());
    if (bytes.empty())
        return ids;
    for (size_t start = 0; ids.size() < PresetAttributes::kMaxLockedIds;)
    {
        const auto end = std::min (bytes.find (kLockedSeparator, start), bytes.size());
        if (seen.insert (bytes.substr (start, end - start)).second)
            ids.add (textFromUntrustedBytes (bytes.data() + start, end - start));
        if (end == bytes.size())
            break;
        start = end + 1;
    }
    return ids;
}
} // namespace

void PresetAttributes::writeTo (juce::XmlElement& stateRoot) const
{
    stateRoot.setAttribute (kPresetAttribute, presetName);
    stateRoot.setAttribute (kPresetModifiedAttribute, modified ? "1" : "0");
    stateRoot.setAttribute (kLockedAttribute, lockedIds.joinIntoString (juce::String::charToString (kLockedSeparator)));
}

PresetAttributes PresetAttributes::readFrom (const juce::XmlElement& stateRoot)
{
    PresetAttributes attributes;
    attributes.presetName =
        withAtMostBytes (withWellFormedUtf8 (stateRoot.getStringAttribute (kPresetAttribute)), kMaxNameBytes);
    attributes.modified = stateRoot.getBoolAttribute (kPresetModifiedAttribute, false);
    attributes.lockedIds = lockedIdsFromText (withWellFormedUtf8 (stateRoot.getStringAttribute (kLockedAttribute)));
    return attributes;
}
} // namespace larchmere
