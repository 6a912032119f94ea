/*
 * Reads numbers from command-line text and writes numbers and peak levels as text. parseNumber()
 * and parseNumberWithUnit() both trim the text and call readLeadingNumber(), then differ in what
 * may follow: the first allows nothing, the second returns the rest as the unit.
 * parseWholeNumber() narrows parseNumber() further. Failure is an empty optional, so 0 stays an
 * ordinary result.
 */
#include "TextNumbers.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace textnumbers
{
namespace
{
struct LeadingNumber
{
    double number = 0.0;
    size_t length = 0;
};

std::optional<LeadingNumber> readLeadingNumber (const std::string& text)
{
    // strtod would skip leading blanks by itself; refusing them leaves trimming to the callers.
    if (text.empty() || std::isspace (static_cast<unsigned char> (text.front())))
        return std::nullopt;

    const char* start = text.c_str();
    char* end = nullptr;
    // strtod sets errno on overflow but does not clear it, so an old ERANGE would refuse a good
    // number.
    errno = 0;
    const auto value = std::strtod (start, &end);
    if (end == start || errno == ERANGE || ! std::isfinite (value))
        return std::nullopt;

    // strtod also reads "inf", "nan" and hexadecimal; only plain decimals are wanted.
    const auto consumed = std::string (start, size_t (end - start));
    if (consumed.find_first_of ("xXiInN") != std::string::npos)
        return std::nullopt;

    return LeadingNumber { value, size_t (end - start) };
}
} // namespace

std::optional<double> parseNumber (const juce::String& text)
{
    const auto s = text.trim().toStdString();
    const auto leading = readLeadingNumber (s);
    if (! leading || leading->length != s.size())
        return std::nullopt;
    return leading->number;
}

std::optional<NumberWithUnit> parseNumberWithUnit (const juce::String& text)
{
    const auto s = text.trim().toStdString();
    const auto leading = readLeadingNumber (s);
    if (! leading)
        return std::nullopt;
    // "5k" gives 5 and "k"; a plain "300" gives an empty unit.
    return NumberWithUnit { leading->number, juce::String (s.substr (leading->length)).trim() };
}

std::optional<long long> parseWholeNumber (const juce::String& text)
{
    const auto number = parseNumber (text);
    constexpr double kLargest = 1.0e15; // far beyond any count or index here, still exact in a double
    // The value decides, not the spelling: 1e3 gives 1000 and 3.0 gives 3. The size limit also
    // keeps the cast in range.
    if (! number || std::abs (*number) > kLargest || ! juce::exactlyEqual (*number, std::floor (*number)))
        return std::nullopt;
    return static_cast<long long> (*number);
}

juce::String format (double value)
{
    // Up to four decimals, without trailing zeros: 0.02, 20, 1500, -3.5.
    auto text = juce::String (value, 4);
    // 20.0000 loses its zeros, then its point. Without the check, a text of 20 would shrink to 2.
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    // -0.00001 rounds to -0.0000 and trims to -0, hence this case.
    return text == "-0" ? juce::String ("0") : text;
}

namespace
{
constexpr float kSilenceFloorDb = -200.0f;
}

bool isSilent (float peakGain)
{
    // gainToDecibels never goes below the floor it is given, so any quieter peak, zero included,
    // compares equal to it.
    return juce::Decibels::gainToDecibels (peakGain, kSilenceFloorDb) <= kSilenceFloorDb;
}

juce::String peakLevel (float peakGain)
{
    return isSilent (peakGain) ? juce::String ("silent")
                               : juce::String (juce::Decibels::gainToDecibels (peakGain, kSilenceFloorDb), 1) + " dBFS";
}
} // namespace textnumbers
