#pragma once

// The object the host creates for every instance of the plug-in. It owns the
// parameter tree, the preset manager and the audio engine, and answers the
// host's questions about identity, buses, tail, programs and state.

#include "core/EngineParameterTable.h"
#include "presets/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <map>
#include <memory>

class LarchmereEffectsAudioProcessor : public juce::AudioProcessor,
                                       public juce::AudioProcessorValueTreeState::Listener,
                                       public juce::AsyncUpdater
{
public:
    LarchmereEffectsAudioProcessor();
    ~LarchmereEffectsAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void handleAsyncUpdate() override;

    // The engine reads every parameter through this table, in the order of
    // engineParameterTable(); published IDs point at the tree's raw values.
    const float* engineParameter (int index) const noexcept { return parameterValues[size_t (index)]; }
    const float* engineParameter (const char* id) const noexcept;

    static const juce::StringArray& productFamily();
    static constexpr const char* productName = "Larchmere Tape Delay";

    juce::AudioProcessorValueTreeState parameters;
    larchmere::presets::PresetManager presetManager;
    // Which coupled switch changed last (1 "delayOn", 2 "masterBypass"); written
    // from any thread, read by the coupling on the message thread.
    std::atomic<int> lastCoupledChange { 0 };
    float delayDuckAmount = 0.0f;

private:
    float* rawValueOrFallback (const juce::String& parameterId, float fallback);
    void restoreLockedIds (const juce::String& lockedText);

    std::map<juce::String, std::unique_ptr<float>> fallbackValues;
    std::array<float*, larchmere::kNumEngineParameters> parameterValues {};

    double sampleRate = 48000.0;
    int numProcessChannels = 2;
    bool prepared = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LarchmereEffectsAudioProcessor)
};
