#include "editor/LarchmereEffectsAudioProcessorEditor.h"

#include "core/state/ParameterIds.h"
#include "editor/EditorSettings.h"
#include "editor/WindowSizing.h"

#if LARCHMERE_HAS_RESOURCES
#include "BinaryData.h"
#endif

#include <cmath>

using larchmere::WindowSizing;
namespace ids = larchmere::ParameterIds;

namespace
{
constexpr int kTooltipDelayMs = 700;
constexpr int kValuePopupHideMs = 1500;
constexpr int kInButtonMargin = 26;
constexpr int kSwitchMargin = 40;
const juce::Rectangle<int> kLegendBounds { 74, 71, 300, 20 };

struct HelpSectionText
{
    const char* title;
    std::vector<larchmere::presets::PresetBar::HelpRow> rows;
};

const std::vector<HelpSectionText>& helpSections()
{
    static const std::vector<HelpSectionText> sections {
        { "Echo",
          { { "TIME", "The delay time; with SYNC on, a note value locked to the session tempo." },
            { "FEEDBACK",
              "How many repeats. Past about 90% they build into a saturated howl, held in check by the tape." },
            { "MODE",
              "Tape (classic), Ping-Pong (repeats bounce left and right), Reverse (repeats play backwards) or Octave "
              "(a smooth shimmer an octave up)." },
            { "HEADS", "Which playback heads sound: 1, 1+2, 2+3 or 1+2+3, at one, two and three times the delay." },
            { "TONE", "Darker or brighter repeats; each repeat darkens a little more, like real tape." },
            { "SATURATION", "How hard the repeats hit the tape." },
            { "WOW / FLUTTER", "Pitch wobble on the repeats." },
            { "WIDTH", "Spreads the repeats across the stereo field." },
            { "DUCK",
              "Turn it down from 0 and the echoes dip while you play, then bloom in the gaps. The blue ring shows how "
              "much." },
            { "MIX", "Dry against echo." } } },
        { "Filters",
          { { "LOW CUT", "Thins the low end of the effect only, so it doesn't muddy the mix." },
            { "HIGH CUT", "Darkens the top of the effect only." } } },
        { "Output",
          { { "LEVEL", "Final output level." },
            { "IN and POWER", "Switch the effect in or out (they move together)." } } },
    };
    return sections;
}

const larchmere::presets::PresetBar::Tip editorTips[] {
    { "Click IN or POWER", "Switches both together" },
    { "Click the padlock by MIX", "Presets leave MIX as it is (keep 100% on a send)" },
    { "Turn MODE to Ping-Pong", "WIDTH goes to 100%" },
};

juce::Image embeddedPicture (const juce::String& resourceName)
{
#if LARCHMERE_HAS_RESOURCES
    int size = 0;
    if (const auto* data = BinaryData::getNamedResource (resourceName.toRawUTF8(), size))
        return juce::ImageCache::getFromMemory (data, size);
#else
    juce::ignoreUnused (resourceName);
#endif
    return {};
}

juce::Image capPictureFor (const juce::String& colour)
{
    if (colour == "red" || colour == "blue")
        return embeddedPicture ("cap_" + colour + "_png");
    if (colour.startsWith ("knurl"))
        if (auto knurled = embeddedPicture ("cap_" + colour + "_png"); knurled.isValid())
            return knurled;
    return embeddedPicture ("cap_dark_png");
}

// Resource names of the printing of alternate 1 to 4 and its lit version.
juce::String alternatePanelName (int alternate, bool lit)
{
    const auto number = alternate == 1 ? juce::String() : juce::String (alternate);
    return juce::String (lit ? "panel_lit_alt" : "panel_alt") + number + "_png";
}

// Grown on every side, then rounded outward to whole pixels.
juce::Rectangle<int> grownOutward (juce::Rectangle<float> area, float margin)
{
    return area.expanded (margin).getSmallestIntegerContainer();
}
} // namespace

