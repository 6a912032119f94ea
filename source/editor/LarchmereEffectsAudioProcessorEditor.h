#pragma once

// The plug-in window: the preset bar over the faceplate, every faceplate
// control bound to its parameter. Everything is laid out once in design
// coordinates (the 54-pixel bar above the 1600 x 720 faceplate) and scaled
// to the window by one transform, so the window keeps the design's aspect
// ratio at any size. A 33 ms timer does what follows parameters and the
// engine rather than the user: re-binding knobs to their alternate parameter
// (TIME to a note value under SYNC), the duck ring and the IN lamp's fade.

#include "core/processor/LarchmereEffectsAudioProcessor.h"
#include "editor/ChromeSwitch.h"
#include "editor/DuckDisplay.h"
#include "editor/Faceplate.h"
#include "editor/FaceplateKnob.h"
#include "editor/FaceplateLayout.h"
#include "editor/FaceplateLookAndFeel.h"
#include "editor/InButton.h"
#include "editor/MixLock.h"
#include "editor/PrintedLegend.h"
#include "presets/bar/PresetBar.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class LarchmereEffectsAudioProcessorEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    static constexpr int kTimerIntervalMs = 33;
    static constexpr float kPowerFadeFraction = 0.3f; // of the remaining distance, per tick
    static constexpr float kPowerSnapDistance = 0.01f;
    static constexpr juce::uint32 kBackgroundColour = 0xFF140D10;
    static constexpr const char* kSerial = "QTV00026";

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

    // Appends the faceplate's tips and help sections to the bar's own.
    static void addHelpContent (larchmere::presets::PresetBar& bar);

    float getPowerLevel() const noexcept { return powerLevel; }
    const larchmere::DuckDisplay& getDuckDisplay() const noexcept { return duckDisplay; }
    const juce::OwnedArray<larchmere::FaceplateKnob>& getKnobs() const noexcept { return knobs; }
    larchmere::FaceplateKnob* findKnob (const juce::String& layoutParam) const;
    const juce::OwnedArray<larchmere::InButton>& getInButtons() const noexcept { return inButtons; }
    const juce::OwnedArray<larchmere::ChromeSwitch>& getSwitches() const noexcept { return switches; }
    larchmere::presets::PresetBar& getPresetBar() noexcept { return presetBar; }
    larchmere::Faceplate& getFaceplate() noexcept { return faceplate; }

private:
    // A knob that shows another parameter while a switch is up.
    struct AlternateBinding
    {
        static constexpr float kAbsent = 1.0e9f;

        larchmere::FaceplateKnob* knob = nullptr;
        size_t attachmentIndex = 0;
        const std::atomic<float>* switchValue = nullptr;
        float showFrom1 = kAbsent, showFrom2 = kAbsent, showFrom3 = kAbsent;
        std::array<juce::String, 5> params; // the knob's own, then alternates 1 to 4
        juce::String currentParam;
    };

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
    void createKnobs();
    void createKnob (const larchmere::KnobSpec& spec, juce::RangedAudioParameter& parameter);
    void setDoubleClickValue (larchmere::FaceplateKnob& knob, juce::RangedAudioParameter& parameter);
    void addAlternateBinding (const larchmere::KnobSpec& spec, larchmere::FaceplateKnob& knob);
    void createInButtons();
    void createSwitches();
    void createMixLock();
    void fillPresetBar();
    void chooseInitialSize();
    void updateAlternateBindings();
    void rebind (AlternateBinding& binding, int alternate, const juce::String& param);
    void updateDuckDisplay();
    void updatePowerLamp();

    larchmere::FaceplateLookAndFeel lookAndFeel;
    larchmere::FaceplateLayout layout;
    larchmere::Faceplate faceplate;
    juce::OwnedArray<larchmere::FaceplateKnob> knobs;
    std::vector<std::unique_ptr<juce::SliderParameterAttachment>> sliderAttachments;
    juce::OwnedArray<larchmere::InButton> inButtons;
    juce::OwnedArray<larchmere::ChromeSwitch> switches;
    std::vector<AlternateBinding> alternateBindings;
    const std::atomic<float>* masterBypassValue = nullptr;
    float powerLevel = 1.0f;
    LarchmereEffectsAudioProcessor& effectsProcessor;
    larchmere::DuckDisplay duckDisplay; // the DUCK knob, its parameter and the smoothed depth shown
    PingPongWidth pingPongWidth;
    std::vector<std::unique_ptr<juce::ButtonParameterAttachment>> buttonAttachments;
    larchmere::PrintedLegend legend;
    std::unique_ptr<larchmere::MixLock> mixLock;
    juce::TooltipWindow tooltipWindow;
    larchmere::presets::PresetBar presetBar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LarchmereEffectsAudioProcessorEditor)
};
