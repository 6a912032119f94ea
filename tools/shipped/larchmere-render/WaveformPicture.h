#pragma once

// The demo's picture of one render: the dry phrase above, the plug-in's
// output below, on one time axis so each echo lines up under the note it
// repeats. Left and right are drawn in two colours over each other.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

class WaveformPicture
{
public:
    static constexpr int kWidth = 1600;
    static constexpr int kHeight = 640;

    static juce::Image draw (const juce::AudioBuffer<float>& dry,
                             const juce::AudioBuffer<float>& wet,
                             double sampleRate,
                             const juce::String& title,
                             const juce::String& subtitle);

private:
    static void drawLane (juce::Graphics& g,
                          juce::Rectangle<float> area,
                          const juce::AudioBuffer<float>& audio,
                          int numSamplesShown,
                          const juce::String& label);
    static void drawTimeAxis (juce::Graphics& g, juce::Rectangle<float> area, double seconds);
};