LarchmereEffectsAudioProcessorEditor::LarchmereEffectsAudioProcessorEditor (
    LarchmereEffectsAudioProcessor& processorToShow)
    : AudioProcessorEditor (processorToShow)
    , lookAndFeel (larchmere::FaceplateLookAndFeel::createEmbeddedTypeface())
    , layout (larchmere::parseFaceplateLayout (larchmere::embeddedFaceplateLayoutText()))
    , faceplate (embeddedPicture ("panel_bg_jpg"))
    , effectsProcessor (processorToShow)
    , duckDisplay (layout, processorToShow.parameters)
    , legend (juce::String ("SERIAL ") + kSerial, larchmere::FaceplateLookAndFeel::createEmbeddedTypeface())
    , tooltipWindow (this, kTooltipDelayMs)
    , presetBar (processorToShow.presetManager, larchmere::FaceplateLookAndFeel::createEmbeddedTypeface())
{
    setLookAndFeel (&lookAndFeel);

    faceplate.paintCallback = [this] (juce::Graphics& g) { duckDisplay.paint (g); };

    pingPongWidth.modeParam = findParameter (ids::delayMode);
    pingPongWidth.widthParam = findParameter (ids::delayWidth);
    if (pingPongWidth.modeParam != nullptr && pingPongWidth.widthParam != nullptr)
        pingPongWidth.modeParam->addListener (&pingPongWidth);

    faceplate.setBounds (0,
                         juce::roundToInt (WindowSizing::kPresetBarHeight),
                         juce::roundToInt (layout.width),
                         juce::roundToInt (layout.height));
    addAndMakeVisible (faceplate);

    createKnobs();
    createInButtons();
    createSwitches();
    updateAlternateBindings();

    masterBypassValue = effectsProcessor.parameters.getRawParameterValue (ids::masterBypass);
    powerLevel = masterBypassValue != nullptr && masterBypassValue->load() >= 0.5f ? 0.0f : 1.0f;
    for (auto* button : inButtons)
        button->setBrightness (powerLevel);

    legend.setBounds (kLegendBounds);
    faceplate.addAndMakeVisible (legend);
    createMixLock();

    presetBar.setBounds (0, 0, juce::roundToInt (layout.width), juce::roundToInt (WindowSizing::kPresetBarHeight));
    fillPresetBar();
    addAndMakeVisible (presetBar);

    startTimer (kTimerIntervalMs);
    chooseInitialSize();
}

LarchmereEffectsAudioProcessorEditor::~LarchmereEffectsAudioProcessorEditor()
{
    stopTimer();
    if (pingPongWidth.modeParam != nullptr && pingPongWidth.widthParam != nullptr)
        pingPongWidth.modeParam->removeListener (&pingPongWidth);
    setLookAndFeel (nullptr);
}

juce::String LarchmereEffectsAudioProcessorEditor::versionText()
{
    return juce::String ("Version ") + JucePlugin_VersionString + " (" + kSerial + ")";
}

juce::RangedAudioParameter* LarchmereEffectsAudioProcessorEditor::findParameter (const juce::String& id) const
{
    return id.isEmpty() ? nullptr : effectsProcessor.parameters.getParameter (id);
}

larchmere::FaceplateKnob* LarchmereEffectsAudioProcessorEditor::findKnob (const juce::String& layoutParam) const
{
    for (auto* knob : knobs)
        if (knob->getComponentID() == layoutParam)
            return knob;
    return nullptr;
}

void LarchmereEffectsAudioProcessorEditor::createKnobs()
{
    for (const auto& spec : layout.knobs)
        if (auto* parameter = findParameter (spec.param))
            createKnob (spec, *parameter);
}

void LarchmereEffectsAudioProcessorEditor::createKnob (const larchmere::KnobSpec& spec,
                                                       juce::RangedAudioParameter& parameter)
{
    auto* knob = knobs.add (std::make_unique<larchmere::FaceplateKnob> (spec,
                                                                        parameter,
                                                                        capPictureFor (spec.colour),
                                                                        embeddedPicture ("cap_light_png"),
                                                                        embeddedPicture ("panel_lit_png"),
                                                                        layout.assetScale));
    // The layout's ID stays with the knob, whatever it is bound to later.
    knob->setComponentID (spec.param);
    faceplate.addAndMakeVisible (knob);
    sliderAttachments.push_back (std::make_unique<juce::SliderParameterAttachment> (parameter, *knob));
    setDoubleClickValue (*knob, parameter);
    knob->setPopupDisplayEnabled (true, true, &faceplate, kValuePopupHideMs);

    if (spec.alternates[0].has_value())
    {
        for (int alternate = 1; alternate <= larchmere::FaceplateKnob::kNumAlternates; ++alternate)
            if (spec.alternates[size_t (alternate - 1)].has_value())
                knob->setAlternatePictures (alternate,
                                            embeddedPicture (alternatePanelName (alternate, false)),
                                            embeddedPicture (alternatePanelName (alternate, true)));
        addAlternateBinding (spec, *knob);
    }
}

