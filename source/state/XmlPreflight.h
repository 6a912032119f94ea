#pragma once

// A reading of XML text from outside that runs before the framework's parser
// sees it, and lets through only documents whose structure that parser reads
// the same way and can finish.
//
// The framework's XmlDocument is written for documents its own writer made.
// On other text it goes wrong in ways that matter to a host: a processing
// instruction inside an element followed by text makes it loop for ever; an
// '&' that starts no known entity makes it skip ahead to the next ';' wherever
// that is; a closing tag ends at the first '>' even inside quotes; character
// references such as &#xD800; or &#x400000; become bytes that are not UTF-8,
// which the framework's String routines then count in different ways; and it
// reads elements recursively, so deep nesting exhausts the stack. This check
// accepts the plain grammar our documents use and refuses everything else, so
// an accepted document nests exactly as deep as counted here.
//
// It also bounds how many elements a document holds and how many attributes
// an element carries. The framework finds an attribute by walking the
// element's list, keeps every attribute name in one process-wide sorted pool,
// and our readers find a parameter by walking the children, so work on a
// document grows with the square of those counts; a document far beyond
// anything we write is refused before that work starts.

#include <juce_core/juce_core.h>

#include <string_view>

namespace larchmere
{
class XmlPreflight
{
public:
    struct Limits
    {
        int maxNesting = 0;
        int maxElements = 0;
        int maxAttributesPerElement = 0;
        int maxAttributes = 0; // in the whole document
    };

    // True when `text` (already well-formed UTF-8) is one complete document
    // in the plain grammar within the limits.
    static bool accepts (const juce::String& text, const Limits& limits);

private:
    XmlPreflight (std::string_view text, const Limits& limits);

    bool readDocument();
    bool readOpeningTag();
    bool readClosingTag();
    bool readAttributeValue();
    bool readReference();
    bool skipSection (size_t openerLength, std::string_view terminator);
    size_t readName();
    void skipSpaces();
    bool startsWith (std::string_view prefix) const;
    bool startsWithIgnoringCase (size_t at, std::string_view prefix) const;
    bool at (char c) const;

    const std::string_view text;
    const Limits limits;
    size_t pos = 0;
    int depth = 0;
    int elements = 0;
    int attributes = 0;
};
} // namespace larchmere
