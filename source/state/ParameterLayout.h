#pragma once

// The parameters this edition publishes, with their ranges, scales and value
// texts. The delay-time and cut scales themselves are the engine's (its
// constants header), so the engine, the faceplate and the host share one
// definition.

#include "engine/shared/EngineConstants.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace larchmere
{
inline constexpr int kParameterVersionHint = 1;

// The output level's range in dB; the faceplate prints its scale over it.
inline constexpr float kOutputGainMinDb = -12.0f;
inline constexpr float kOutputGainMaxDb = 12.0f;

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