void LarchmereEffectsAudioProcessorEditor::setDoubleClickValue (larchmere::FaceplateKnob& knob,
                                                                juce::RangedAudioParameter& parameter)
{
    knob.setDoubleClickReturnValue (true,
                                    double (parameter.convertFrom0to1 (parameter.getDefaultValue())),
                                    juce::ModifierKeys::altModifier);
}

void LarchmereEffectsAudioProcessorEditor::addAlternateBinding (const larchmere::KnobSpec& spec,
                                                                larchmere::FaceplateKnob& knob)
{
    AlternateBinding binding;
    binding.knob = &knob;
    binding.attachmentIndex = sliderAttachments.size() - 1;
    binding.switchValue = effectsProcessor.parameters.getRawParameterValue (spec.alternates[0]->switchParam);
    binding.params[0] = spec.param;
    for (size_t i = 0; i < spec.alternates.size(); ++i)
        if (spec.alternates[i].has_value())
            binding.params[i + 1] = spec.alternates[i]->param;

    float* showFrom[] = { &binding.showFrom1, &binding.showFrom2, &binding.showFrom3 };
    for (size_t i = 0; i < std::size (showFrom); ++i)
        if (spec.alternates[i].has_value())
            *showFrom[i] = spec.alternates[i]->showFrom;

    alternateBindings.push_back (std::move (binding));
}

void LarchmereEffectsAudioProcessorEditor::createInButtons()
{
    for (const auto& spec : layout.buttons)
    {
        auto* parameter = findParameter (spec.param);
        if (parameter == nullptr)
            continue;
        const auto bounds = grownOutward (spec.rect, float (kInButtonMargin));
        auto* button =
            inButtons.add (std::make_unique<larchmere::InButton> (spec.rect - bounds.getPosition().toFloat()));
        button->setBounds (bounds);
        button->setTitle (spec.param);
        faceplate.addAndMakeVisible (button);
        buttonAttachments.push_back (std::make_unique<juce::ButtonParameterAttachment> (*parameter, *button));
    }
}

void LarchmereEffectsAudioProcessorEditor::createSwitches()
{
    for (const auto& spec : layout.switches)
    {
        auto* parameter = findParameter (spec.param);
        if (parameter == nullptr)
            continue;
        const auto bounds = grownOutward (spec.slot, float (kSwitchMargin));
        const auto strip = embeddedPicture (spec.isHorizontal() ? "toggle_horizontal_png" : "toggle_vertical_png");
        auto* lever = switches.add (
            std::make_unique<larchmere::ChromeSwitch> (spec.slot - bounds.getPosition().toFloat(), strip));
        lever->setBounds (bounds);
        lever->setTitle (spec.param);
        faceplate.addAndMakeVisible (lever);
        buttonAttachments.push_back (std::make_unique<juce::ButtonParameterAttachment> (*parameter, *lever));
        lever->jumpToToggleState();
    }
}

void LarchmereEffectsAudioProcessorEditor::createMixLock()
{
    for (const auto& spec : layout.knobs)
    {
        if (spec.param != ids::delayMix || spec.labels.empty())
            continue;
        mixLock = std::make_unique<larchmere::MixLock> (effectsProcessor.presetManager, ids::delayMix);
        mixLock->setBounds (larchmere::MixLock::placeBeside (spec.labels.back()));
        faceplate.addAndMakeVisible (*mixLock);
        return;
    }
}

void LarchmereEffectsAudioProcessorEditor::fillPresetBar()
{
    presetBar.setVersionText (versionText());
    addHelpContent (presetBar);
}

void LarchmereEffectsAudioProcessorEditor::addHelpContent (larchmere::presets::PresetBar& bar)
{
    for (const auto& [gesture, effect] : editorTips)
        bar.addTip (gesture, effect);
    for (const auto& section : helpSections())
        bar.addHelpSection (section.title, section.rows);
}

void LarchmereEffectsAudioProcessorEditor::chooseInitialSize()
{
    std::optional<juce::Rectangle<int>> mainDisplayArea;
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        mainDisplayArea = display->userArea;

    const auto percent = WindowSizing::choosePercent (larchmere::EditorSettings::getInstance().getWindowSizePercent(),
                                                      mainDisplayArea,
                                                      layout.width);
    presetBar.setSizePercent (percent);
    presetBar.setSizeCallback (
        [safeThis = juce::Component::SafePointer (this)] (int chosen)
        {
            if (safeThis != nullptr)
                safeThis->chooseWindowSize (chosen);
        });
    applyWindowSize (layout.width, WindowSizing::aspectFor (layout.width, layout.height), percent);
}

