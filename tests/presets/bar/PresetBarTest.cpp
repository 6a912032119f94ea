// The preset bar: its hit zones, the name it shows, the preset menu, saving
// (in place, through the dialog, with the replace question), deleting, the
// "···" menu, and answers that arrive after the bar is gone. Menus and
// boxes are read and answered through the callbacks the bar hands to its
// dialogs; every preset file lives in a scratch folder.

#include "presets/bar/PresetBarTestSupport.h"

#include "state/ParameterIds.h"

namespace
{
using namespace larchmere;
using namespace larchmere::test;
using larchmere::presets::EditorMenuItems;
using larchmere::presets::PresetBar;
using larchmere::presets::PresetBarActions;
using larchmere::presets::PresetManager;
using Zone = PresetBar::Zone;
namespace id = larchmere::ParameterIds;

// Factory presets take the menu ids 1 to 19, so ids of presets from files start at 20.
constexpr int kNumFactoryPresets = 19;
constexpr int kBarWidth = 1600;
constexpr int kBarHeight = 54;
const std::vector<int> offeredSizes { 100, 125, 150 };

class PresetBarTest : public ::testing::Test
{
protected:
    // The bar is built after the manager has its scratch folder, and gets the recording dialogs
    // before a test can open anything. Its size is fixed at 1600 x 54 because the hit zone and
    // mouse tests use coordinates in that layout.
    PresetBarTest()
    {
        ignoreXErrorsAsAHostWould(); // the save dialog is a window
        manager().setPresetsRoot (presets.root);
        manager().onPresetChanged = [this] { ++presetChangedCalls; };
        bar = std::make_unique<PresetBar> (manager(), nullptr);
        bar->setBounds (0, 0, kBarWidth, kBarHeight);
        bar->setDialogs (std::make_unique<RecordingDialogs> (log));
    }

    PresetManager& manager() { return processor.presetManager; }
    juce::File ownFolder() const { return presets.root.getChildFile ("Tape Delay"); }
    juce::File ownFile (const juce::String& stem) const
    {
        // The stem is the file name without its extension, which need not be the name stored
        // inside the file.
        return ownFolder().getChildFile (stem + PresetManager::presetFileExtension);
    }

    juce::String currentName() { return manager().getCurrentPreset().getName(); }

    // A user preset of this product, saved from the current values; it
    // becomes the current preset.
    juce::File saveUserPreset (const juce::String& name)
    {
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns something. The path is worked out here from the name, not asked of
        // the manager.
        EXPECT_EQ (manager().savePreset (name), "");
        return ownFile (name);
    }

    // Writes a preset by hand, as another product would leave it in its own folder under the same
    // root. It lists a single parameter, delayMix at 40, so a test can tell from the mix that this
    // file was loaded.
    juce::File writeSiblingPreset (const juce::String& subfolder, const juce::String& product, const juce::String& stem)
    {
        auto folder = presets.root.getChildFile (subfolder);
        folder.createDirectory();
        auto file = folder.getChildFile (stem + PresetManager::presetFileExtension);
        file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<LarchmerePreset product=\"" + product +
                              "\" name=\"" + stem +
                              "\"><Parameters><PARAM id=\"delayMix\" value=\"40\"/></Parameters></LarchmerePreset>");
        return file;
    }

    // Goes through the same zone action as a click on the bar and checks that exactly one menu was
    // added to the log. The entry returned is that menu; answer it through onChoice.
    DialogLog::Menu& openMenu (Zone zone)
    {
        const auto before = log.menus.size();
        bar->performZoneAction (zone);
        EXPECT_EQ (log.menus.size(), before + 1);
        return log.menus.back();
    }

    // Types a name into the save dialog and presses "Save".
    void answerSaveDialog (const juce::String& typedName)
    {
        // Expects one save dialog in the whole log, not just one open now. A test that uses this
        // more than once has to empty the log in between.
        ASSERT_EQ (log.windows.size(), 1u);
        auto& dialog = log.windows.back();
        dialog.window->getTextEditor ("name")->setText (typedName);
        // 1 is the result of "Save", the first button.
        dialog.onButton (1);
    }

