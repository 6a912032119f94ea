// The help panel: the two-column layout of the help text, opening it over
// the editor from the bar, and the ways it closes (and does not close).

#include "presets/bar/PresetBarTestSupport.h"

#include "presets/bar/PresetBarTipsPanel.h"

namespace
{
using namespace larchmere;
using namespace larchmere::test;
using larchmere::presets::PresetBar;
using TipsPanel = PresetBar::TipsPanel;

// The bar and its help panel inside an editor-sized parent, scaled to the
// window as the editor scales them.
class TipsPanelTest : public ::testing::Test
{
protected:
    // The editor is 1200 wide and the bar 1600 in its own units, so at 0.75 the bar spans the
    // editor exactly: 1600 * 0.75 = 1200.
    static constexpr float kScale = 0.75f;

    TipsPanelTest()
    {
        processor.presetManager.setPresetsRoot (presets.root);
        bar.setBounds (0, 0, 1600, 54);
        bar.setTransform (juce::AffineTransform::scale (kScale));
        addEditorHelp (bar);
        editor.setSize (1200, 580);
        editor.addAndMakeVisible (bar);
    }

    // Opens the panel through the same zone action as the bar's help button. The bar owns the
    // panel and deletes it at the next call, so a reference from an earlier call must not be used
    // after that.
    TipsPanel& openPanel()
    {
        bar.performZoneAction (PresetBar::Zone::help);
        EXPECT_NE (bar.getHelpPanel(), nullptr);
        return *bar.getHelpPanel();
    }

    // Both checks are needed: a closing panel is hidden at once but keeps its parent until the
    // message loop has run.
    static bool isOpen (TipsPanel& panel) { return panel.isVisible() && panel.getParentComponent() != nullptr; }

    // The order of these members matters: the bar comes last, so it is destroyed first, while the
    // preset manager it was given and its parent still exist.
    ScratchPresetsRoot presets;
    LarchmereEffectsAudioProcessor processor;
    juce::Component editor;
    PresetBar bar { processor.presetManager, nullptr };
};

TEST_F (TipsPanelTest, NineTipsAlternateColumnsAndSectionsFillTheShorterColumn)
{
    auto& helpText = openPanel().getHelpText();
    const auto width = helpText.getWidth();
    ASSERT_GT (width, 0);
    // Two equal columns with one gap between them. For example, a width of 1000 and a gap of 40
    // would put the right column at 480 + 40 = 520.
    const auto rightX = (float (width) - PresetBar::HelpText::kColumnGap) / 2.0f + PresetBar::HelpText::kColumnGap;

    std::vector<std::pair<float, float>> rows; // x, y of each tip
    std::vector<std::pair<juce::String, juce::Point<float>>> headings;
    float bottom = 0.0f;
    for (const auto& item : helpText.getItems())
    {
        // Taken over both columns, since either may be the longer one.
        bottom = juce::jmax (bottom, item.area.getBottom());
        // Items that are not headings count as tips only while exactly one heading has been seen,
        // so the rows of the later sections stay out of the list.
        if (item.isHeading())
            headings.emplace_back (std::get<juce::String> (item.content), item.area.getPosition());
        else if (headings.size() == 1)
            rows.emplace_back (item.area.getX(), item.area.getY());
    }

    ASSERT_EQ (rows.size(), 9u);
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_FLOAT_EQ (rows[i].first, i % 2 == 0 ? 0.0f : rightX) << "tip " << i + 1;
    // Tips 1 and 2 share a line; each later tip sits below the one before it in its column.
    EXPECT_FLOAT_EQ (rows[0].second, rows[1].second);
    for (size_t i = 2; i < rows.size(); ++i)
        EXPECT_GT (rows[i].second, rows[i - 2].second);

    ASSERT_EQ (headings.size(), 4u);
    EXPECT_EQ (headings[0].first, "SHORTCUTS");
    EXPECT_EQ (headings[1].first, "ECHO");
    EXPECT_FLOAT_EQ (headings[1].second.x, 0.0f);
    EXPECT_EQ (headings[2].first, "FILTERS");
    EXPECT_FLOAT_EQ (headings[2].second.x, rightX);
    // Both sections start on one line, although the left column holds five tips and the right one
    // four.
    EXPECT_FLOAT_EQ (headings[2].second.y, headings[1].second.y);
    EXPECT_EQ (headings[3].first, "OUTPUT");
    EXPECT_FLOAT_EQ (headings[3].second.x, rightX);

    // The text is as tall as its longer column, which ends with a row's and a section's gap.
    EXPECT_EQ (helpText.getHeight(),
               juce::roundToInt (bottom + PresetBar::HelpText::kRowGap + PresetBar::HelpText::kSectionGap));
}

TEST_F (TipsPanelTest, OpensOverTheWholeEditorInTheBarsScale)
{
    auto& panel = openPanel();
    EXPECT_EQ (panel.getParentComponent(), &editor);
    // The last child is drawn on top, so the panel covers the bar as well.
    EXPECT_EQ (editor.getIndexOfChildComponent (&panel), editor.getNumChildComponents() - 1);
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 1600, 774)); // 580 / 0.75 = 773.3, rounded up
    EXPECT_TRUE (panel.getTransform() == bar.getTransform());
    EXPECT_EQ (panel.getTitle(), "Help");
    // In the panel's units this leaves 70 free on the left and right (1600 - 70 - 1460), 86 above
    // and 52 below (774 - 86 - 636).
    EXPECT_EQ (panel.getViewport().getBounds(), juce::Rectangle<int> (70, 86, 1460, 636));
}

