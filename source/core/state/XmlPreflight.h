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

#include <juce_core/juce_core.h>

#include <string_view>

namespace larchmere
{
class XmlPreflight
{
public:
    // True when `text` (already well-formed UTF-8) is one complete document
    // in the plain grammar, nested at most `maxNesting` elements deep.
    static bool accepts (const juce::String& text, int maxNesting);

private:
    XmlPreflight (std::string_view text, int maxNesting);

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
    const int maxNesting;
    size_t pos = 0;
    int depth = 0;
};
} // namespace larchmere
