// The editor in a window under Xvfb: its size choice and limits, bindings
// that follow parameters (alternates, automation), the ping-pong width rule
// and the IN lamp's fade. Parameters are driven as a host or the user would;
// the timer is stepped by hand so every check is one tick exact.

#include "helpers/ComponentDriver.h"
#include "helpers/JuceTestSupport.h"
#include "helpers/ScratchEditorSettings.h"

#include "HeadlessDisplay.h"

#include "editor/LarchmereEffectsAudioProcessorEditor.h"
#include "editor/WindowSizing.h"

#include <gtest/gtest.h>

#include <thread>

using larchmere::WindowSizing;
using larchmere::test::plainValue;
using larchmere::test::setPlainValue;

namespace
{
// Window-manager atoms must exist before JUCE opens its display.
const bool displayPrepared = (larchmere::HeadlessDisplay::prepare(), true);

const float kAspect = WindowSizing::aspectFor (1600.0f, 720.0f);

class EditorTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test tries to open a
    // window without a display.
    void SetUp() override
    {
        ASSERT_TRUE (displayPrepared && larchmere::HeadlessDisplay::isConnected())
            << "needs an X display (run under xvfb-run)";
    }

    // Opens the editor in a window, as a host does.
    LarchmereEffectsAudioProcessorEditor& open()
    {
        // Call this only while no editor is open: createEditorIfNeeded returns the existing editor
        // if there is one, and reset would then delete the very object it was given. Tests that
        // reopen call editor.reset() first.
        editor.reset (dynamic_cast<LarchmereEffectsAudioProcessorEditor*> (processor->createEditorIfNeeded()));
        editor->addToDesktop (0);
        editor->setVisible (true);
        return *editor;
    }

    // Calls the callback directly, so a step needs neither elapsed time nor a running message
    // loop.
    void tick() { editor->timerCallback(); }

    // Member order matters: the settings exist before the processor and editor are made, and
    // outlast both.
    larchmere::test::ScratchEditorSettings settings;
    std::unique_ptr<LarchmereEffectsAudioProcessor> processor = larchmere::test::makeProcessor();
    // Declared last so that it is destroyed first; an editor must not outlive its processor.
    std::unique_ptr<LarchmereEffectsAudioProcessorEditor> editor;
};

} // namespace

TEST_F (EditorTest, OpensAtTheSizeForTheMainDisplayOrTheStoredOne)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    // The sizes expected below hold only for this width, at which 125 % is chosen: 1500 × 726.
    if (display->userArea.getWidth() != 1920)
        GTEST_SKIP() << "expects the 1920-wide virtual display of the test run";

    open();
    EXPECT_EQ (editor->getWidth(), 1500);
    EXPECT_EQ (editor->getHeight(), 726);
    EXPECT_EQ (settings.storedWindowSize(), 0) << "the chosen default is not written back";

    // The first editor has to go before the stored size changes, so that the second one shows what
    // is read on opening.
    editor.reset();
    larchmere::EditorSettings::getInstance().setWindowSizePercent (150);
    open();
    EXPECT_EQ (editor->getWidth(), 1800);
    EXPECT_EQ (editor->getHeight(), 871);
}

TEST_F (EditorTest, ChoosingASizeStoresItAtOnceAndResizes)
{
    open().chooseWindowSize (150);
    EXPECT_EQ (settings.storedWindowSize(), 150);
    EXPECT_EQ (editor->getWidth(), 1800);
    EXPECT_EQ (editor->getHeight(), 871);

    // Every open editor, and the next one, starts from the stored choice.
    editor.reset();
    open();
    EXPECT_EQ (editor->getWidth(), 1800);
}