void LarchmereEffectsAudioProcessorEditor::chooseWindowSize (int percent)
{
    larchmere::EditorSettings::getInstance().setWindowSizePercent (percent);
    applyWindowSize (layout.width, WindowSizing::aspectFor (layout.width, layout.height), percent);
}

void LarchmereEffectsAudioProcessorEditor::applyWindowSize (float designWidth, float aspect, int percent)
{
    setResizable (true, true);
    const auto minimum = WindowSizing::minimumSize (designWidth, aspect);
    const auto maximum = WindowSizing::maximumSize (designWidth, aspect);
    setResizeLimits (minimum.getWidth(), minimum.getHeight(), maximum.getWidth(), maximum.getHeight());
    const auto size = WindowSizing::sizeFor (designWidth, aspect, percent);
    if (auto* boundsConstrainer = getConstrainer())
        boundsConstrainer->setFixedAspectRatio (WindowSizing::constrainerAspect (size));
    setSize (size.getWidth(), size.getHeight());
}

void LarchmereEffectsAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (kBackgroundColour));
}

void LarchmereEffectsAudioProcessorEditor::resized()
{
    const auto designHeight = layout.height + WindowSizing::kPresetBarHeight;
    if (layout.width <= 0.0f || designHeight <= 0.0f)
        return;
    const auto scale =
        juce::AffineTransform::scale (float (getWidth()) / layout.width, float (getHeight()) / designHeight);
    faceplate.setTransform (scale);
    presetBar.setTransform (scale);
}

void LarchmereEffectsAudioProcessorEditor::timerCallback()
{
    updateAlternateBindings();
    updateDuckDisplay();
    updatePowerLamp();
}

void LarchmereEffectsAudioProcessorEditor::updateAlternateBindings()
{
    for (auto& binding : alternateBindings)
    {
        const auto value = binding.switchValue != nullptr ? binding.switchValue->load() : 0.0f;
        int alternate = 0;
        if (binding.params[3].isNotEmpty() && value >= binding.showFrom3)
            alternate = 3;
        else if (binding.params[2].isNotEmpty() && value >= binding.showFrom2)
            alternate = 2;
        else if (value >= binding.showFrom1)
            alternate = 1;

        const auto& param = binding.params[size_t (alternate)];
        if (alternate != binding.knob->getCurrentAlternate() || param != binding.currentParam)
            rebind (binding, alternate, param);
    }
}

void LarchmereEffectsAudioProcessorEditor::rebind (AlternateBinding& binding, int alternate, const juce::String& param)
{
    auto* parameter = findParameter (param);
    if (parameter == nullptr)
        return;

    binding.currentParam = param;
    auto& attachment = sliderAttachments[binding.attachmentIndex];
    attachment.reset();
    binding.knob->setAlternate (alternate, *parameter);
    attachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, *binding.knob);
    setDoubleClickValue (*binding.knob, *parameter);
}

void LarchmereEffectsAudioProcessorEditor::updateDuckDisplay()
{
    if (duckDisplay.update (effectsProcessor.delayDuckAmount.load (std::memory_order_relaxed), powerLevel))
        faceplate.repaint (duckDisplay.getRingArea());
}

void LarchmereEffectsAudioProcessorEditor::updatePowerLamp()
{
    const auto target = masterBypassValue != nullptr && masterBypassValue->load() >= 0.5f ? 0.0f : 1.0f;
    if (juce::exactlyEqual (powerLevel, target))
        return;

    powerLevel += (target - powerLevel) * kPowerFadeFraction;
    if (std::abs (target - powerLevel) < kPowerSnapDistance)
        powerLevel = target;
    for (auto* button : inButtons)
    {
        button->setBrightness (powerLevel);
        button->repaint();
    }
}

void LarchmereEffectsAudioProcessorEditor::PingPongWidth::parameterValueChanged (int, float newValue)
{
    if (! gestureActive.load() || modeParam == nullptr || widthParam == nullptr)
        return;

    const auto mode = juce::roundToInt (modeParam->convertFrom0to1 (newValue));
    if (mode == kPingPong && widthParam->getValue() < 1.0f)
    {
        widthParam->beginChangeGesture();
        widthParam->setValueNotifyingHost (1.0f);
        widthParam->endChangeGesture();
    }
}

void LarchmereEffectsAudioProcessorEditor::PingPongWidth::parameterGestureChanged (int, bool gestureIsStarting)
{
    gestureActive.store (gestureIsStarting);
}
