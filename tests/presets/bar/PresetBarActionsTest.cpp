// The preset bar's actions on their own, with no bar and no pixels: a plain
// component anchors the boxes, a recording dialog layer shows the menus and
// answers them. Each flow tells its owner when it has finished, the "···"
// menu offers exactly the sizes it is handed, and answers that arrive after
// the actions are gone change nothing.

#include "presets/bar/PresetBarTestSupport.h"

#include "presets/bar/PresetBarActions.h"
#include "processor/LarchmereEffectsAudioProcessor.h"

namespace
{
using namespace larchmere;
using namespace larchmere::test;
using larchmere::presets::EditorMenuItems;
using larchmere::presets::PresetBarActions;
using larchmere::presets::PresetManager;

class PresetBarActionsTest : public ::testing::Test
{
protected:
    // The recording dialogs replace the real ones before any test opens a menu. The two counters
    // are separate on purpose: one counts preset changes reported by the manager, the other flows
    // that have finished, with or without a change.
    PresetBarActionsTest()
    {
        manager().setPresetsRoot (presets.root);
        manager().onPresetChanged = [this] { ++presetChangedCalls; };
        actions = std::make_unique<PresetBarActions> (manager(), owner, editorItems, [this] { ++doneCalls; });
        actions->setDialogs (std::make_unique<RecordingDialogs> (log));
    }

    PresetManager& manager() { return processor.presetManager; }

    DialogLog::Menu& openPresetMenu()
    {
        // The empty argument leaves the position open; these tests read only the recorded menu and
        // its options. The entry returned is the newest one in the log, so it is the menu just
        // opened.
        actions->showPresetMenu ({});
        return log.menus.back();
    }

    DialogLog::Menu& openMoreMenu()
    {
        actions->showMoreMenu ({});
        return log.menus.back();
    }

    // The menu item that shows `name`, or 0.
    static int itemNamed (const juce::PopupMenu& menu, const juce::String& name)
    {
        // Takes the first line with this exact text. 0 is also what a dismissed menu answers with,
        // so a name that is missing acts like choosing nothing.
        for (const auto& line : linesOf (menu))
            if (line.text == name)
                return line.id;
        return 0;
    }

