/*
 * Repairs, tests, cuts and adjusts text at the level of its raw UTF-8 bytes. The repair and the
 * test share one sequence check, so bytes the test accepts come through the repair unchanged. The
 * functions that take a string hand back the original when nothing has to change, and otherwise
 * build their result through the repair. Nothing is kept between calls.
 */
#include "state/UntrustedText.h"

#include <cstring>
#include <string>
#include <string_view>

namespace larchmere
{
namespace
{
// U+FFFD REPLACEMENT CHARACTER in UTF-8.
constexpr char kReplacement[] = "\xef\xbf\xbd";
// Leaves out the literal's closing zero, which would otherwise end the text at the first
// replacement.
constexpr size_t kReplacementBytes = sizeof (kReplacement) - 1;

constexpr unsigned char kContinuationLow = 0x80;
constexpr unsigned char kContinuationHigh = 0xbf;

// Length of the well-formed sequence starting at bytes[0], or 0 when none
// starts there. The allowed second bytes follow the standard's table, which
// excludes overlong forms (C0, C1, E0 80-9F, F0 80-8F), surrogates
// (ED A0-BF) and values above U+10FFFF (F4 90-BF, F5-FF).
size_t wellFormedSequenceLength (const unsigned char* bytes, size_t available) noexcept
{
    // Reads the lead before looking at `available`, so callers must pass at least one byte.
    const auto lead = bytes[0];
    if (lead < 0x80)
        return 1;

    size_t length = 0;
    unsigned char secondLow = kContinuationLow;
    unsigned char secondHigh = kContinuationHigh;
    if (lead >= 0xc2 && lead <= 0xdf)
        length = 2;
    else if (lead >= 0xe0 && lead <= 0xef)
    {
        length = 3;
        if (lead == 0xe0)
            secondLow = 0xa0;
        else if (lead == 0xed)
            secondHigh = 0x9f;
    }
    else if (lead >= 0xf0 && lead <= 0xf4)
    {
        length = 4;
        if (lead == 0xf0)
            secondLow = 0x90;
        else if (lead == 0xf4)
            secondHigh = 0x8f;
    }
    else
        return 0;

    // The length test comes first so that a sequence cut off by the end of the input is refused
    // before its missing bytes are read: E2 82 with two bytes available gives 0.
    if (available < length || bytes[1] < secondLow || bytes[1] > secondHigh)
        return 0;
    for (size_t k = 2; k < length; ++k)
        if (bytes[k] < kContinuationLow || bytes[k] > kContinuationHigh)
            return 0;
    return length;
}

// More significant exponent digits than this could overflow the framework's
// int counter; this many never do.
constexpr size_t kMaxExponentDigits = 9;
constexpr char kLargestExponent[] = "999999999";

bool isDigit (char c) noexcept
{
    return c >= '0' && c <= '9';
}

size_t lengthBeforeZero (const void* data, size_t numBytes) noexcept
{
    const auto* zero = std::memchr (data, 0, numBytes);
    return zero == nullptr ? numBytes : size_t (static_cast<const char*> (zero) - static_cast<const char*> (data));
}
} // namespace

juce::String textFromUntrustedBytes (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0)
        return {};

    const auto* bytes = static_cast<const unsigned char*> (data);
    const auto size = lengthBeforeZero (data, numBytes);

    std::string wellFormed;
    // Only a starting capacity: each replaced byte grows from one byte to three.
    wellFormed.reserve (size);
    for (size_t i = 0; i < size;)
    {
        if (const auto length = wellFormedSequenceLength (bytes + i, size - i); length > 0)
        {
            wellFormed.append (reinterpret_cast<const char*> (bytes + i), length);
            i += length;
        }
        else
        {
            wellFormed.append (kReplacement, kReplacementBytes);
            // Steps over one byte, not the length the lead promised, so valid text after a broken
            // lead survives: F0 41 becomes U+FFFD and then "A".
            ++i;
        }
    }

    // The (start, end) constructor copies exactly these bytes.
    const juce::CharPointer_UTF8 start (wellFormed.data());
    return juce::String (start, juce::CharPointer_UTF8 (wellFormed.data() + wellFormed.size()));
}

juce::String withWellFormedUtf8 (const juce::String& text)
{
    const auto* raw = text.toRawUTF8();
    const auto size = std::strlen (raw);
    return isWellFormedUtf8 (raw, size) ? text : textFromUntrustedBytes (raw, size);
}

juce::String withAtMostBytes (const juce::String& wellFormedText, size_t maxBytes)
{
    const auto* raw = wellFormedText.toRawUTF8();
    // Looks one byte past the limit, so text of exactly maxBytes bytes is seen to fit and is
    // returned whole.
    const auto size = lengthBeforeZero (raw, maxBytes + 1);
    if (size <= maxBytes)
        return wellFormedText;

    // Back up over continuation bytes to the start of the character that
    // would be cut.
    auto end = maxBytes;
    // raw[end] is the first byte dropped. With a limit of 4, "abc" followed by E2 82 AC has 82
    // there, so end moves back to 3 and "abc" remains.
    while (end > 0 && (static_cast<unsigned char> (raw[end]) & 0xc0) == kContinuationLow)
        --end;
    return textFromUntrustedBytes (raw, end);
}

juce::String withBoundedExponents (const juce::String& numberText)
{
    const std::string_view text (numberText.toRawUTF8());
    std::string bounded;
    size_t copiedUpTo = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != 'e' && text[i] != 'E')
            continue;
        auto digitsStart = i + 1;
        if (digitsStart < text.size() && (text[digitsStart] == '+' || text[digitsStart] == '-'))
            ++digitsStart;
        auto significant = digitsStart;
        // Leading zeros do not count towards the limit, so e0000000005 is left alone.
        while (significant < text.size() && text[significant] == '0')
            ++significant;
        auto digitsEnd = significant;
        while (digitsEnd < text.size() && isDigit (text[digitsEnd]))
            ++digitsEnd;
        if (digitsEnd - significant <= kMaxExponentDigits)
            continue;

        // Copies through the exponent's sign and drops its leading zeros: 1e-0012345678901 becomes
        // 1e-999999999.
        bounded.append (text.substr (copiedUpTo, digitsStart - copiedUpTo));
        bounded.append (kLargestExponent);
        copiedUpTo = digitsEnd;
        // The loop's own increment then lands on the first character after the digits.
        i = digitsEnd - 1;
    }
    // A replacement always ends past index 0, so zero here means none was made.
    if (copiedUpTo == 0)
        return numberText;
    bounded.append (text.substr (copiedUpTo));
    return textFromUntrustedBytes (bounded);
}

bool isWellFormedUtf8 (const void* data, size_t numBytes) noexcept
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    for (size_t i = 0; i < numBytes;)
    {
        // Needs its own test, because the sequence check counts a zero byte as a valid one-byte
        // character.
        if (bytes[i] == 0)
            return false;
        const auto length = wellFormedSequenceLength (bytes + i, numBytes - i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}
} // namespace larchmere
