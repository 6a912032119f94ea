#include "state/XmlPreflight.h"

#include <cstdint>
#include <cstring>

namespace larchmere
{
namespace
{
// The framework reads at most this many digits of a character reference.
constexpr size_t kMaxHexDigits = 8;
constexpr size_t kMaxDecimalDigits = 12;

// Character references to these code points become well-formed UTF-8; zero,
// surrogates and values beyond Unicode do not.
constexpr std::int64_t kFirstCodePoint = 1;
constexpr std::int64_t kLastCodePoint = 0x10ffff;
constexpr std::int64_t kFirstSurrogate = 0xd800;
constexpr std::int64_t kLastSurrogate = 0xdfff;

// The entities the framework knows without a DTD (compared ignoring case).
constexpr std::string_view kNamedEntities[] = { "amp;", "quot;", "apos;", "lt;", "gt;" };

// Only ASCII name characters: above ASCII the framework asks the C library,
// whose answer depends on the host's locale.
bool isNameCharacter (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == ':' || c == '.';
}

// White space every locale agrees on.
bool isSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

int digitValue (char c, bool hex)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isEncodableCodePoint (std::int64_t value)
{
    return value >= kFirstCodePoint && value <= kLastCodePoint && (value < kFirstSurrogate || value > kLastSurrogate);
}

char lowerAscii (char c)
{
    return c >= 'A' && c <= 'Z' ? char (c - 'A' + 'a') : c;
}
} // namespace

bool XmlPreflight::accepts (const juce::String& text, const Limits& limits)
{
    const auto* raw = text.toRawUTF8();
    return XmlPreflight ({ raw, std::strlen (raw) }, limits).readDocument();
}

XmlPreflight::XmlPreflight (std::string_view textToRead, const Limits& limitsToKeep)
    : text (textToRead), limits (limitsToKeep)
{
}

// Text, references, comments, CDATA sections, processing instructions and
// tags, up to the end. Every structural character is ASCII, and the text is
// well-formed UTF-8, so reading bytes finds them exactly where the framework
// finds them reading characters.
bool XmlPreflight::readDocument()
{
    bool sawElement = false;
    while (pos < text.size())
    {
        if (at ('&'))
        {
            if (! readReference())
                return false;
            continue;
        }
        if (! at ('<'))
        {
            ++pos;
            continue;
        }

        if (startsWith ("<!--"))
        {
            if (! skipSection (4, "-->"))
                return false;
        }
        else if (startsWith ("<![CDATA["))
        {
            if (! skipSection (9, "]]>"))
                return false;
        }
        else if (startsWith ("<?"))
        {
            // Inside an element the framework loops for ever when text
            // follows one; our documents never hold one there.
            if (depth > 0 || ! skipSection (2, "?>"))
                return false;
        }
        else if (startsWith ("</"))
        {
            if (! readClosingTag())
                return false;
        }
        else
        {
            if (! readOpeningTag())
                return false;
            sawElement = true;
        }
    }
    return sawElement && depth == 0;
}

// '<' name, then attributes name="value" or name='value' separated by
// spaces, then "/>" or '>'.
bool XmlPreflight::readOpeningTag()
{
    ++pos;
    if (readName() == 0 || ++elements > limits.maxElements)
        return false;

    for (int onThisElement = 0;; ++onThisElement)
    {
        skipSpaces();
        if (startsWith ("/>"))
        {
            pos += 2;
            return true;
        }
        if (at ('>'))
        {
            ++pos;
            return ++depth <= limits.maxNesting;
        }
        if (onThisElement >= limits.maxAttributesPerElement || ++attributes > limits.maxAttributes || readName() == 0)
            return false;
        skipSpaces();
        if (! at ('='))
            return false;
        ++pos;
        skipSpaces();
        if (! readAttributeValue())
            return false;
    }
}

// "</" name, optional spaces, '>': the framework ends a closing tag at its
// first '>', so nothing else may stand inside.
bool XmlPreflight::readClosingTag()
{
    pos += 2;
    if (readName() == 0)
        return false;
    skipSpaces();
    if (! at ('>'))
        return false;
    ++pos;
    return --depth >= 0;
}

bool XmlPreflight::readAttributeValue()
{
    if (! at ('"') && ! at ('\''))
        return false;
    const auto quote = text[pos++];
    while (pos < text.size() && ! at (quote))
    {
        if (at ('&'))
        {
            if (! readReference())
                return false;
        }
        else
            ++pos;
    }
    if (pos >= text.size())
        return false;
    ++pos;
    return true;
}

// A known entity or a character reference to a code point that has a
// well-formed UTF-8 form, with the digits the framework reads and a ';'.
bool XmlPreflight::readReference()
{
    for (const auto entity : kNamedEntities)
    {
        if (startsWithIgnoringCase (pos + 1, entity))
        {
            pos += 1 + entity.size();
            return true;
        }
    }

    auto p = pos + 1;
    if (p >= text.size() || text[p] != '#')
        return false;
    ++p;
    const auto hex = p < text.size() && (text[p] == 'x' || text[p] == 'X');
    if (hex)
        ++p;

    const auto base = hex ? 16 : 10;
    const auto maxDigits = hex ? kMaxHexDigits : kMaxDecimalDigits;
    std::int64_t value = 0;
    size_t digits = 0;
    for (; p < text.size() && digits < maxDigits && digitValue (text[p], hex) >= 0; ++p, ++digits)
        value = value * base + digitValue (text[p], hex);

    if (digits == 0 || p >= text.size() || text[p] != ';' || ! isEncodableCodePoint (value))
        return false;
    pos = p + 1;
    return true;
}

// Skips a section whose opener (of the given length) stands at pos,
// searching for its terminator after the opener as the framework does.
bool XmlPreflight::skipSection (size_t openerLength, std::string_view terminator)
{
    const auto end = text.find (terminator, pos + openerLength);
    if (end == std::string_view::npos)
        return false;
    pos = end + terminator.size();
    return true;
}

size_t XmlPreflight::readName()
{
    const auto start = pos;
    while (pos < text.size() && isNameCharacter (text[pos]))
        ++pos;
    return pos - start;
}

void XmlPreflight::skipSpaces()
{
    while (pos < text.size() && isSpace (text[pos]))
        ++pos;
}

bool XmlPreflight::startsWith (std::string_view prefix) const
{
    if (pos > text.size())
        return false;
    return text.substr (pos, prefix.size()) == prefix;
}

bool XmlPreflight::startsWithIgnoringCase (size_t from, std::string_view prefix) const
{
    if (from > text.size() || text.size() - from < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (lowerAscii (text[from + i]) != prefix[i])
            return false;
    return true;
}

bool XmlPreflight::at (char c) const
{
    return pos < text.size() && text[pos] == c;
}
} // namespace larchmere
