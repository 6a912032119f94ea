// Bytes from outside become text only as well-formed UTF-8: every byte that
// is not part of a well-formed sequence becomes one U+FFFD, and the framework
// must count the result exactly as many bytes as it holds (the disagreement
// between the two is what turns malformed text into a heap overflow).

#include "state/UntrustedText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using larchmere::textFromUntrustedBytes;

const std::string kR = "\xef\xbf\xbd"; // U+FFFD

struct GateCase
{
    const char* what;
    std::string bytes;
    std::string expected;
};

// Bytes the framework would read from the string, decoded and re-encoded
// character by character; equal to the raw length only for well-formed text.
size_t decodedByteCount (const juce::String& text)
{
    size_t total = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        total += juce::CharPointer_UTF8::getBytesRequiredFor (p.getAndAdvance());
    return total;
}

const GateCase kCases[] = {
    { "ASCII unchanged", "Dub Echo", "Dub Echo" },
    { "two-byte text unchanged", "Caf\xc3\xa9", "Caf\xc3\xa9" },
    { "three-byte text unchanged", "\xe2\x80\x94 \xe2\x82\xac", "\xe2\x80\x94 \xe2\x82\xac" },
    { "four-byte text unchanged", "\xf0\x9f\x8e\xb8", "\xf0\x9f\x8e\xb8" },
    { "highest scalar value unchanged", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf" },
    { "edges of the three-byte table unchanged",
      "\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80",
      "\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80" },
    { "overlong two-byte slash",
      "a\xc0\xaf"
      "b",
      "a" + kR + kR + "b" },
    { "overlong C1 form", "\xc1\xbf", kR + kR },
    { "overlong three-byte form", "\xe0\x80\xaf", kR + kR + kR },
    { "overlong four-byte form", "\xf0\x80\x80\xaf", kR + kR + kR + kR },
    { "surrogate half", "\xed\xa0\x80", kR + kR + kR },
    { "low surrogate half", "x\xed\xbf\xbfy", "x" + kR + kR + kR + "y" },
    { "above U+10FFFF", "\xf4\x90\x80\x80", kR + kR + kR + kR },
    { "lead bytes F5 to FF", "\xf5\xf8\xfc\xfe\xff", kR + kR + kR + kR + kR },
    { "lone continuation byte",
      "a\x80"
      "b",
      "a" + kR + "b" },
    { "lone lead byte before ASCII",
      "\xe2"
      "abc",
      kR + "abc" },
    { "Latin-1 a-grave before a space", "Voil\xe0 mon preset", "Voil" + kR + " mon preset" },
    { "two-byte sequence cut at the end", "ok\xc3", "ok" + kR },
    { "three-byte sequence cut at the end", "ok\xe2\x80", "ok" + kR + kR },
    { "four-byte sequence cut at the end", "ok\xf0\x9f\x8e", "ok" + kR + kR + kR },
    { "text ends at a zero byte", std::string ("abc\0\xff", 5), "abc" },
    { "empty", "", "" },
};

TEST (UntrustedTextTest, EveryMalformedByteBecomesOneReplacementAndWellFormedTextIsKept)
{
    for (const auto& c : kCases)
    {
        SCOPED_TRACE (c.what);
        const auto text = textFromUntrustedBytes (c.bytes);
        const std::string raw (text.toRawUTF8());
        EXPECT_EQ (raw, c.expected);
        EXPECT_EQ (decodedByteCount (text), raw.size());
        EXPECT_EQ (text.getNumBytesAsUTF8(), raw.size());
        EXPECT_TRUE (larchmere::isWellFormedUtf8 (raw.data(), raw.size()));
    }
}

TEST (UntrustedTextTest, ReencodingAStringOfMalformedBytesMakesItSafeToEdit)
{
    // A string the framework built from raw bytes keeps them; the gate mends it.
    const char raw[] = "Voil\xe0 \xc0\xaf ";
    const juce::String unchecked (juce::CharPointer_UTF8 (raw), juce::CharPointer_UTF8 (raw + sizeof (raw) - 1));
    const auto mended = larchmere::withWellFormedUtf8 (unchecked);
    EXPECT_EQ (std::string (mended.toRawUTF8()), "Voil" + kR + " " + kR + kR + " ");
    EXPECT_EQ (mended.trim().getNumBytesAsUTF8(), std::string ("Voil" + kR + " " + kR + kR).size());

    const juce::String good (juce::CharPointer_UTF8 ("Caf\xc3\xa9"));
    EXPECT_EQ (larchmere::withWellFormedUtf8 (good), good);
}
} // namespace