TEST_F (EditorTest, HostResizesKeepTheAspectWithinTheLimitsAndScaleTheControls)
{
    open();
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);

    struct Case
    {
        const char* what;
        juce::Rectangle<int> requested;
    };
    for (const auto& c : { Case { "far too large", { 0, 0, 4000, 3000 } },
                           Case { "far too small", { 0, 0, 300, 200 } },
                           Case { "wide and flat", { 0, 0, 2000, 600 } },
                           Case { "in range", { 0, 0, 1400, 677 } } })
    {
        // The four flags are top, left, bottom and right: the request acts like a drag of the
        // bottom right corner.
        constrainer->setBoundsForComponent (editor.get(), c.requested, false, false, true, true);
        const auto width = editor->getWidth(), height = editor->getHeight();
        EXPECT_GE (width, 1000) << c.what;
        EXPECT_LE (width, 2400) << c.what;
        EXPECT_GE (height, 484) << c.what;
        EXPECT_LE (height, 1161) << c.what;
        // Whole-pixel sizes cannot hit the aspect exactly: 1000 × 484 gives 2.0661 against 2.0672,
        // well inside the tolerance.
        EXPECT_NEAR (float (width) / float (height), kAspect, 0.01f) << c.what;

        // Horizontal and vertical scales are checked separately because rounding makes them differ
        // a little: 1400 × 677 gives 0.875 across and 677 / 774 = 0.8747 down.
        const auto scale = float (width) / 1600.0f;
        EXPECT_NEAR (editor->getFaceplate().getTransform().mat00, scale, 1e-6f) << c.what;
        EXPECT_NEAR (editor->getPresetBar().getTransform().mat00, scale, 1e-6f) << c.what;
        EXPECT_NEAR (editor->getFaceplate().getTransform().mat11, float (height) / 774.0f, 1e-6f) << c.what;
    }
}

TEST_F (EditorTest, SyncRebindsTimeToTheNoteWithinOneTickAndItsDoubleClickResetsTheNote)
{
    // Set before opening, so the first check sees the binding made on opening, with no tick in
    // between.
    setPlainValue (*processor, "delaySync", 0.0f);
    open();
    auto* time = editor->findKnob ("delayTime");
    ASSERT_NE (time, nullptr);
    EXPECT_EQ (time->getParameter().getParameterID(), "delayTime") << "bound right from the start";

    setPlainValue (*processor, "delaySync", 1.0f);
    tick();
    EXPECT_EQ (time->getParameter().getParameterID(), "delayNote");
    EXPECT_EQ (time->getCurrentAlternate(), 1);

    auto& note = *processor->parameters.getParameter ("delayNote");
    // Moves the note to the top of its range; convertFrom0to1 turns the normalised 1 into the
    // plain value that setPlainValue takes.
    setPlainValue (*processor, "delayNote", note.convertFrom0to1 (1.0f));
    // If the top were also the default, the double click below would prove nothing.
    ASSERT_NE (note.getValue(), note.getDefaultValue());
    EXPECT_DOUBLE_EQ (time->getValue(), double (note.convertFrom0to1 (1.0f))) << "the knob follows the note";
    const auto centre = time->getLocalBounds().getCentre().toFloat();
    time->mouseDoubleClick (larchmere::test::mouseEvent (*time, centre, centre, {}, false, 2));
    // The reset has to reach the parameter bound at the moment, the note, and not the time the
    // knob started with.
    EXPECT_FLOAT_EQ (note.getValue(), note.getDefaultValue());

    setPlainValue (*processor, "delaySync", 0.0f);
    tick();
    EXPECT_EQ (time->getParameter().getParameterID(), "delayTime");
    EXPECT_EQ (time->getCurrentAlternate(), 0);
}