    // Declared first, destroyed last: answers may come after the bar is gone.
    DialogLog log;
    ScratchPresetsRoot presets;
    LarchmereEffectsAudioProcessor processor;
    int presetChangedCalls = 0;
    // Declared last, so the bar is destroyed before the processor whose manager it uses. Tests can
    // also reset it early.
    std::unique_ptr<PresetBar> bar;
};

//==============================================================================
TEST_F (PresetBarTest, HitZonesEndWhereTheirRectanglesEnd)
{
    // A 1600 x 54 bar: the rule starts at 52.6, the group at 495, the name
    // box at (587, 9.3), 400 x 34.
    struct Case
    {
        // A point in the bar's own coordinates and the zone it has to fall in.
        float x, y;
        Zone zone;
    };
    // Each zone includes its left edge and leaves out its right one, so neighbours share no point.
    // The box runs from 587 to 987, with arrows 34 wide at both ends: 587 to 621 and 953 to 987,
    // the name between them. Save covers 1009 to 1067, more 1067 to 1105, help 1548 to 1588. The
    // box is only as high as 9.3 to 43.3, while the other three reach from the top edge down to
    // the rule at 52.6.
    const Case cases[] = {
        { 586.99f, 20.0f, Zone::none },  { 587.0f, 20.0f, Zone::previous }, { 620.99f, 20.0f, Zone::previous },
        { 621.0f, 20.0f, Zone::name },   { 952.99f, 20.0f, Zone::name },    { 953.0f, 20.0f, Zone::next },
        { 986.99f, 20.0f, Zone::next },  { 987.0f, 20.0f, Zone::none },     { 700.0f, 9.29f, Zone::none },
        { 700.0f, 9.31f, Zone::name },   { 700.0f, 43.29f, Zone::name },    { 700.0f, 43.31f, Zone::none },
        { 1008.99f, 20.0f, Zone::none }, { 1009.0f, 0.0f, Zone::save },     { 1009.0f, 52.59f, Zone::save },
        { 1009.0f, 52.61f, Zone::none }, { 1066.99f, 20.0f, Zone::save },   { 1067.0f, 20.0f, Zone::more },
        { 1104.99f, 20.0f, Zone::more }, { 1105.0f, 20.0f, Zone::none },    { 1547.99f, 20.0f, Zone::none },
        { 1548.0f, 0.0f, Zone::help },   { 1587.99f, 52.59f, Zone::help },  { 1588.0f, 20.0f, Zone::none },
        { 1560.0f, -0.01f, Zone::none }, { 1560.0f, 52.61f, Zone::none },
    };
    for (const auto& c : cases)
        EXPECT_EQ (bar->getZoneAt ({ c.x, c.y }), c.zone) << "at (" << c.x << ", " << c.y << ")";
}

