#pragma once

// The parameters this edition publishes, with their ranges, scales and value
// texts. The delay-time and cut scales live here too because the engine and
// the faceplate need exactly the same mappings the host sees.

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace larchmere
{
// Knob positions 0..9 of "delayTime" land on these times; between two
// neighbours the time grows exponentially.
inline constexpr std::array<double, 10> kDelayTimeScaleMs { 20.0,  50.0,  100.0, 125.0,  200.0,
                                                            300.0, 500.0, 750.0, 1000.0, 2000.0 };
inline constexpr std::array<double, 6> kLowCutScaleHz { 20.0, 50.0, 100.0, 200.0, 500.0, 1000.0 };
inline constexpr std::array<double, 6> kHighCutScaleHz { 1500.0, 3000.0, 5000.0, 8000.0, 12000.0, 20000.0 };

// Musical lengths of the "delayNote" choices, in quarter notes.
inline constexpr std::array<double, 9> kDelayNoteQuarters { 0.25, 1.0 / 3.0, 0.5, 2.0 / 3.0, 0.75, 1.0, 1.5, 2.0, 4.0 };

inline constexpr int kParameterVersionHint = 1;

double delayTimeMsFromPosition (double position);

double cutValueFromNormalised (const std::array<double, 6>& scale, double normalised);
double cutNormalisedFromValue (const std::array<double, 6>& scale, double value);

juce::String delayTimeText (double position);
juce::String lowCutText (double hz);
juce::String highCutText (double hz);
double cutValueFromText (const juce::String& text, bool isLowCut);

juce::StringArray delayNoteChoices();
juce::StringArray delayModeChoices();
juce::StringArray delayHeadsChoices();

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
} // namespace larchmere
