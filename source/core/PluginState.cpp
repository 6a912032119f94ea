/*
 * Turns the parameter tree into versioned XML and back, and brings stored XML up to the newest
 * format before the tree sees it. Host data enters at parseStateBlob, which checks the header and
 * passes the text on to parseUntrustedXml. restoreStateXml then fixes the root tag, runs the
 * migration steps from the stored version upwards, repairs or fills in the value of each ranged
 * parameter and replaces the tree's state. Migration has to come before the repair, because the
 * repair writes defaults in the units of the newest version.
 */
#include "core/PluginState.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace larchmere
{
namespace
{
constexpr const char* kVersionAttribute = "stateVersion";
constexpr const char* kIdAttribute = "id";
constexpr const char* kValueAttribute = "value";
constexpr const char* kParamTag = "PARAM";
// A state without a version counts as the oldest one, so it goes through the whole migration.
constexpr int kVersionWhenMissing = 1;

// Our documents nest two levels deep; anything far deeper is hostile.
constexpr int kMaxXmlNesting = 64;

// Version 1 listed "1/4T" before "1/8D"; version 2 swapped them.
constexpr int kNoteSwapStep = 1;
constexpr double kSwappedNoteA = 3.0;
constexpr double kSwappedNoteB = 4.0;

// Version 12 turned the duck amount (0..100 %) into a threshold (-40..0 dB).
constexpr int kDuckThresholdStep = 11;
constexpr double kMaxDuckPercent = 100.0;
constexpr double kDecibelsPerDuckPercent = -0.4;

const char* const kNoteIds[] = { "delayNote", "tremoloNote" };
const char* const kDuckIds[] = { "delayDuck", "reverbDuck" };

double roundHalfToEven (double value)
{
    const auto down = std::floor (value);
    const auto fraction = value - down;
    if (fraction < 0.5)
        return down;
    if (fraction > 0.5)
        return down + 1.0;
    return juce::exactlyEqual (std::fmod (down, 2.0), 0.0) ? down : down + 1.0;
}

juce::XmlElement* findChildWithId (juce::XmlElement& xml, const juce::String& id)
{
    for (auto* child : xml.getChildIterator())
        if (child->getStringAttribute (kIdAttribute) == id)
            return child;
    return nullptr;
}

// The tree connects a parameter to the last child carrying its ID, so a
// duplicate would bypass the value checks made on the first one.
void removeLaterDuplicates (juce::XmlElement& xml, const juce::String& id, const juce::XmlElement* first)
{
    for (auto* child = xml.getFirstChildElement(); child != nullptr;)
    {
        // Fetched before the removal, which deletes the child it would be read from.
        auto* next = child->getNextElement();
        if (child != first && child->getStringAttribute (kIdAttribute) == id)
            xml.removeChildElement (child, true);
        child = next;
    }
}

// The attribute is tested first because the 0.0 read for a missing value would pass as a real one.
// A value of 1e39 is finite as a double but refused, as floats end near 3.4e38. The parameter's
// own range is not checked here.
bool hasUsableValue (const juce::XmlElement& child)
{
    if (! child.hasAttribute (kValueAttribute))
        return false;
    // The tree reads values as 32-bit floats; beyond their range a finite
    // double would arrive as infinity.
    const auto value = readValueAttribute (child, 0.0);
    return std::isfinite (value) && std::abs (value) <= double (std::numeric_limits<float>::max());
}

// getDefaultValue is normalised, while the tree stores plain units. On a range of 0 to 10 in steps
// of 1, a normalised 0.52 converts to 5.2 and snaps to 5.
double plainDefault (const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    const auto normalised = juce::jlimit (0.0f, 1.0f, parameter.getDefaultValue());
    return double (range.snapToLegalValue (range.convertFrom0to1 (normalised)));
}

// Leaves exactly one child with this ID and a finite value: a usable value is kept, an unusable
// one gets the default, and a missing child is created.
void completeParameter (juce::XmlElement& xml, const juce::RangedAudioParameter& parameter)
{
    const auto& id = parameter.getParameterID();
    auto* child = findChildWithId (xml, id);
    if (child != nullptr)
    {
        removeLaterDuplicates (xml, id, child);
        if (hasUsableValue (*child))
            return;
    }
    else
    {
        child = xml.createNewChildElement (kParamTag);
        child->setAttribute (kIdAttribute, id);
    }
    child->setAttribute (kValueAttribute, plainDefault (parameter));
}

void swapNoteIndices (juce::XmlElement& xml)
{
    for (auto* id : kNoteIds)
    {
        if (auto* child = findChildWithId (xml, id))
        {
            // A stored 3.5 rounds to 4 and is swapped, while 2.5 rounds to 2 and is left alone.
            // Subtracting from the sum exchanges the pair: 7 - 3 = 4 and 7 - 4 = 3.
            const auto n = roundHalfToEven (readValueAttribute (*child, 0.0));
            if (juce::exactlyEqual (n, kSwappedNoteA) || juce::exactlyEqual (n, kSwappedNoteB))
                child->setAttribute (kValueAttribute, kSwappedNoteA + kSwappedNoteB - n);
        }
    }
}

void duckAmountToThreshold (juce::XmlElement& xml)
{
    for (auto* id : kDuckIds)
    {
        if (auto* child = findChildWithId (xml, id))
        {
            const auto stored = readValueAttribute (*child, 0.0);
            // Limiting first keeps the threshold within -40 to 0 dB: 50 gives -20, 250 counts as
            // 100 and gives -40, and a negative or absent amount gives 0.
            const auto amount = stored < 0.0 ? 0.0 : juce::jmin (stored, kMaxDuckPercent);
            child->setAttribute (kValueAttribute, amount * kDecibelsPerDuckPercent);
        }
    }
}

// Skips "<!-- ... -->", "<![CDATA[ ... ]]>" and "<? ... ?>" whose opening
// `p` stands on (just after the '<'); returns false for other markup.
bool skipSpecialSection (juce::String::CharPointerType& p)
{
    auto skipPast = [&p] (const char* terminator)
    {
        const auto at = p.indexOf (juce::CharPointer_ASCII (terminator));
        if (at < 0)
        {
            p = p.findTerminatingNull();
            return;
        }
        p += at + int (std::strlen (terminator));
    };

    if (p.compareUpTo (juce::CharPointer_ASCII ("!--"), 3) == 0)
        skipPast ("-->");
    else if (p.compareUpTo (juce::CharPointer_ASCII ("![CDATA["), 8) == 0)
        skipPast ("]]>");
    else if (*p == '?')
        skipPast ("?>");
    else
        return false;
    return true;
}

// Reads an opening tag up to its '>' (quotes honoured); true when it closes
// itself ("/>").
bool readOpeningTag (juce::String::CharPointerType& p)
{
    // Inside quotes `previous` keeps the opening quote, so b="x/" followed by '>' is not taken for
    // a tag that closes itself. A '>' within an attribute value does not end the tag either.
    juce::juce_wchar quote = 0;
    juce::juce_wchar previous = 0;
    while (! p.isEmpty())
    {
        const auto c = p.getAndAdvance();
        if (quote != 0)
        {
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '"' || c == '\'')
            quote = c;
        else if (c == '>')
            return previous == '/';
        previous = c;
    }
    return false;
}

// Measures depth on the raw text, so deep nesting is refused before XmlDocument builds anything.
// An element at level 65 is refused even if it closes itself, because the depth rises before the
// tag is read.
bool nestingWithinLimit (const juce::String& text)
{
    int depth = 0;
    auto p = text.getCharPointer();
    while (! p.isEmpty())
    {
        if (p.getAndAdvance() != '<')
            continue;
        if (skipSpecialSection (p))
            continue;
        if (*p == '/')
        {
            // Held at 0 so that stray closing tags cannot build up credit for deeper nesting later
            // on.
            depth = juce::jmax (0, depth - 1);
            continue;
        }
        if (++depth > kMaxXmlNesting)
            return false;
        if (readOpeningTag (p))
            --depth;
    }
    return true;
}
} // namespace

int readStateVersion (const juce::XmlElement& xml, int newestVersion)
{
    // Read as a double and limited before the conversion, so that a huge or
    // negative number can neither overflow nor make the migration loop run
    // for billions of steps.
    const auto stored = std::trunc (xml.getDoubleAttribute (kVersionAttribute, kVersionWhenMissing));
    // NaN and anything below 1 read as 1. With a newest version of 13, 11.9 reads as 11 and 1e12
    // as 13, which runs no migration.
    if (std::isnan (stored) || stored < kVersionWhenMissing)
        return kVersionWhenMissing;
    if (stored > newestVersion)
        return newestVersion;
    return int (stored);
}

double readValueAttribute (const juce::XmlElement& element, double valueWhenMissing)
{
    return element.getDoubleAttribute (kValueAttribute, valueWhenMissing);
}

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text)
{
    if (text.containsIgnoreCase ("<! DOCTYPE") || ! nestingWithinLimit (text))
        return nullptr;
    return juce::XmlDocument (text).getDocumentElement();
}

