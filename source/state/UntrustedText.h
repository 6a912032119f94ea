#pragma once

// The one way bytes from outside the plug-in (host state, preset files and
// their names, typed text, command-line arguments) become a juce::String.
//
// The framework's String assumes well-formed UTF-8, and its routines count a
// malformed sequence in different ways: the one-argument constructor sizes its
// buffer from the decoded characters and then copies the raw bytes, so an
// overlong form or a stray lead byte becomes a write past the end of the heap
// block. Text that passes through here is well-formed by the Unicode table of
// UTF-8 (RFC 3629); every byte that is not part of a well-formed sequence
// becomes one U+FFFD, and the string is built with an explicit length.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace larchmere
{
// The bytes as well-formed UTF-8 text. The text ends at the first zero byte,
// where every C string the framework hands on would end it anyway.
juce::String textFromUntrustedBytes (const void* data, size_t numBytes);

inline juce::String textFromUntrustedBytes (const char* nullTerminated)
{
    return nullTerminated == nullptr ? juce::String()
                                     : textFromUntrustedBytes (nullTerminated, std::strlen (nullTerminated));
}

inline juce::String textFromUntrustedBytes (const std::string& bytes)
{
    return textFromUntrustedBytes (bytes.data(), bytes.size());
}

inline juce::String textFromUntrustedBytes (const juce::MemoryBlock& bytes)
{
    return textFromUntrustedBytes (bytes.getData(), bytes.getSize());
}

// A string that may hold malformed bytes (one made by the framework from
// outside text, such as a text editor's content or an XML attribute),
// re-encoded through the same gate. Reads only the raw bytes up to the zero.
juce::String withWellFormedUtf8 (const juce::String& text);

// The well-formed text cut to at most maxBytes bytes of UTF-8, at a character
// boundary. Reads only the bytes it keeps, so a name of a megabyte costs no
// more than a short one.
juce::String withAtMostBytes (const juce::String& wellFormedText, size_t maxBytes);

// True when the bytes are entirely well-formed UTF-8 with no zero byte.
bool isWellFormedUtf8 (const void* data, size_t numBytes) noexcept;

// Number text from outside, made safe for the framework's number reader
// (String::getDoubleValue and getFloatValue), which gathers an exponent's
// digits in a 32-bit int without checking for overflow. Every exponent with
// more significant digits than that int can hold is replaced by the largest
// one it can, of the same sign: far beyond a double's range either way, so
// the number still reads as infinity or zero. Other text is returned as it is.
juce::String withBoundedExponents (const juce::String& numberText);
} // namespace larchmere
