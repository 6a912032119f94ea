/*
 * Joins the processor to the window's children and keeps the window's size. The constructor wires
 * the parameters, children and lamp before it sizes the window, because a size change leads to
 * resized(), which fits both children by one transform. A size picked in the preset bar goes
 * through chooseWindowSize to applyWindowSize; a host's resize arrives at resized() directly. The
 * timer polls the duck amount and the bypass value, while the ping-pong rule hangs on a parameter
 * listener that the destructor must take off again.
 */
#include "editor/LarchmereEffectsAudioProcessorEditor.h"

#include "editor/EditorSettings.h"
#include "editor/HelpContent.h"
#include "editor/WindowSizing.h"
#include "state/ParameterIds.h"

#include <cmath>

using larchmere::WindowSizing;
namespace ids = larchmere::ParameterIds;

namespace
{
constexpr int kTooltipDelayMs = 700;
} // namespace

// Members are initialised in the header's order, so layout is parsed before faceplate is built
// from it. The effectsProcessor reference comes after faceplate there, which is why faceplate is
// given processorToShow's members.
LarchmereEffectsAudioProcessorEditor::LarchmereEffectsAudioProcessorEditor (
    LarchmereEffectsAudioProcessor& processorToShow)
    : AudioProcessorEditor (processorToShow)
    , lookAndFeel (larchmere::FaceplateLookAndFeel::createEmbeddedTypeface())
    , layout (larchmere::parseFaceplateLayout (larchmere::embeddedFaceplateLayoutText()))
    , faceplate (layout, processorToShow.parameters, processorToShow.presetManager)
    , effectsProcessor (processorToShow)
    , tooltipWindow (this, kTooltipDelayMs)
    , presetBar (processorToShow.presetManager, larchmere::FaceplateLookAndFeel::createEmbeddedTypeface())
{
    setLookAndFeel (&lookAndFeel);
    // Clicks anywhere in the window leave the keyboard with the host (each
    // control says so too); Tab still walks the controls.
    setMouseClickGrabsKeyboardFocus (false);

    // The listener goes on only when both parameters exist, and the destructor tests the same pair
    // before removing it. Only the mode is listened to, so writing the width does not call back
    // here.
    pingPongWidth.modeParam = findParameter (ids::delayMode);
    pingPongWidth.widthParam = findParameter (ids::delayWidth);
    if (pingPongWidth.modeParam != nullptr && pingPongWidth.widthParam != nullptr)
        pingPongWidth.modeParam->addListener (&pingPongWidth);

    // In design coordinates: the transform set in resized() scales this offset too, so at 0.75 the
    // faceplate starts at 40.5 and still meets the bar's lower edge.
    faceplate.setTopLeftPosition (0, juce::roundToInt (WindowSizing::kPresetBarHeight));
    addAndMakeVisible (faceplate);

    // The lamp starts at its final level, so opening the window shows no fade. Without a bypass
    // value it counts as lit.
    masterBypassValue = effectsProcessor.parameters.getRawParameterValue (ids::masterBypass);
    powerLevel = masterBypassValue != nullptr && masterBypassValue->load() >= 0.5f ? 0.0f : 1.0f;
    for (auto* button : faceplate.getInButtons())
        button->setBrightness (powerLevel);

    presetBar.setBounds (0, 0, juce::roundToInt (layout.width), juce::roundToInt (WindowSizing::kPresetBarHeight));
    fillPresetBar();
    addAndMakeVisible (presetBar);

    startTimer (kTimerIntervalMs);
    chooseInitialSize();
}

// The parameters belong to the processor, which outlives the window, so the listener must leave
// before pingPongWidth is destroyed. The look-and-feel is a member too and must be detached before
// it goes.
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

// Null for an empty or unknown id; callers have to test for it.
juce::RangedAudioParameter* LarchmereEffectsAudioProcessorEditor::findParameter (const juce::String& id) const
{
    return id.isEmpty() ? nullptr : effectsProcessor.parameters.getParameter (id);
}

void LarchmereEffectsAudioProcessorEditor::fillPresetBar()
{
    presetBar.setVersionText (versionText());
    larchmere::HelpContent::addTo (presetBar);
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
    presetBar.setSizeChoices ({ WindowSizing::kOfferedPercents.begin(), WindowSizing::kOfferedPercents.end() },
                              [safeThis = juce::Component::SafePointer (this)] (int chosen)
                              {
                                  // The pointer turns null once the editor is deleted, so a choice
                                  // that arrives late does nothing.
                                  if (safeThis != nullptr)
                                      safeThis->chooseWindowSize (chosen);
                              });
    // Applied without chooseWindowSize, so that merely opening a window stores no size the user
    // never picked.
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
    // Setting the limits installs the default constrainer, so it has to come before
    // getConstrainer() below.
    setResizeLimits (minimum.getWidth(), minimum.getHeight(), maximum.getWidth(), maximum.getHeight());
    const auto size = WindowSizing::sizeFor (designWidth, aspect, percent);
    if (auto* boundsConstrainer = getConstrainer())
        boundsConstrainer->setFixedAspectRatio (WindowSizing::constrainerAspect (size));
    // Last, so that the limits and the ratio already hold when the new size reaches the host.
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
    // Each axis has its own factor because window sizes are whole pixels: 1200 x 580 over a 1600 x
    // 774 design gives 0.75 and about 0.7494, and the design fills the window to both edges.
    const auto scale =
        juce::AffineTransform::scale (float (getWidth()) / layout.width, float (getHeight()) / designHeight);
    faceplate.setTransform (scale);
    presetBar.setTransform (scale);
}

void LarchmereEffectsAudioProcessorEditor::timerCallback()
{
    faceplate.updateAlternateBindings();
    // Relaxed order is enough for a single level that is only displayed.
    faceplate.updateDuckDisplay (effectsProcessor.delayDuckAmount.load (std::memory_order_relaxed), powerLevel);
    updatePowerLamp();
}

void LarchmereEffectsAudioProcessorEditor::updatePowerLamp()
{
    const auto target = masterBypassValue != nullptr && masterBypassValue->load() >= 0.5f ? 0.0f : 1.0f;
    if (juce::exactlyEqual (powerLevel, target))
        return;

    // Each tick leaves 0.7 of the distance. From 1 to 0 the level runs 0.7, 0.49, 0.343 and falls
    // below 0.01 at the 13th tick, about 430 ms. The snap then makes it equal the target, so later
    // ticks return early and stop repainting.
    powerLevel += (target - powerLevel) * kPowerFadeFraction;
    if (std::abs (target - powerLevel) < kPowerSnapDistance)
        powerLevel = target;
    for (auto* button : faceplate.getInButtons())
    {
        button->setBrightness (powerLevel);
        button->repaint();
    }
}

// Values arrive normalised and possibly off the message thread, hence the atomic flag. A change
// outside a gesture is ignored.
void LarchmereEffectsAudioProcessorEditor::PingPongWidth::parameterValueChanged (int, float newValue)
{
    if (! gestureActive.load() || modeParam == nullptr || widthParam == nullptr)
        return;

    const auto mode = juce::roundToInt (modeParam->convertFrom0to1 (newValue));
    if (mode == kPingPong && widthParam->getValue() < 1.0f)
    {
        // The gesture lets the host record the width as one edit; a width already at full gets
        // none.
        widthParam->beginChangeGesture();
        widthParam->setValueNotifyingHost (1.0f);
        widthParam->endChangeGesture();
    }
}

void LarchmereEffectsAudioProcessorEditor::PingPongWidth::parameterGestureChanged (int, bool gestureIsStarting)
{
    gestureActive.store (gestureIsStarting);
}