TEST_F (TipsPanelTest, PressingHelpAgainReplacesThePanel)
{
    // A SafePointer turns null when its component is deleted, so this tells a deleted panel from
    // one that is merely hidden.
    juce::Component::SafePointer<TipsPanel> first (&openPanel());
    auto& second = openPanel();

    EXPECT_EQ (first, nullptr);
    EXPECT_TRUE (isOpen (second));
    int panels = 0;
    // The bar is a child of the editor too, so the cast picks out the panels.
    for (auto* child : editor.getChildren())
        panels += dynamic_cast<TipsPanel*> (child) != nullptr ? 1 : 0;
    EXPECT_EQ (panels, 1);
}

TEST_F (TipsPanelTest, ClosesOnAClickOutsideTheFrameOrOnTheCrossOnly)
{
    struct Case
    {
        const char* where;
        juce::Point<float> position;
        bool closes;
    };
    // Positions are in the panel's own units, 1600 x 774. The last three rows share y = 60, so
    // only x decides between the cross and the rest of the frame.
    const Case cases[] = {
        { "above the frame", { 800.0f, 10.0f }, true },
        { "left of the frame", { 20.0f, 400.0f }, true },
        { "below the frame", { 800.0f, 760.0f }, true },
        { "on the cross", { 1525.0f, 60.0f }, true },
        { "on the title", { 100.0f, 60.0f }, false },
        { "inside the frame, left of the cross", { 1480.0f, 60.0f }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        // Each row gets a fresh panel, since the row before may have closed its own.
        auto& panel = openPanel();
        panel.mouseUp (mouseEvent (panel, c.position, c.position, {}));
        EXPECT_EQ (panel.isVisible(), ! c.closes);
    }
}

TEST_F (TipsPanelTest, PlainEscapeClosesAndLeavesTheParentOnTheNextTurn)
{
    struct Case
    {
        const char* name;
        juce::KeyPress key;
        bool closes;
    };
    const Case cases[] = {
        { "Escape", juce::KeyPress (juce::KeyPress::escapeKey), true },
        { "Shift-Escape", juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0), false },
        { "Ctrl-Escape", juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0), false },
        { "Alt-Escape", juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::altModifier, 0), false },
        { "Return", juce::KeyPress (juce::KeyPress::returnKey), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& panel = openPanel();
        // The return value tells JUCE whether the key was used; after false it can go on to other
        // components.
        EXPECT_EQ (panel.keyPressed (c.key), c.closes);
        EXPECT_EQ (panel.isVisible(), ! c.closes);
        EXPECT_EQ (panel.getParentComponent(), &editor); // removed only later

        // Closing has two steps: the key hides the panel, and a deferred call takes it out of the
        // editor, which needs the message loop to run. The wait also shows that the other keys
        // leave the panel in place.
        runMessageLoop (50);
        EXPECT_EQ (panel.getParentComponent() == nullptr, c.closes);
        EXPECT_EQ (bar.getHelpPanel(), &panel); // the bar still owns it
    }
}

TEST_F (TipsPanelTest, AWindowTooSmallForTheFrameDrawsNothingInsideItAndStillCloses)
{
    editor.setSize (75, 75); // 100 x 100 in the bar's scale: a 20 x 40 frame
    auto& panel = openPanel();
    ASSERT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 100, 100));
    // The margins take 1600 - 1460 = 140 of the width, more than the 100 there are, so nothing is
    // left for the text.
    EXPECT_TRUE (panel.getViewport().getBounds().isEmpty());
    EXPECT_EQ (panel.getHelpText().getWidth(), 0);

    // The snapshot has one pixel per panel unit, so the loop below uses the panel's own
    // coordinates.
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds());
    const juce::Colour frameFill (Palette::barBackground);
    for (int y = 39; y < 62; ++y) // clear of the outline and the rounded corners
        for (int x = 43; x < 58; ++x)
            ASSERT_EQ (image.getPixelAt (x, y), frameFill) << "at (" << x << ", " << y << ")";

    // A click outside the frame must still work as a way out at this size.
    panel.mouseUp (mouseEvent (panel, { 10.0f, 10.0f }, { 10.0f, 10.0f }, {}));
    EXPECT_FALSE (panel.isVisible());
}
} // namespace
