#pragma once

// Strict number reading for command-line values: the whole text must be one
// finite number, so "12abc" or "" are refused instead of quietly becoming 12 or 0.

#include <juce_core/juce_core.h>

#include <optional>

namespace textnumbers
{
std::optional<double> parseNumber (const juce::String& text);

// A whole number such as "512" or "3"; "3.5" and "abc" give no value.
std::optional<long long> parseWholeNumber (const juce::String& text);

// Splits "5.5 kHz" into 5.5 and "kHz"; no value when the text does not start
// with a number.
struct NumberWithUnit
{
    double number = 0.0;
    juce::String unit;
};
std::optional<NumberWithUnit> parseNumberWithUnit (const juce::String& text);

juce::String format (double value);

// Nothing reached the -200 dB floor of the level texts: digital silence.
bool isSilent (float peakGain);

// A peak level for people to read: "-3.1 dBFS", or "silent".
juce::String peakLevel (float peakGain);
} // namespace textnumbers