TEST_F (PresetBarTest, ShowsADashTheNameAndAStarOnceModified)
{
    manager().getCurrentPreset().clear();
    // The dash is not ASCII, so its bytes have to be marked as UTF-8 for JUCE to read them as one
    // character.
    EXPECT_EQ (bar->getShownName(), juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x94")));

    manager().applyFactory (4);
    EXPECT_EQ (bar->getShownName(), "Dub Echo");

    setPlainValue (processor, id::delayFeedback, 90.0f);
    // The bar finds out about edits by polling, so the message loop has to run for a full
    // interval; the extra 100 ms are a margin for a late timer.
    runMessageLoop (PresetBar::kPollIntervalMs + 100);
    EXPECT_EQ (bar->getShownName(), "Dub Echo *");

    // A host program change reaches the bar the same way.
    processor.setCurrentProgram (1);
    runMessageLoop (PresetBar::kPollIntervalMs + 100);
    EXPECT_EQ (bar->getShownName(), "Slapback");
}

TEST_F (PresetBarTest, AHostProgramChangeNeverShowsTheNewNameWithTheOldStar)
{
    manager().applyFactory (4);
    setPlainValue (processor, id::delayFeedback, 90.0f);
    runMessageLoop (PresetBar::kPollIntervalMs + 100);
    ASSERT_EQ (bar->getShownName(), "Dub Echo *");

    // The host selects a program between two polls.
    processor.setCurrentProgram (1);
    // The message loop is deliberately not run first. Name and star have to come from the same
    // state: "Slapback *" would pair the new name with the flag of the preset before it.
    EXPECT_EQ (bar->getShownName(), "Slapback");
}

TEST_F (PresetBarTest, PresetMenuListsEveryGroupUnderItsHeaderAndTicksTheCurrentPreset)
{
    // "b" is saved before "A" so that the order in the menu cannot be the order of saving.
    const auto lowerB = saveUserPreset ("b");
    saveUserPreset ("A");
    writeSiblingPreset ("Reverb", "Larchmere Reverb", "Hall");
    presets.root.getChildFile ("Effects").createDirectory(); // a sibling folder without files gets no header
    // Saving "A" made it the current preset, so "b" has to be loaded again to get the tick.
    ASSERT_TRUE (manager().loadPresetFile (lowerB));
    setPlainValue (processor, id::delayFeedback, 77.0f); // modified, still ticked

    const auto lines = linesOf (openMenu (Zone::name).menu);
    // Factory header, 19 presets, user header, "A" and "b", sibling header, "Hall": 25 lines. The
    // empty "Effects" folder would add a line here if it got a header.
    ASSERT_EQ (lines.size(), size_t (1 + kNumFactoryPresets + 1 + 2 + 1 + 1));

    EXPECT_EQ (lines[0].kind, MenuLine::header);
    EXPECT_EQ (lines[0].text, "Factory presets");
    for (int i = 0; i < kNumFactoryPresets; ++i)
    {
        const auto& line = lines[size_t (1 + i)];
        EXPECT_EQ (line.kind, MenuLine::item);
        EXPECT_EQ (line.text, manager().getFactoryPresets()[size_t (i)].name);
        // Ids start at 1 because 0 stands for a dismissed menu. The factory preset at index 4 has
        // id 5.
        EXPECT_EQ (line.id, i + 1);
        EXPECT_TRUE (line.enabled);
        EXPECT_FALSE (line.ticked);
    }

    const auto* rest = &lines[size_t (1 + kNumFactoryPresets)];
    EXPECT_EQ (rest[0].kind, MenuLine::header);
    EXPECT_EQ (rest[0].text, "User");
    EXPECT_EQ (rest[1].text, "A");
    EXPECT_EQ (rest[1].id, kNumFactoryPresets + 1);
    EXPECT_FALSE (rest[1].ticked);
    EXPECT_EQ (rest[2].text, "b");
    EXPECT_TRUE (rest[2].ticked);
    EXPECT_EQ (rest[3].kind, MenuLine::header);
    EXPECT_EQ (rest[3].text, "From Larchmere Reverb");
    EXPECT_EQ (rest[4].text, "Hall");
    // Headers use up no ids: "A" is 20, "b" is 21 and "Hall" is 22, although a header stands
    // between the last two.
    EXPECT_EQ (rest[4].id, kNumFactoryPresets + 3);
}

TEST_F (PresetBarTest, PresetMenuChoicesApplyLoadOrReportTheEntry)
{
    writeSiblingPreset ("Reverb", "Larchmere Reverb", "Hall");
    ownFolder().createDirectory();
    // The root element is never closed, so the file is not valid XML. It is still listed, since
    // the trouble only shows when it is chosen.
    ownFile ("Broken").replaceWithText ("<LarchmerePreset product=\"Larchmere Tape Delay\">");

    // Ids: 1-19 factory, 20 "Broken" (user), 21 "Hall" (sibling).
    openMenu (Zone::name).onChoice (5);
    EXPECT_EQ (currentName(), "Dub Echo");
    EXPECT_EQ (presetChangedCalls, 1);

    // This is id 21. The mix of 40 checked below is the value written into the sibling's file.
    openMenu (Zone::name).onChoice (kNumFactoryPresets + 2);
    EXPECT_EQ (currentName(), "Hall");
    EXPECT_NEAR (plainValue (processor, id::delayMix), 40.0f, 1.0e-3f);
    EXPECT_EQ (presetChangedCalls, 2);

    openMenu (Zone::name).onChoice (kNumFactoryPresets + 1);
    // A load that fails leaves the preset loaded before it in place and reports no change, so the
    // count stays at 2.
    EXPECT_EQ (currentName(), "Hall");
    EXPECT_EQ (presetChangedCalls, 2);
    ASSERT_EQ (log.boxes.size(), 1u);
    const auto& box = log.boxes[0].options;
    EXPECT_EQ (box.getIconType(), juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (box.getTitle(), "Preset not loaded");
    EXPECT_EQ (box.getMessage(), "\"Broken\" couldn't be read. The file may be damaged or from a newer version.");
    EXPECT_EQ (box.getNumButtons(), 1);
    EXPECT_EQ (box.getButtonText (0), "OK");
    // The box is tied to the bar itself, not to the menu it came from.
    EXPECT_EQ (box.getAssociatedComponent(), bar.get());

    // Dismissing the menu does nothing.
    openMenu (Zone::name).onChoice (0);
    EXPECT_EQ (currentName(), "Hall");
    EXPECT_EQ (presetChangedCalls, 2);
    EXPECT_EQ (log.boxes.size(), 1u);
}

//==============================================================================
TEST_F (PresetBarTest, SaveWithAFactoryPresetAsksForANameInAnEmptyField)
{
    // A factory preset has no file to write to, so saving has to ask for a name. The field stays
    // empty and does not suggest "Dub Echo".
    manager().applyFactory (4);
    bar->performZoneAction (Zone::save);

    ASSERT_EQ (log.windows.size(), 1u);
    auto& window = *log.windows[0].window;
    EXPECT_EQ (window.getName(), "Save preset");
    EXPECT_EQ (window.getDescription(), "Save preset. Name for this preset:"); // title, then message
    EXPECT_EQ (window.getAlertType(), juce::MessageBoxIconType::NoIcon);
    ASSERT_NE (window.getTextEditor ("name"), nullptr);
    EXPECT_EQ (window.getTextEditorContents ("name"), "");
    ASSERT_EQ (window.getNumButtons(), 2);
    EXPECT_EQ (window.getButton (0)->getButtonText(), "Save");
    EXPECT_EQ (window.getButton (1)->getButtonText(), "Cancel");
    // Return and Escape are checked as button shortcuts, so the dialog can be answered from the
    // keyboard.
    EXPECT_TRUE (window.getButton (0)->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (window.getButton (1)->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::escapeKey)));

    // A pasted megabyte arrives cut to the longest name a preset can have.
    auto& field = *window.getTextEditor ("name");
    // Inserted at the caret, the way pasted text arrives, and not through setText as in the
    // helper.
    field.insertTextAtCaret (juce::String::repeatedString ("x", 1000000));
    // The limit is in bytes and each "x" takes one, so here it equals the number of characters.
    EXPECT_EQ (field.getTotalNumChars(), int (larchmere::presets::PresetLibrary::kMaxNameBytes));

    // The helper replaces the long text with a short name before pressing "Save". The saved file
    // then becomes the current preset.
    answerSaveDialog ("My Dub");
    EXPECT_TRUE (ownFile ("My Dub").existsAsFile());
    EXPECT_EQ (currentName(), "My Dub");
    EXPECT_EQ (manager().getCurrentUserPresetFile(), ownFile ("My Dub").getFullPathName());
    EXPECT_TRUE (log.boxes.empty());
}

TEST_F (PresetBarTest, SaveWithAUserPresetWritesItInPlaceWithoutAsking)
{
    const auto file = saveUserPreset ("Mine");
    setPlainValue (processor, id::delayFeedback, 63.0f);
    // Waits until the star is shown, so that its absence after saving means something.
    runMessageLoop (PresetBar::kPollIntervalMs + 100);
    ASSERT_EQ (bar->getShownName(), "Mine *");

    bar->performZoneAction (Zone::save);

    // Neither a menu nor a box nor a dialog was opened.
    EXPECT_EQ (log.count(), 0u);
    EXPECT_EQ (bar->getShownName(), "Mine");
    // The closing quote is left out of the search text, so the check holds whether the value is
    // written as 63 or with decimals.
    EXPECT_TRUE (file.loadFileAsString().contains ("id=\"delayFeedback\" value=\"63"));

    // "Save as..." offers the current name.
    openMenu (Zone::more).onChoice (PresetBarActions::kSaveAsItem);
    ASSERT_EQ (log.windows.size(), 1u);
    EXPECT_EQ (log.windows[0].window->getTextEditorContents ("name"), "Mine");
}

// A preset file renamed in the file browser keeps the name stored inside it.
// SAVE must write the file that was loaded, not the file that name would
// give, which is another preset by now.
TEST_F (PresetBarTest, SaveAfterTheLoadedFileWasRenamedWritesTheRenamedFile)
{
    // The three feedback values tell the saves apart: 10 in the file that is renamed, 20 in the
    // new "Lead", and 63 in the save under test.
    setPlainValue (processor, id::delayFeedback, 10.0f);
    const auto renamed = ownFile ("Lead old");
    ASSERT_TRUE (saveUserPreset ("Lead").moveFileTo (renamed));
    setPlainValue (processor, id::delayFeedback, 20.0f);
    const auto newLead = saveUserPreset ("Lead");
    juce::MemoryBlock newLeadBefore;
    ASSERT_TRUE (newLead.loadFileAsData (newLeadBefore));

    ASSERT_TRUE (manager().loadPresetFile (renamed));
    // Confirms the setup: the file is called "Lead old" but the preset in it still says "Lead",
    // which is also the name of the other file.
    ASSERT_EQ (currentName(), "Lead");
    setPlainValue (processor, id::delayFeedback, 63.0f);
    bar->performZoneAction (Zone::save);

    EXPECT_EQ (log.count(), 0u);
    EXPECT_TRUE (renamed.loadFileAsString().contains ("id=\"delayFeedback\" value=\"63"));
    juce::MemoryBlock newLeadAfter;
    ASSERT_TRUE (newLead.loadFileAsData (newLeadAfter));
    // Compared byte by byte, so even a rewrite with the same values but other text would be
    // noticed.
    EXPECT_EQ (newLeadAfter, newLeadBefore);
    // The path of the loaded file stays the current one after saving; it is not worked out again
    // from the name.
    EXPECT_EQ (manager().getCurrentUserPresetFile(), renamed.getFullPathName());
}

TEST_F (PresetBarTest, ReplaceIsAskedOnlyForAnotherExistingFile)
{
    // One name typed into the save dialog and the file, if there is one, that the question has to
    // mention.
    struct Case
    {
        const char* typed;
        const char* replaces; // stem of the file the question names, or nullptr for no question
    };
    const Case cases[] = {
        { "Other", "Other" }, { "  ..Other", "Other" }, // sanitised to the same file
        { "Mine", nullptr },                            // the current preset's own file
        { "Fresh", nullptr }, { "...", nullptr },       // nothing left: the error comes from saving
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        // Emptied each round, because the helper that answers the save dialog expects a single
        // window in the log. The bar's dialogs go on recording into the same object.
        log = {};
        // The order matters: the preset saved last is the current one, so every round starts on
        // "Mine" with "Other" as an existing file beside it.
        saveUserPreset ("Other");
        saveUserPreset ("Mine");

        openMenu (Zone::more).onChoice (PresetBarActions::kSaveAsItem);
        answerSaveDialog (c.typed);

        if (c.replaces == nullptr)
        {
            // Only "..." leads to a box, the error from saving. "Mine" and "Fresh" are saved
            // without a word.
            const auto expectedError = juce::String (c.typed) == "..." ? 1u : 0u;
            EXPECT_EQ (log.boxes.size(), expectedError);
            continue;
        }
        ASSERT_EQ (log.boxes.size(), 1u);
        const auto& box = log.boxes[0].options;
        EXPECT_EQ (box.getIconType(), juce::MessageBoxIconType::QuestionIcon);
        EXPECT_EQ (box.getTitle(), "Replace preset");
        // The question names the file that would be overwritten and not the text typed, so "
        // ..Other" is shown as "Other".
        EXPECT_EQ (box.getMessage(), juce::String ("\"") + c.replaces + "\" already exists. Replace it?");
        EXPECT_EQ (box.getButtonText (0), "Replace");
        EXPECT_EQ (box.getButtonText (1), "Cancel");
        // The question has not been answered, so nothing has been saved yet and the current preset
        // is the same as before.
        EXPECT_EQ (currentName(), "Mine");
    }
}

TEST_F (PresetBarTest, ReplaceCancelledLeavesTheFileByteForByteAndReplaceOverwritesIt)
{
    const auto other = saveUserPreset ("Other");
    juce::MemoryBlock before;
    ASSERT_TRUE (other.loadFileAsData (before));
    // With a factory preset current, saving opens the dialog. It also changes the values, so a
    // replaced file has to differ from the old one.
    manager().applyFactory (4);

    // 0 cancels and 1 replaces. Cancelling comes first, because replacing makes "Other" the
    // current preset, and saving that one would no longer ask.
    for (const int answer : { 0, 1 })
    {
        // The second round opens a new dialog, and the helper and the box count below both expect
        // to find only one.
        log = {};
        bar->performZoneAction (Zone::save);
        answerSaveDialog ("Other");
        ASSERT_EQ (log.boxes.size(), 1u);
        log.boxes[0].onButton (answer);

        juce::MemoryBlock after;
        ASSERT_TRUE (other.loadFileAsData (after));
        if (answer == 0)
        {
            EXPECT_EQ (after, before);
            EXPECT_EQ (currentName(), "Dub Echo");
        }
        else
        {
            EXPECT_NE (after, before);
            EXPECT_EQ (currentName(), "Other");
        }
    }
}

TEST_F (PresetBarTest, SaveErrorsAreShownAsAPresetAlert)
{
    // A plain file where the presets folder should be: the folder cannot be made.
    presets.root.getChildFile ("Tape Delay").replaceWithText ("not a folder");
    // A new instance is on the factory preset "Default", so this asks for a name first. The name
    // is fine; the failure comes from the folder.
    bar->performZoneAction (Zone::save);
    answerSaveDialog ("Anything");

    ASSERT_EQ (log.boxes.size(), 1u);
    const auto& box = log.boxes[0].options;
    EXPECT_EQ (box.getIconType(), juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (box.getTitle(), "Preset");
    EXPECT_EQ (box.getMessage(), "Couldn't create " + ownFolder().getFullPathName());
    EXPECT_EQ (box.getButtonText (0), "OK");
}

//==============================================================================
TEST_F (PresetBarTest, DeleteIsOfferedOnlyForTheCurrentUserPreset)
{
    const auto reverb = writeSiblingPreset ("Reverb", "Larchmere Reverb", "Hall");
    // A way to make some preset current, or none, and what the delete line then has to look like.
    struct Case
    {
        const char* current;
        std::function<void()> makeCurrent;
        juce::String text;
        bool enabled;
    };
    // A sibling's preset also comes from a file, yet it cannot be deleted here, since it belongs
    // to another product. Only an own user preset is named in the text and enabled.
    const Case cases[] = {
        { "factory", [this] { manager().applyFactory (3); }, "Delete", false },
        { "sibling", [&] { manager().loadPresetFile (reverb); }, "Delete", false },
        { "none", [this] { manager().getCurrentPreset().clear(); }, "Delete", false },
        { "user", [this] { saveUserPreset ("Mine"); }, "Delete \"Mine\"", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.current);
        // Has to happen before the menu is opened, because the menu is filled from the preset that
        // is current at that moment.
        c.makeCurrent();
        const auto lines = linesOf (openMenu (Zone::more).menu);
        // Searched by id, since the text is one of the things that differ between the cases.
        const auto deleteLine =
            std::find_if (lines.begin(),
                          lines.end(),
                          [] (const MenuLine& line) { return line.id == PresetBarActions::kDeleteItem; });
        // Ends the test when there is no such line, as the checks below read through the iterator.
        ASSERT_NE (deleteLine, lines.end());
        EXPECT_EQ (deleteLine->text, c.text);
        EXPECT_EQ (deleteLine->enabled, c.enabled);
    }
}

TEST_F (PresetBarTest, DeleteAsksAndOnlyTheConfirmationDeletes)
{
    const auto file = saveUserPreset ("Mine");
    auto& menu = openMenu (Zone::more);

    // The menu deletes the preset that was current when it opened.
    manager().applyFactory (2);
    // The current preset is a factory one by now, which has nothing to delete. The question still
    // has to be about "Mine".
    menu.onChoice (PresetBarActions::kDeleteItem);
    ASSERT_EQ (log.boxes.size(), 1u);
    const auto& box = log.boxes[0].options;
    EXPECT_EQ (box.getIconType(), juce::MessageBoxIconType::QuestionIcon);
    EXPECT_EQ (box.getTitle(), "Delete preset");
    EXPECT_EQ (box.getMessage(), "Delete \"Mine\"? This can't be undone.");
    EXPECT_EQ (box.getButtonText (0), "Delete");
    EXPECT_EQ (box.getButtonText (1), "Cancel");

    log.boxes[0].onButton (0);
    EXPECT_TRUE (file.existsAsFile());

    // Loaded again so that the confirmed deletion removes the current preset. The bar then shows
    // the dash, as nothing is current any more.
    ASSERT_TRUE (manager().loadPresetFile (file));
    // The same recorded box is answered a second time, now with the confirming button.
    log.boxes[0].onButton (1);
    EXPECT_FALSE (file.existsAsFile());
    EXPECT_EQ (bar->getShownName(), juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x94")));
    EXPECT_EQ (log.boxes.size(), 1u); // no error
}

//==============================================================================
TEST_F (PresetBarTest, MoreMenuListsVersionActionsAndSizesOnlyWhenGiven)
{
    struct Case
    {
        const char* name;
        juce::String version;
        bool withSizes;
        std::vector<juce::String> texts; // "-" for a separator
    };
    // With no version text, the line and the separator after it are both left out; the same goes
    // for the sizes at the end. "Delete" has no name behind it because a factory preset is
    // current.
    const Case cases[] = {
        { "bare", {}, false, { "Save as...", "Delete", "Show presets folder" } },
        { "version",
          "Version 1.2.0 (QTV00026)",
          false,
          { "Version 1.2.0 (QTV00026)", "-", "Save as...", "Delete", "Show presets folder" } },
        { "sizes", {}, true, { "Save as...", "Delete", "Show presets folder", "-", "Size" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // One bar serves all the cases, so both settings are made every round, also to take back
        // what the round before had set.
        bar->setVersionText (c.version);
        // The sizes are the same in every case; an empty callback alone has to keep the submenu
        // away. The explicit std::function gives both branches of the choice a common type.
        bar->setSizeChoices (offeredSizes, c.withSizes ? std::function<void (int)> ([] (int) {}) : nullptr);
        const auto lines = linesOf (openMenu (Zone::more).menu);

        std::vector<juce::String> texts;
        // Separators are turned into a dash so that their places can be compared along with the
        // texts.
        for (const auto& line : lines)
            texts.push_back (line.kind == MenuLine::separator ? juce::String ("-") : line.text);
        EXPECT_EQ (texts, c.texts);
        if (c.version.isNotEmpty())
        {
            EXPECT_EQ (lines[0].id, EditorMenuItems::kVersionItem);
            // The version is there to be read, not chosen.
            EXPECT_FALSE (lines[0].enabled);
        }
    }
}

TEST_F (PresetBarTest, SizeSubmenuTicksTheCurrentSizeAndReportsTheChoice)
{
    std::vector<int> chosen;
    // Set before the sizes are offered; the tick has to come out right in this order too.
    bar->setSizePercent (125);
    bar->setSizeChoices (offeredSizes, [&] (int percent) { chosen.push_back (percent); });

    auto& menu = openMenu (Zone::more);
    const auto* sizes = subMenuOf (menu.menu, "Size");
    ASSERT_NE (sizes, nullptr);
    const auto lines = linesOf (*sizes);
    ASSERT_EQ (lines.size(), 3u);
    // Written as plain numbers to pin the ids down: 100 plus the percentage, so 125% has id 225.
    const std::pair<const char*, int> expected[] = { { "100%", 200 }, { "125%", 225 }, { "150%", 250 } };
    for (size_t i = 0; i < lines.size(); ++i)
    {
        EXPECT_EQ (lines[i].text, expected[i].first);
        EXPECT_EQ (lines[i].id, expected[i].second);
        EXPECT_EQ (lines[i].ticked, i == 1);
    }

    // Sent to the outer menu, because a choice in a submenu is answered through the menu that
    // contains it. Id 250 comes back as 150.
    menu.onChoice (250);
    EXPECT_EQ (chosen, std::vector<int> { 150 });
    EXPECT_EQ (bar->getSizePercent(), 150);
}

TEST_F (PresetBarTest, ShowPresetsFolderCreatesTheFolderAndRevealsIt)
{
    // Makes sure that the folder seen afterwards was created by the menu choice and not by the
    // setup.
    ASSERT_FALSE (ownFolder().exists());
    openMenu (Zone::more).onChoice (PresetBarActions::kShowFolderItem);
    EXPECT_TRUE (ownFolder().isDirectory());
    ASSERT_EQ (log.revealedFolders.size(), 1u);
    EXPECT_EQ (log.revealedFolders[0], ownFolder());
}

//==============================================================================
TEST_F (PresetBarTest, AReleaseActsOnlyWhenTheMouseWasNotDragged)
{
    const juce::Point<float> onNextArrow { 970.0f, 26.0f };
    MouseDriver mouse (*bar);
    mouse.press (onNextArrow);
    // Moves 12 to the right, to x = 982, and back. The arrow reaches to 987, so the pointer never
    // leaves it; the release is ignored because of the drag and not because of where it ends.
    mouse.dragTo (onNextArrow + juce::Point<float> (12.0f, 0.0f));
    mouse.dragTo (onNextArrow);
    mouse.release();
    EXPECT_EQ (currentName(), "Default");
    EXPECT_EQ (presetChangedCalls, 0);

    mouse.click (onNextArrow);
    // One step forward from "Default" at index 0 leads to index 1. It also shows that the ignored
    // release left nothing behind that blocks a plain click.
    EXPECT_EQ (currentName(), "Slapback");
    EXPECT_EQ (presetChangedCalls, 1);
}

TEST_F (PresetBarTest, AnswersAfterTheBarIsDeletedDoNothing)
{
    const auto mine = saveUserPreset ("Mine");
    saveUserPreset ("Other");
    // "Mine" has to be current, so that saving as "Other" asks to replace and the delete choice is
    // about "Mine".
    ASSERT_TRUE (manager().loadPresetFile (mine));
    juce::MemoryBlock otherBefore;
    ASSERT_TRUE (ownFile ("Other").loadFileAsData (otherBefore));
    bar->setSizeChoices (offeredSizes, [] (int) { FAIL() << "size chosen after the bar was deleted"; });

    // One of each pending question, every one open when the bar goes.
    openMenu (Zone::name);
    openMenu (Zone::more);
    openMenu (Zone::more).onChoice (PresetBarActions::kSaveAsItem);
    // Has to come before the second save dialog is opened, because the helper accepts only one
    // window in the log.
    answerSaveDialog ("Other"); // asks to replace
    openMenu (Zone::more).onChoice (PresetBarActions::kDeleteItem);
    openMenu (Zone::more).onChoice (PresetBarActions::kSaveAsItem);
    ASSERT_EQ (log.boxes.size(), 2u);
    ASSERT_EQ (log.windows.size(), 2u);
    // Both counts are taken while the bar still exists, after all the questions have been opened.
    const auto calls = presetChangedCalls;
    const auto shown = log.count();

    bar.reset();

    // Id 5 would apply "Dub Echo" if the bar were still there.
    log.menus[0].onChoice (5);
    // One menu gets three answers in a row, each of which would leave its own trace: a revealed
    // folder, a failure from the size callback, or another save dialog.
    log.menus[1].onChoice (PresetBarActions::kShowFolderItem);
    log.menus[1].onChoice (EditorMenuItems::kSizeItemBase + 150);
    log.menus[1].onChoice (PresetBarActions::kSaveAsItem);
    log.boxes[0].onButton (1); // replace "Other"
    log.boxes[1].onButton (1); // delete "Mine"
    // The dialog's window can still be filled in, since the log outlives the bar. Pressing "Save"
    // must not create a file from it.
    log.windows[1].window->getTextEditor ("name")->setText ("Ghost");
    log.windows[1].onButton (1);

    EXPECT_EQ (currentName(), "Mine");
    EXPECT_EQ (presetChangedCalls, calls);
    EXPECT_TRUE (mine.existsAsFile());
    EXPECT_FALSE (ownFile ("Ghost").exists());
    juce::MemoryBlock otherAfter;
    ASSERT_TRUE (ownFile ("Other").loadFileAsData (otherAfter));
    // Covers the replace question: the confirmed answer would have written the values of "Mine"
    // over this file.
    EXPECT_EQ (otherAfter, otherBefore);
    EXPECT_TRUE (log.revealedFolders.empty());
    EXPECT_EQ (log.count(), shown); // nothing new was shown
}
} // namespace