TEST_F (EditorTest, HostAutomationFromAnotherThreadMovesTheKnob)
{
    open();
    auto* feedback = editor->findKnob ("delayFeedback");
    ASSERT_NE (feedback, nullptr);

    std::thread host ([this] { setPlainValue (*processor, "delayFeedback", 77.0f); });
    // Once joined, the parameter is already written; what remains is the knob's update, which
    // needs the message thread.
    host.join();
    // Dispatches messages in 10 ms slices, at most 50 of them, and stops as soon as the knob
    // arrives. A fixed wait would be slower or less reliable.
    for (int i = 0; i < 50 && ! juce::approximatelyEqual (feedback->getValue(), 77.0); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_NEAR (feedback->getValue(), 77.0, 1e-3);
}

TEST_F (EditorTest, ModeTurnedToPingPongByTheUserWidensWhileAutomationDoesNot)
{
    open();
    auto& mode = *processor->parameters.getParameter ("delayMode");
    auto& width = *processor->parameters.getParameter ("delayWidth");
    // Hosts deal in normalised values, so choice 1 of MODE is converted once here for
    // setValueNotifyingHost.
    const auto pingPong = mode.convertTo0to1 (1.0f);

    struct Case
    {
        const char* what;
        bool asGesture;
        float widthBefore;
        float widthAfter;
    };
    for (const auto& c : { Case { "user turns MODE", true, 40.0f, 100.0f },
                           Case { "host automates MODE", false, 40.0f, 40.0f },
                           Case { "WIDTH already full", true, 100.0f, 100.0f } })
    {
        // Each case starts away from ping-pong, so that MODE really changes. Both values are set
        // before the counter exists, which keeps this preparation out of its count.
        setPlainValue (*processor, "delayMode", 0.0f);
        setPlainValue (*processor, "delayWidth", c.widthBefore);

        // Counts every gesture on WIDTH: one already at 100 % is not touched.
        larchmere::test::GestureCounter gestures (width);
        if (c.asGesture)
            mode.beginChangeGesture();
        // The surrounding gesture is the only difference between the first two cases: it is what
        // marks a change as the user's.
        mode.setValueNotifyingHost (pingPong);
        if (c.asGesture)
            mode.endChangeGesture();

        // Read without a tick or a dispatched message, so the widening must be complete by the
        // time the gesture ends.
        EXPECT_FLOAT_EQ (plainValue (*processor, "delayWidth"), c.widthAfter) << c.what;
        // Only the rise from 40 to 100 expects a gesture; 40 to 40 and 100 to 100 expect none.
        EXPECT_EQ (gestures.begins, c.widthAfter > c.widthBefore ? 1 : 0) << c.what;
    }
}

TEST_F (EditorTest, InLampFadesInByThirtyPercentPerTickAndGoesDarkAtOnce)
{
    setPlainValue (*processor, "masterBypass", 1.0f);
    // Runs the coupling between the bypass and IN by hand, so the two agree before the editor
    // first reads them.
    processor->applyPendingCoupling();
    open();
    ASSERT_FALSE (editor->getInButtons().isEmpty());
    auto& in = *editor->getInButtons().getFirst();
    EXPECT_FLOAT_EQ (editor->getPowerLevel(), 0.0f) << "opened while bypassed";

    setPlainValue (*processor, "masterBypass", 0.0f);
    processor->applyPendingCoupling();
    EXPECT_TRUE (in.getToggleState()) << "IN follows the coupling";

    float expected = 0.0f;
    int ticks = 0;
    while (expected < 1.0f)
    {
        // Each tick closes 30 % of the remaining gap: 0.3, 0.51, 0.657 and so on.
        expected += (1.0f - expected) * 0.3f;
        // Without this snap the level would only creep towards 1; within 0.01 of the end it counts
        // as fully lit.
        if (1.0f - expected < 0.01f)
            expected = 1.0f;
        tick();
        ++ticks;
        // Fatal, because one wrong step would throw off the ticks after it as well.
        ASSERT_NEAR (editor->getPowerLevel(), expected, 1e-6f) << "tick " << ticks;
        EXPECT_NEAR (in.getBrightness(), expected, 1e-6f) << "tick " << ticks;
    }
    // After 12 ticks the gap is 0.0138, still too wide; after 13 it is 0.0097.
    EXPECT_EQ (ticks, 13) << "0.7^13 is the first power of 0.7 below 0.01";

    setPlainValue (*processor, "masterBypass", 1.0f);
    processor->applyPendingCoupling();
    // Checked before the tick: the toggle state darkens the lamp, while the power level starts to
    // fall only with the timer.
    EXPECT_FALSE (in.getToggleState()) << "the lamp is dark as soon as IN goes off";
    tick();
    EXPECT_LT (editor->getPowerLevel(), 1.0f);
}