std::unique_ptr<juce::XmlElement> parseStateBlob (const void* data, int sizeInBytes)
{
    constexpr int kHeaderBytes = 8;
    constexpr juce::uint32 kMagic = 0x21324356; // "VC2!"

    if (data == nullptr || sizeInBytes <= kHeaderBytes || juce::ByteOrder::littleEndianInt (data) != kMagic)
        return nullptr;

    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));
    if (length <= 0)
        return nullptr;

    const auto* text = static_cast<const char*> (data) + kHeaderBytes;
    // The shorter of the stated and the received length counts: a blob of 20 bytes that states 500
    // yields 12 bytes of text.
    return parseUntrustedXml (juce::String::fromUTF8 (text, juce::jmin (sizeInBytes - kHeaderBytes, length)));
}

std::unique_ptr<juce::XmlElement> createStateXml (juce::AudioProcessorValueTreeState& tree, int version)
{
    auto xml = tree.copyState().createXml();
    if (xml != nullptr)
        xml->setAttribute (kVersionAttribute, version);
    return xml;
}

void restoreStateXml (juce::AudioProcessorValueTreeState& tree,
                      int version,
                      const StateMigration& migrate,
                      juce::XmlElement xml)
{
    const auto stateType = tree.state.getType().toString();
    if (! xml.getTagName().equalsIgnoreCase (stateType))
        return;

    // Saved again under the tree's own spelling of the tag.
    xml.setTagName (stateType);
    // Text between elements has no place in a value tree.
    xml.deleteAllTextElements();

    // Each step lifts the XML by one version: a state of version 10 restored at 13 runs steps 10,
    // 11 and 12.
    for (int step = readStateVersion (xml, version); step < version; ++step)
        if (migrate)
            migrate (xml, step);

    for (auto* parameter : tree.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            completeParameter (xml, *ranged);

    xml.setAttribute (kVersionAttribute, version);
    tree.replaceState (juce::ValueTree::fromXml (xml));
}

// The step number is the version being left, so step 11 leads to version 12. A number without a
// branch leaves the XML as it is.
void migrateState (juce::XmlElement& xml, int step)
{
    if (step == kNoteSwapStep)
        swapNoteIndices (xml);
    else if (step == kDuckThresholdStep)
        duckAmountToThreshold (xml);
}
} // namespace larchmere
