#pragma once

// The plug-in window: the preset bar over the faceplate view, every
// faceplate control bound to its parameter. Everything is laid out once in
// design coordinates (the 54-pixel bar above the 1600 x 720 faceplate) and
// scaled to the window by one transform, so the window keeps the design's
// aspect ratio at any size. A 33 ms timer does what follows parameters and
// the engine rather than the user: re-binding knobs to their alternate
// parameter (TIME to a note value under SYNC), the duck ring and the IN
// lamp's fade.

#include "editor/FaceplateLayout.h"
#include "editor/FaceplateLookAndFeel.h"
#include "editor/FaceplateView.h"
#include "presets/bar/PresetBar.h"
#include "processor/LarchmereEffectsAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

class LarchmereEffectsAudioProcessorEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    static constexpr int kTimerIntervalMs = 33;
    static constexpr float kPowerFadeFraction = 0.3f; // of the remaining distance, per tick
    static constexpr float kPowerSnapDistance = 0.01f;
    static constexpr juce::uint32 kBackgroundColour = larchmere::Palette::windowBackground;
    static constexpr const char* kSerial = larchmere::FaceplateView::kSerial;

    explicit LarchmereEffectsAudioProcessorEditor (LarchmereEffectsAudioProcessor& processorToShow);
    ~LarchmereEffectsAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Resizable by the host and the corner, between the design's limits and
    // at its aspect ratio; then sized for `percent`.
    void applyWindowSize (float designWidth, float aspect, int percent);

    // What choosing a size in the preset bar does: remembers it for every
    // window to come and resizes this one.
    void chooseWindowSize (int percent);

    // One tick of the 33 ms timer; public so that tests can step it.
    void timerCallback() override;

    // "Version 1.2.0 (QTV00026)", from the build's version.
    static juce::String versionText();

    float getPowerLevel() const noexcept { return powerLevel; }
    const larchmere::DuckDisplay& getDuckDisplay() const noexcept { return faceplate.getDuckDisplay(); }
    const juce::OwnedArray<larchmere::FaceplateKnob>& getKnobs() const noexcept { return faceplate.getKnobs(); }
    larchmere::FaceplateKnob* findKnob (const juce::String& layoutParam) const
    {
        return faceplate.findKnob (layoutParam);
    }
    const juce::OwnedArray<larchmere::InButton>& getInButtons() const noexcept { return faceplate.getInButtons(); }
    const juce::OwnedArray<larchmere::ChromeSwitch>& getSwitches() const noexcept { return faceplate.getSwitches(); }
    larchmere::presets::PresetBar& getPresetBar() noexcept { return presetBar; }
    larchmere::FaceplateView& getFaceplate() noexcept { return faceplate; }

private:
    // Turning MODE to Ping-Pong by hand spreads the echoes fully; a host's
    // automation or a preset setting the mode leaves WIDTH as it is.
    struct PingPongWidth : public juce::AudioProcessorParameter::Listener
    {
        static constexpr int kPingPong = 1;

        void parameterValueChanged (int parameterIndex, float newValue) override;
        void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

        juce::RangedAudioParameter* modeParam = nullptr;
        juce::RangedAudioParameter* widthParam = nullptr;
        std::atomic<bool> gestureActive { false };
    };

    juce::RangedAudioParameter* findParameter (const juce::String& id) const;
    void fillPresetBar();
    void chooseInitialSize();
    void updatePowerLamp();

    larchmere::FaceplateLookAndFeel lookAndFeel;
    larchmere::FaceplateLayout layout;
    larchmere::FaceplateView faceplate;
    const std::atomic<float>* masterBypassValue = nullptr;
    float powerLevel = 1.0f;
    LarchmereEffectsAudioProcessor& effectsProcessor;
    PingPongWidth pingPongWidth;
    juce::TooltipWindow tooltipWindow;
    larchmere::presets::PresetBar presetBar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LarchmereEffectsAudioProcessorEditor)
};
