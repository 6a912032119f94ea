#pragma once

// Turns "--set ID=VALUE" into a parameter change. The value may be a plain
// number in the parameter's own units (a choice index, 0/1 for a switch) or
// the text the parameter shows ("Reverse", "5k", "Off", "300 ms"). Anything
// unreadable or out of range is refused with a message that names the range,
// instead of being clamped silently the way a host would.

#include <juce_audio_processors/juce_audio_processors.h>

class ParameterAssignment
{
public:
    struct Result
    {
        juce::RangedAudioParameter* parameter = nullptr;
        float plainValue = 0.0f;
        juce::String error; // empty on success
    };

    static Result
    parse (juce::AudioProcessorValueTreeState& tree, const juce::String& id, const juce::String& valueText);

    // Writes the value as one complete host gesture, as a knob move would.
    static void apply (juce::RangedAudioParameter& parameter, float plainValue);

    // "0 to 9", "Tape, Ping-Pong, Reverse, Octave", "off/on": what the parameter accepts.
    static juce::String describeRange (const juce::RangedAudioParameter& parameter);
    static juce::String unitOf (const juce::RangedAudioParameter& parameter);
};
