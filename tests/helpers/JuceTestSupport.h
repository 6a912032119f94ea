#pragma once

// Shared helpers for tests: JUCE start-up, a fresh processor, and reading or
// writing parameters in plain units.

#include "core/LarchmereEffectsAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace larchmere::test
{
// The message manager and the rest of JUCE's GUI side, started once for the
// whole test executable.
inline void initialiseJuce()
{
    static juce::ScopedJuceInitialiser_GUI juce;
}

inline std::unique_ptr<LarchmereEffectsAudioProcessor> makeProcessor()
{
    initialiseJuce();
    return std::make_unique<LarchmereEffectsAudioProcessor>();
}

inline juce::RangedAudioParameter& parameter (LarchmereEffectsAudioProcessor& processor, const juce::String& id)
{
    auto* p = processor.parameters.getParameter (id);
    jassert (p != nullptr);
    return *p;
}

inline float plainValue (LarchmereEffectsAudioProcessor& processor, const juce::String& id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}

// Sets a parameter in plain units as a host would: one complete gesture.
inline void setPlainValue (LarchmereEffectsAudioProcessor& processor, const juce::String& id, float value)
{
    auto& p = parameter (processor, id);
    p.beginChangeGesture();
    p.setValueNotifyingHost (p.convertTo0to1 (value));
    p.endChangeGesture();
}
} // namespace larchmere::test