    // Declared first, destroyed last: answers may come after the actions are gone.
    DialogLog log;
    ScratchPresetsRoot presets;
    LarchmereEffectsAudioProcessor processor;
    juce::Component owner;
    EditorMenuItems editorItems;
    int presetChangedCalls = 0;
    int doneCalls = 0;
    // Declared last, so it is destroyed first, while the manager, the owner and the editor items
    // it was built with still exist.
    std::unique_ptr<PresetBarActions> actions;
};

TEST_F (PresetBarActionsTest, PresetMenuChoicesFinishOnceAndAnchorTheirBoxesToTheOwner)
{
    auto& menu = openPresetMenu();
    EXPECT_EQ (menu.options.getTargetComponent(), &owner);
    menu.onChoice (itemNamed (menu.menu, "Dub Echo"));
    EXPECT_EQ (manager().getCurrentPreset().getName(), "Dub Echo");
    EXPECT_EQ (presetChangedCalls, 1);
    EXPECT_EQ (doneCalls, 1);

    // A file that is not a preset: a warning over the owner, nothing changed.
    auto folder = manager().getLibrary().getOwnFolder();
    ASSERT_TRUE (folder.createDirectory().wasOk());
    ASSERT_TRUE (folder.getChildFile (juce::String ("Broken") + PresetManager::presetFileExtension)
                     .replaceWithText ("not a preset"));
    // The menu is opened again because the file did not exist when the first one was filled.
    auto& second = openPresetMenu();
    second.onChoice (itemNamed (second.menu, "Broken"));
    EXPECT_EQ (manager().getCurrentPreset().getName(), "Dub Echo");
    // The failed load still finishes its flow: the done count goes from 1 to 2 while the preset
    // count stays at 1.
    EXPECT_EQ (presetChangedCalls, 1);
    EXPECT_EQ (doneCalls, 2);
    ASSERT_EQ (log.boxes.size(), 1u);
    EXPECT_EQ (log.boxes[0].options.getTitle(), "Preset not loaded");
    EXPECT_EQ (log.boxes[0].options.getAssociatedComponent(), &owner);
}

TEST_F (PresetBarActionsTest, MoreMenuOffersExactlyTheSizesItIsGiven)
{
    // One round of the loop below: the sizes handed over, the one that is current, and the one
    // picked from the menu.
    struct Case
    {
        const char* name;
        std::vector<int> offered;
        int current;
        int choose; // 0: choose nothing
    };
    const Case cases[] = {
        { "none", {}, 100, 0 },
        { "the editor's three", { 100, 125, 150 }, 125, 150 },
        { "any others", { 90, 110 }, 90, 110 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<int> reported;
        // The callback refers to a vector that lives for one round only. Each round hands over a
        // new callback before its menu is opened, so an old one is not called.
        editorItems.setSizeChoices (c.offered, [&] (int percent) { reported.push_back (percent); });
        editorItems.setSizePercent (c.current);

        auto& menu = openMoreMenu();
        const auto* sizes = subMenuOf (menu.menu, "Size");
        // With no sizes there has to be no submenu at all, not an empty one. This round ends here,
        // so its choice of 0 is never sent.
        if (c.offered.empty())
        {
            EXPECT_EQ (sizes, nullptr);
            continue;
        }
        ASSERT_NE (sizes, nullptr);
        const auto lines = linesOf (*sizes);
        ASSERT_EQ (lines.size(), c.offered.size());
        for (size_t i = 0; i < lines.size(); ++i)
        {
            EXPECT_EQ (lines[i].text, juce::String (c.offered[i]) + "%");
            // The id carries the percentage: base plus size. The choice below is sent as such an
            // id and has to come back as the plain percentage, for example 150 and not the id.
            EXPECT_EQ (lines[i].id, EditorMenuItems::kSizeItemBase + c.offered[i]);
            EXPECT_EQ (lines[i].ticked, c.offered[i] == c.current);
        }

        menu.onChoice (EditorMenuItems::kSizeItemBase + c.choose);
        EXPECT_EQ (reported, std::vector<int> { c.choose });
        // The choice is also remembered as the current size, besides being reported.
        EXPECT_EQ (editorItems.getSizePercent(), c.choose);
    }
}

TEST_F (PresetBarActionsTest, AnswersAfterTheActionsAreGoneDoNothing)
{
    // Saving makes "Mine" the current preset, which is what the delete choice below acts on.
    ASSERT_EQ (manager().savePreset ("Mine"), "");
    const juce::File mine (manager().getCurrentUserPresetFile());
    editorItems.setSizeChoices ({ 100, 125 }, [] (int) { FAIL() << "size chosen after the actions were gone"; });

    auto& presetMenu = openPresetMenu();
    // Looked up now, while the menu is in use, so that the late answer further down is one that
    // would really select a preset.
    const auto dubEcho = itemNamed (presetMenu.menu, "Dub Echo");
    // The log now fills in a fixed order that the late answers rely on: menu 0 is the preset menu,
    // menu 1 the one used for deleting, menu 2 the one left open.
    openMoreMenu();
    log.menus.back().onChoice (PresetBarActions::kDeleteItem); // asks first
    openMoreMenu();
    ASSERT_EQ (log.boxes.size(), 1u);
    // Taken just before the actions go, so that only calls made by the late answers can alter it.
    const auto before = doneCalls;

    actions.reset();
    log.menus[0].onChoice (dubEcho);
    log.menus[2].onChoice (EditorMenuItems::kSizeItemBase + 125);
    // Button 1 confirms the deletion, so the file would be gone if the answer still had an effect.
    log.boxes[0].onButton (1);

    EXPECT_EQ (manager().getCurrentPreset().getName(), "Mine");
    EXPECT_TRUE (mine.existsAsFile());
    EXPECT_EQ (doneCalls, before);
}
} // namespace
