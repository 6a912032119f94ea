// User preset files: the folders and the combined list, saving, loading
// (this product's files and its siblings'), deleting and stepping, with the
// texts the preset bar shows, and the guards that keep every write and
// delete inside the product's own folder.

#include "helpers/PluginStateHelpers.h"

#include "state/ParameterIds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using namespace larchmere;
using namespace larchmere::test;
using larchmere::presets::PresetEntry;
using larchmere::presets::PresetManager;
namespace id = larchmere::ParameterIds;

// Plain values come back through a normalised float: see PluginStateTest.
constexpr float kPlainTolerance = 1.0e-3f;
// The expected list positions rest on this count: factory presets take indexes 0 to 18 and the
// first file comes at 19. Tests that step off the end start from 18, so a change in the factory
// bank has to be matched here.
constexpr int kNumFactoryPresets = 19;

// The bytes kept exactly as they are, as a text box or a host can hand text over.
juce::String bytesAsText (const char* bytes)
{
    // The text is passed as a start and an end pointer. The end comes from strlen, so the bytes
    // stop at the first NUL and a test text cannot contain one.
    return { juce::CharPointer_UTF8 (bytes), juce::CharPointer_UTF8 (bytes + std::strlen (bytes)) };
}

// Every test runs against the processor's own preset manager, pointed at a scratch root. The
// framework builds a new fixture for each test, so files, parameter values and the callback count
// never carry over from one test to the next.
class PresetFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This has to come before any save, load or delete, so that the test works on the scratch
        // tree and not on the default presets root.
        manager().setPresetsRoot (presets.root);
        // The count lets a test tell which operations report a change themselves and which leave
        // that to the caller: a save raises it by one, a plain load leaves it alone.
        manager().onPresetChanged = [this] { ++presetChangedCalls; };
    }

    PresetManager& manager() { return processor.presetManager; }
    // The folder name is the product name without its "Larchmere " prefix. It is spelled out here
    // rather than asked of the manager, so the tests hold the manager to a fixed layout.
    juce::File ownFolder() { return presets.root.getChildFile ("Tape Delay"); }
    juce::File siblingFolder (const char* subfolder) { return presets.root.getChildFile (subfolder); }

    static juce::File writeFile (const juce::File& folder, const juce::String& fileName, const juce::String& text)
    {
        // Missing folders are created first, so a caller may name one that does not exist yet. The
        // save failure test uses this to make a folder that carries a preset's file name.
        folder.createDirectory();
        auto file = folder.getChildFile (fileName);
        file.replaceWithText (text);
        return file;
    }

    // The product and state arguments are whole attribute texts, such as product="Larchmere
    // Reverb", not bare values, so a test can leave an attribute out by passing an empty string.
    // The stem serves as both file name and name attribute and goes into the XML unescaped, so it
    // must not contain quotes, ampersands or angle brackets.
    static juce::File writePreset (const juce::File& folder,
                                   const juce::String& stem,
                                   const juce::String& product,
                                   const juce::String& stateAttributes,
                                   const juce::String& params)
    {
        return writeFile (folder,
                          stem + PresetManager::presetFileExtension,
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<LarchmerePreset " + product + " name=\"" +
                              stem + "\"><Parameters " + stateAttributes + ">" + params +
                              "</Parameters></LarchmerePreset>");
    }

    // The value is text rather than a number so that a test can write what a float could not
    // express cleanly, such as "nan" or a figure just past the end of a range.
    static juce::String param (const char* parameterId, const juce::String& value)
    {
        return juce::String ("<PARAM id=\"") + parameterId + "\" value=\"" + value + "\"/>";
    }

    // Names keep the order of the combined list, and duplicates stay in, so comparing the result
    // with an expected array checks sorting and repeated names as well as presence.
    juce::StringArray listedNames (const juce::String& group)
    {
        juce::StringArray names;
        for (const auto& entry : manager().getAllPresets())
            if (entry.group == group)
                names.add (entry.name);
        return names;
    }

    // Declared before the processor, so it is built first and destroyed last: the scratch root is
    // still there while the processor is being torn down.
    ScratchPresetsRoot presets;
    LarchmereEffectsAudioProcessor processor;
    int presetChangedCalls = 0;
};

TEST_F (PresetFilesTest, FoldersAreNamedAfterTheProduct)
{
    EXPECT_EQ (manager().getPresetsFolder ("Larchmere Tape Delay"), ownFolder());
    EXPECT_EQ (manager().getPresetsFolder ("Larchmere Harmonic Tremolo"), siblingFolder ("Harmonic Tremolo"));
    // With the prefix taken off nothing would be left to name a folder, so the whole text is kept,
    // trailing space included.
    EXPECT_EQ (manager().getPresetsFolder ("Larchmere "), siblingFolder ("Larchmere "));
    EXPECT_EQ (manager().getPresetsFolder ("Other Product"), siblingFolder ("Other Product"));

    // Only the last two path components are checked. The rest depends on the machine, and the test
    // does not create or write anything there.
    const auto root = PresetManager::defaultPresetsRoot();
    EXPECT_EQ (root.getFileName(), "Presets");
    EXPECT_EQ (root.getParentDirectory().getFileName(), "Larchmere DSP");
    EXPECT_FALSE (ownFolder().exists()); // nothing is created by asking
}

TEST_F (PresetFilesTest, ListIsFactoryThenUserThenSiblingsEachSortedIgnoringCase)
{
    const auto product = "product=\"Larchmere Tape Delay\"";
    writePreset (ownFolder(), "b", product, "", "");
    writePreset (ownFolder(), "A", product, "", "");
    // This file's whole name is the extension. It is still listed, under its full name, and the
    // leading dot sorts it ahead of the letters.
    writeFile (ownFolder(), ".larchmere-preset", "");
    writeFile (ownFolder(), "notes.txt", "");
    // A preset one level further down must not appear: the product folder is listed without its
    // subfolders.
    writePreset (ownFolder().getChildFile ("Sub"), "nested", product, "", "");
    // Reverb is written before Effects, just as "b" is written before "A", so the expected order
    // can only come from sorting and not from the order of creation.
    writePreset (siblingFolder ("Reverb"), "Hall", "product=\"Larchmere Reverb\"", "", "");
    writePreset (siblingFolder ("Effects"), "Everything", "product=\"Larchmere Effects\"", "", "");

    const auto entries = manager().getAllPresets();
    // The five are three user files and two sibling files. User entries take indexes 19 to 21,
    // Effects takes 22 and Reverb 23, which is where the offsets +3 and +4 below come from.
    ASSERT_EQ (entries.size(), size_t (kNumFactoryPresets + 5));
    for (int i = 0; i < kNumFactoryPresets; ++i)
    {
        EXPECT_EQ (entries[size_t (i)].factoryIndex, i);
        EXPECT_EQ (entries[size_t (i)].group, "Factory");
        EXPECT_EQ (entries[size_t (i)].name, processor.getProgramName (i));
    }
    EXPECT_EQ (listedNames ("User"), juce::StringArray ({ ".larchmere-preset", "A", "b" }));
    EXPECT_EQ (entries[kNumFactoryPresets + 3].group, "Larchmere Effects");
    EXPECT_EQ (entries[kNumFactoryPresets + 4].group, "Larchmere Reverb");
    EXPECT_EQ (entries[kNumFactoryPresets + 4].name, "Hall");
    EXPECT_EQ (entries[kNumFactoryPresets + 4].file,
               siblingFolder ("Reverb").getChildFile ("Hall.larchmere-preset").getFullPathName());
    // An index of -1 marks an entry that is backed by a file. Factory entries carry their program
    // number instead.
    EXPECT_EQ (entries[kNumFactoryPresets + 4].factoryIndex, -1);
}

TEST_F (PresetFilesTest, SanitisedNamesCannotLeaveTheFolder)
{
    struct Case
    {
        juce::String typed;
        juce::String expected;
    };
    // Separators, reserved characters and control characters are dropped, not replaced, and
    // leading dots and outer spaces go too: "../../outside" loses its slashes and then its four
    // dots, leaving "outside". In the last case the bytes c0 af are an overlong spelling of a
    // slash, and they must come out as two replacement characters, never as a separator.
    const Case cases[] = {
        { "  ..My: Preset?  ", "My Preset" },
        { "../../outside", "outside" },
        { "/etc/passwd", "etcpasswd" },
        { "..\\..\\win", "win" },
        { "C:\\Temp\\x", "CTempx" },
        { "tab\there\nnew\x7fline", "tabherenewline" },
        { "..", "" },
        { " . . . ", "" },
        { "\t\r\n", "" },
        // Bytes that are not UTF-8, as pasted text can bring them: each
        // becomes one U+FFFD before anything is trimmed or counted.
        { bytesAsText ("  \xe0 My\xc0\xaf Preset  "),
          juce::CharPointer_UTF8 ("\xef\xbf\xbd My\xef\xbf\xbd\xef\xbf\xbd Preset") },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed.toStdString());
        EXPECT_EQ (PresetManager::sanitisePresetName (c.typed), c.expected);
    }

    // A pasted megabyte among them: cut before any work that grows with
    // its length, it saves at once.
    for (const auto& typed : { juce::String::repeatedString ("x", 1000),
                               juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), 1000),
                               juce::String::repeatedString ("ab ", 400),
                               juce::String::repeatedString ("\tmegabyte ", 100000) })
    {
        const auto name = PresetManager::sanitisePresetName (typed);
        EXPECT_FALSE (name.isEmpty());
        // The limit counts bytes, not characters. An accented e takes two bytes in UTF-8, so at
        // most 90 of them fit, where 180 plain letters would.
        EXPECT_LE (name.getNumBytesAsUTF8(), 180u);
        // Cutting can expose a new trailing space: 180 bytes of repeated "ab " are exactly 60
        // groups and end in a space. The name therefore has to be trimmed after the cut as well.
        EXPECT_EQ (name, name.trim());

        // The raw text goes in here, not the cleaned name, so this shows that saving sanitises for
        // itself and does not depend on its caller.
        ASSERT_EQ (manager().savePreset (typed), "");
        const juce::File saved (manager().getCurrentPreset().getSnapshot().file);
        EXPECT_EQ (saved.getParentDirectory(), ownFolder());
        EXPECT_TRUE (saved.existsAsFile());
    }
}

TEST_F (PresetFilesTest, SaveWritesTheCurrentValuesWithoutTheBypassAndMakesThemCurrent)
{
    setPlainValue (processor, id::delayFeedback, 77.0f);
    setPlainValue (processor, id::masterBypass, 1.0f);
    // A lock protects a value against loading, not against saving, so the locked mix is still
    // expected in the file below.
    manager().getCurrentPreset().setLocked (id::delayMix, true);

    ASSERT_EQ (manager().savePreset (" ..Warm: Tape? "), "");
    const auto file = ownFolder().getChildFile ("Warm Tape.larchmere-preset");
    ASSERT_TRUE (file.existsAsFile());
    // Saving reports the change itself, exactly once. Loading a file does not.
    EXPECT_EQ (presetChangedCalls, 1);
    EXPECT_EQ (manager().getCurrentPreset().getSnapshot().name, "Warm Tape");
    EXPECT_EQ (manager().getCurrentPreset().getSnapshot().factoryIndex, -1);
    EXPECT_EQ (manager().getCurrentUserPresetFile(), file.getFullPathName());
    // The saved values become the reference for later edits, so the preset counts as unmodified
    // straight after the save.
    EXPECT_FALSE (manager().getCurrentPreset().isModified());

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "LarchmerePreset");
    EXPECT_EQ (xml->getStringAttribute ("product"), "Larchmere Tape Delay");
    EXPECT_EQ (xml->getStringAttribute ("name"), "Warm Tape");
    ASSERT_EQ (xml->getNumChildElements(), 1);
    const auto* state = xml->getFirstChildElement();
    EXPECT_EQ (state->getTagName(), "Parameters");
    EXPECT_EQ (state->getStringAttribute ("stateVersion"), "13");
    // The bypass was switched on above, so its absence shows that it is left out whatever its
    // value, not merely when it is at its default.
    EXPECT_EQ (state->getChildByAttribute ("id", id::masterBypass), nullptr);
    EXPECT_NE (state->getChildByAttribute ("id", id::delayMix), nullptr); // locked ones are saved
    // An exact comparison works here because the file holds the plain value, 77. Only values read
    // back from the processor need the tolerance.
    EXPECT_DOUBLE_EQ (state->getChildByAttribute ("id", id::delayFeedback)->getDoubleAttribute ("value"), 77.0);
}

TEST_F (PresetFilesTest, SavingAgainReplacesTheFileAndLeavesNoTemporaryBehind)
{
    // Three different values tell the outcomes apart at the end: 10 would mean that the first file
    // survived, 90 that the load did nothing, and only 50 that the second save replaced the first.
    setPlainValue (processor, id::delayFeedback, 10.0f);
    ASSERT_EQ (manager().savePreset ("Keeper"), "");
    setPlainValue (processor, id::delayFeedback, 50.0f);
    ASSERT_EQ (manager().savePreset ("Keeper"), "");

    // Files and folders under any name are counted, so a temporary left behind with another
    // extension would make this two.
    EXPECT_EQ (ownFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 1);
    setPlainValue (processor, id::delayFeedback, 90.0f);
    ASSERT_TRUE (manager().loadPresetFile (ownFolder().getChildFile ("Keeper.larchmere-preset")));
    EXPECT_NEAR (plainValue (processor, id::delayFeedback), 50.0f, kPlainTolerance);
}

TEST_F (PresetFilesTest, SaveFailuresAreReportedAndKeepWhatWasThere)
{
    // Sanitising leaves nothing of dots and spaces, so the name is refused with a message of its
    // own instead of a file error.
    EXPECT_EQ (manager().savePreset (" .. . "), "Please give the preset a name.");

    // The target name is taken by a folder that is not empty: nothing can
    // replace it.
    writeFile (ownFolder().getChildFile ("Busy.larchmere-preset"), "inside", "keep me");
    EXPECT_EQ (manager().savePreset ("Busy"),
               "Couldn't save " + ownFolder().getChildFile ("Busy.larchmere-preset").getFullPathName() +
                   ". The folder may be read-only.");
    // A failed save must leave the current preset as it was, which is the "Default" that a new
    // processor starts with, and must not report a change.
    EXPECT_EQ (manager().getCurrentPreset().getSnapshot().name, "Default");
    EXPECT_EQ (presetChangedCalls, 0);
    EXPECT_EQ (ownFolder().getChildFile ("Busy.larchmere-preset/inside").loadFileAsString(), "keep me");

    // The presets root is a file, so the product folder cannot be created.
    presets.root.getChildFile ("blocked").replaceWithText ("not a folder");
    // From here on the manager's product folder is "blocked/Tape Delay". A regular file cannot
    // have children, so the save fails at creating the folder, before there is any preset to
    // write.
    manager().setPresetsRoot (presets.root.getChildFile ("blocked"));
    EXPECT_EQ (manager().savePreset ("Anything"),
               "Couldn't create " + presets.root.getChildFile ("blocked/Tape Delay").getFullPathName());
}

TEST_F (PresetFilesTest, LoadingOwnFileRestoresEverythingButBypassAndLocks)
{
    // Each starting value differs from what the file would set, or from the default in the case of
    // the width, so every check below can tell a kept value from a restored one.
    setPlainValue (processor, id::masterBypass, 1.0f);
    setPlainValue (processor, id::delayMix, 12.0f);
    setPlainValue (processor, id::delayWidth, 40.0f);
    manager().getCurrentPreset().setLocked (id::delayMix, true);

    // The file also lists the bypass, which must be ignored, and an id this product does not know,
    // which must not make the load fail.
    const auto file = writePreset (ownFolder(),
                                   "Mine",
                                   "product=\"Larchmere Tape Delay\"",
                                   "stateVersion=\"13\"",
                                   param (id::delayMix, "80") + param (id::delayFeedback, "66") +
                                       param (id::masterBypass, "0") + param ("someOtherId", "3"));
    ASSERT_TRUE (manager().loadPresetFile (file));

    EXPECT_NEAR (plainValue (processor, id::delayFeedback), 66.0f, kPlainTolerance);
    EXPECT_NEAR (plainValue (processor, id::delayMix), 12.0f, kPlainTolerance);
    EXPECT_NEAR (plainValue (processor, id::delayWidth), 100.0f, kPlainTolerance); // missing: default
    EXPECT_NEAR (plainValue (processor, id::masterBypass), 1.0f, kPlainTolerance);
    EXPECT_EQ (manager().getCurrentPreset().getSnapshot().name, "Mine");
    EXPECT_EQ (manager().getCurrentPreset().getSnapshot().file, file.getFullPathName());
    EXPECT_FALSE (manager().getCurrentPreset().isModified());
    EXPECT_EQ (presetChangedCalls, 0); // callers report it
}

TEST_F (PresetFilesTest, LoadingAnOldOwnFileMigratesItButNotTheLockedValues)
{
    // The value is set before it is locked, and 3 differs from the 4 in the file, so either that 4
    // or whatever migration makes of it would show up at the end.
    setPlainValue (processor, id::delayNote, 3.0f);
    manager().getCurrentPreset().setLocked (id::delayNote, true);
    const auto file = writePreset (ownFolder(),
                                   "Old",
                                   "product=\"Larchmere Tape Delay\"",
                                   "stateVersion=\"1\"",
                                   param (id::delayDuck, "50") + param (id::delayNote, "4"));
    ASSERT_TRUE (manager().loadPresetFile (file));

    // The stored 50 is a version 1 value, and migration turns it into -20. Reading it unmigrated
    // would not give this result.
    EXPECT_NEAR (plainValue (processor, id::delayDuck), -20.0f, kPlainTolerance);
    EXPECT_NEAR (plainValue (processor, id::delayNote), 3.0f, kPlainTolerance);
}

TEST_F (PresetFilesTest, LoadingSiblingFileSetsOnlyWhatItListsAndFits)
{
    setPlainValue (processor, id::delayWidth, 40.0f);
    setPlainValue (processor, id::masterBypass, 1.0f);
    setPlainValue (processor, id::delayMix, 12.0f);
    setPlainValue (processor, id::outputGain, 0.0f);
    manager().getCurrentPreset().setLocked (id::delayMix, true);

    // Each entry tests one rule. The gain of 12.0005 is accepted as 12 although it is 0.0005 over,
    // while the saturation of 100.5 is too far out and is skipped. "nan" is not a usable value,
    // and "reverbMix" belongs to the sibling alone.
    const auto file =
        writePreset (siblingFolder ("Effects"),
                     "Shared",
                     "product=\"Larchmere Effects\"",
                     "stateVersion=\"11\"",
                     param (id::outputGain, "12.0005") + param (id::delayFeedback, "66") + param (id::delayDuck, "50") +
                         param (id::delayMix, "80") + param (id::masterBypass, "0") + param (id::delayTone, "nan") +
                         param (id::delaySaturation, "100.5") + param ("reverbMix", "20"));
    ASSERT_TRUE (manager().loadPresetFile (file));

    EXPECT_NEAR (plainValue (processor, id::outputGain), 12.0f, kPlainTolerance);
    EXPECT_NEAR (plainValue (processor, id::delayFeedback), 66.0f, kPlainTolerance);
    // Migration runs for sibling files too: the 50 written under state version 11 arrives as -20,
    // just as it does from an old file of this product.
    EXPECT_NEAR (plainValue (processor, id::delayDuck), -20.0f, kPlainTolerance);
    EXPECT_NEAR (plainValue (processor, id::delayMix), 12.0f, kPlainTolerance);
    EXPECT_NEAR (plainValue (processor, id::masterBypass), 1.0f, kPlainTolerance);
    // This parameter was not set in the test, so 5 is the value it started with: the unreadable
    // entry left it alone and did not stop the others from loading.
    EXPECT_NEAR (plainValue (processor, id::delayTone), 5.0f, kPlainTolerance);
    EXPECT_NEAR (plainValue (processor, id::delaySaturation), 40.0f, kPlainTolerance); // 0.5 too far: skipped
    EXPECT_NEAR (plainValue (processor, id::delayWidth), 40.0f, kPlainTolerance);      // not listed: kept
    EXPECT_EQ (manager().getCurrentPreset().getSnapshot().name, "Shared");
}

TEST_F (PresetFilesTest, UnusableFilesAreRefusedAndChangeNothing)
{
    // Nearly every file here carries a feedback of 5, while the processor is set to 61 before the
    // loop. A file that was applied even in part before being refused would show in that value.
    const auto params = param (id::delayFeedback, "5");
    const auto ours = "product=\"Larchmere Tape Delay\"";
    struct Case
    {
        const char* what;
        juce::File file;
    };
    // Most entries break a single rule. The huge one has the right product and well-formed XML,
    // but 200000 comments of 16 characters bring it to over 3 million, so its size is what gets it
    // refused. The product check is exact, case included.
    const Case cases[] = {
        { "missing product", writePreset (ownFolder(), "p1", "", "", params) },
        { "empty product", writePreset (ownFolder(), "p2", "product=\"\"", "", params) },
        { "unrelated product", writePreset (ownFolder(), "p3", "product=\"Other Delay\"", "", params) },
        { "product in other case", writePreset (ownFolder(), "p4", "product=\"larchmere tape delay\"", "", params) },
        { "malformed", writeFile (ownFolder(), "p5.larchmere-preset", "<LarchmerePreset product=") },
        { "empty", writeFile (ownFolder(), "p6.larchmere-preset", "") },
        { "wrong root", writeFile (ownFolder(), "p7.larchmere-preset", "<Preset product=\"Larchmere Tape Delay\"/>") },
        { "no state child",
          writeFile (ownFolder(), "p8.larchmere-preset", "<LarchmerePreset product=\"Larchmere Tape Delay\"/>") },
        { "with a DTD",
          writeFile (ownFolder(),
                     "p9.larchmere-preset",
                     "<!DOCTYPE x [<!ENTITY e SYSTEM \"/etc/passwd\">]><LarchmerePreset " + juce::String (ours) +
                         " name=\"&e;\"><Parameters/></LarchmerePreset>") },
        // The framework's parser would loop for ever on this one.
        { "processing instruction then text inside an element",
          writeFile (ownFolder(),
                     "p11.larchmere-preset",
                     "<LarchmerePreset " + juce::String (ours) + "><Parameters><?pi x?>text" + params +
                         "</Parameters></LarchmerePreset>") },
        { "reference to a code point without a UTF-8 form",
          writePreset (ownFolder(), "p12", ours, "name=\"&#xD800;\"", params) },
        { "huge",
          writeFile (ownFolder(),
                     "p10.larchmere-preset",
                     "<LarchmerePreset " + juce::String (ours) + "><Parameters>" + params +
                         juce::String::repeatedString ("<!-- padding -->", 200000) +
                         "</Parameters></LarchmerePreset>") },
        { "not there", ownFolder().getChildFile ("absent.larchmere-preset") },
        { "a folder", ownFolder().getChildFile ("Sub") },
    };
    // Until now the last entry was only a path. Without this it would repeat the "not there" case
    // instead of trying a real folder.
    ownFolder().getChildFile ("Sub").createDirectory();

    setPlainValue (processor, id::delayFeedback, 61.0f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_FALSE (manager().loadPresetFile (c.file));
        EXPECT_NEAR (plainValue (processor, id::delayFeedback), 61.0f, kPlainTolerance);
        EXPECT_EQ (manager().getCurrentPreset().getSnapshot().name, "Default");
    }
}

// Entries a presets folder can hold besides preset files. A FIFO, a device
// or a folder must neither be listed nor freeze anyone who meets them (were
// one opened, this test would hang until ctest gives up); a name that is not
// UTF-8 lists under a readable name and loads; a link to a preset loads it.
// The names are raw bytes: the framework's own listing cannot be pointed at
// this folder, which is why the test removes its entries itself.
TEST_F (PresetFilesTest, OnlyRegularFilesAreListedAndNamesThatAreNotUtf8StillLoad)
{
    // Paths are kept as byte strings, because some names below are not valid UTF-8 and must reach
    // the system calls unchanged. The trailing slash lets a raw name be appended directly.
    const auto folder = ownFolder().getFullPathName().toStdString() + "/";
    const auto outside = presets.root.getFullPathName().toStdString() + "/";
    // The name inside the file differs from the file's own name, so the test can tell that after
    // loading the current name comes from the XML and not from the listing.
    const auto presetText = [] (const char* name, int feedback)
    {
        return "<LarchmerePreset product=\"Larchmere Tape Delay\" name=\"" + std::string (name) + "\"><Parameters>" +
               param (id::delayFeedback, juce::String (feedback)).toStdString() + "</Parameters></LarchmerePreset>";
    };
    const auto writeRaw = [] (const std::string& path, const std::string& text)
    { return bool (std::ofstream (path, std::ios::binary) << text); };
    const auto utf8 = [] (const char* text) { return juce::String::fromUTF8 (text, int (std::strlen (text))); };

    struct Entry
    {
        std::string rawName;
        std::function<bool (const std::string& path)> make;
        const char* listedAs; // nullptr: not listed
        const char* loadsAs;  // the current name after loading; nullptr: refused
    };
    // The initial letters run from A to H because the expected names are collected in array order
    // and compared with a sorted list. A new entry has to be placed where it would sort.
    const Entry entries[] = {
        { "A fifo.larchmere-preset",
          [] (const std::string& p) { return mkfifo (p.c_str(), 0600) == 0; },
          nullptr,
          nullptr },
        { "B zero.larchmere-preset",
          [] (const std::string& p) { return symlink ("/dev/zero", p.c_str()) == 0; },
          nullptr,
          nullptr },
        { "C folder.larchmere-preset",
          [] (const std::string& p) { return mkdir (p.c_str(), 0700) == 0; },
          nullptr,
          nullptr },
        { "D link to a fifo.larchmere-preset",
          [&] (const std::string& p) {
              // The FIFO itself lies in the presets root, outside the listed folder. The link has
              // to be followed to find out that its target is not a regular file.
              return mkfifo ((outside + "fifo").c_str(), 0600) == 0 &&
                     symlink ((outside + "fifo").c_str(), p.c_str()) == 0;
          },
          nullptr,
          nullptr },
        { "E dangling.larchmere-preset",
          [&] (const std::string& p) { return symlink ((outside + "absent").c_str(), p.c_str()) == 0; },
          nullptr,
          nullptr },
        { "F caf\xe9 cr\xe8me.larchmere-preset",
          [&] (const std::string& p) { return writeRaw (p, presetText ("Latin-1", 33)); },
          "F caf\xef\xbf\xbd cr\xef\xbf\xbdme",
          "Latin-1" },
        { "G linked.larchmere-preset",
          [&] (const std::string& p)
          {
              return writeRaw (outside + "real", presetText ("Linked", 55)) &&
                     symlink ((outside + "real").c_str(), p.c_str()) == 0;
          },
          "G linked",
          "Linked" },
        // Two names that read the same: neither can be told from the other,
        // so neither is opened.
        { "H twin\xe9.larchmere-preset",
          [&] (const std::string& p) { return writeRaw (p, presetText ("Twin", 11)); },
          "H twin\xef\xbf\xbd",
          nullptr },
        { "H twin\xe8.larchmere-preset",
          [&] (const std::string& p) { return writeRaw (p, presetText ("Twin", 12)); },
          "H twin\xef\xbf\xbd",
          nullptr },
    };

    ASSERT_TRUE (ownFolder().createDirectory());
    // Cleaning up in a destructor means it also runs when an ASSERT leaves the test early. The
    // object is declared after the array it points into, so it is destroyed while those entries
    // still exist.
    struct RemoveEntries
    {
        const Entry* first;
        const Entry* last;
        std::string folder;
        ~RemoveEntries()
        {
            // Unlinking removes a link and not its target, and it fails on a folder, which rmdir
            // then takes. For an entry that was never made both calls fail, and that is harmless.
            for (auto* e = first; e != last; ++e)
                if (unlink ((folder + e->rawName).c_str()) != 0)
                    rmdir ((folder + e->rawName).c_str());
        }
    } removeEntries { std::begin (entries), std::end (entries), folder };

    juce::StringArray expectedNames;
    for (const auto& entry : entries)
    {
        ASSERT_TRUE (entry.make (folder + entry.rawName)) << entry.rawName;
        if (entry.listedAs != nullptr)
            expectedNames.add (utf8 (entry.listedAs));
    }
    EXPECT_EQ (listedNames ("User"), expectedNames);

    for (const auto& entry : entries)
    {
        SCOPED_TRACE (entry.rawName);
        setPlainValue (processor, id::delayFeedback, 61.0f);
        // This puts the current name back to "Default", so that a refused load cannot be mistaken
        // for the success of the entry before it.
        manager().applyFactory (0);
        // Listed entries are opened by the path the list gives, the others by
        // their own (plain ASCII) names.
        const auto path = entry.listedAs != nullptr ? ownFolder().getFullPathName() + "/" + utf8 (entry.listedAs) +
                                                          PresetManager::presetFileExtension
                                                    : juce::String (folder + entry.rawName);
        // For the names that are not UTF-8, no file with exactly this path exists: the replacement
        // characters stand where other bytes are on disk. The manager has to match the readable
        // name to a real entry, which works for one candidate and is refused for the twins.
        EXPECT_EQ (manager().loadPresetFile (juce::File (path)), entry.loadsAs != nullptr);
        EXPECT_EQ (manager().getCurrentPreset().getSnapshot().name,
                   entry.loadsAs != nullptr ? entry.loadsAs : "Default");
    }

    // Stepping on from the last factory preset meets every entry in turn and
    // stops only at the two that load, then wraps round to the first preset.
    manager().applyFactory (kNumFactoryPresets - 1);
    juce::StringArray visited;
    // The four listed files sit at indexes 19 to 22. The steps go from 18 to 19, then to 20, and
    // the third tries the twins at 21 and 22 before it arrives at 0.
    for (int step = 0; step < 3; ++step)
    {
        manager().stepPreset (+1);
        visited.add (manager().getCurrentPreset().getSnapshot().name);
    }
    EXPECT_EQ (visited, juce::StringArray ({ "Latin-1", "Linked", "Default" }));
}

TEST_F (PresetFilesTest, DeleteRemovesOnlyFilesInsideTheOwnFolder)
{
    ASSERT_EQ (manager().savePreset ("Current"), "");
    ASSERT_EQ (manager().savePreset ("Other"), "");
    // Saving "Other" made it the current preset, so "Current" is loaded back before the deletions.
    // The two saves also raised the callback count, hence the reset.
    ASSERT_TRUE (manager().loadPresetFile (ownFolder().getChildFile ("Current.larchmere-preset")));
    presetChangedCalls = 0;

    // Another file: the current preset stays.
    const PresetEntry other { "Other",
                              -1,
                              ownFolder().getChildFile ("Other.larchmere-preset").getFullPathName(),
                              "User" };
    EXPECT_EQ (manager().deletePresetFile (other), "");
    EXPECT_FALSE (juce::File (other.file).exists());
    EXPECT_EQ (manager().getCurrentPreset().getSnapshot().name, "Current");
    // The change is reported even though the current preset is the same, because the list has
    // become shorter.
    EXPECT_EQ (presetChangedCalls, 1);

    // An already vanished file counts as deleted.
    EXPECT_EQ (manager().deletePresetFile (other), "");

    // The current file: no current preset afterwards.
    const PresetEntry current { "Current",
                                -1,
                                ownFolder().getChildFile ("Current.larchmere-preset").getFullPathName(),
                                "User" };
    EXPECT_EQ (manager().deletePresetFile (current), "");
    // Deleting the file behind the current preset clears both its name and its path, so nothing
    // goes on pointing to a file that is gone.
    EXPECT_EQ (manager().getCurrentPreset().getSnapshot().name, "");
    EXPECT_EQ (manager().getCurrentPreset().getSnapshot().file, "");
    EXPECT_EQ (manager().getCurrentUserPresetFile(), "");
}

TEST_F (PresetFilesTest, DeleteRefusesEverythingOutsideTheOwnFolder)
{
    const auto sibling = writePreset (siblingFolder ("Reverb"), "Hall", "product=\"Larchmere Reverb\"", "", "");
    const auto outside = writeFile (presets.root, "precious.txt", "keep me");
    ownFolder().createDirectory();
    const auto linkedFolder = ownFolder().getChildFile ("linked");
    // Read as text, a path through this link lies inside the product's folder, but it leads back
    // to the presets root. Comparing path prefixes would let it through, so the real location has
    // to count.
    ASSERT_EQ (symlink (presets.root.getFullPathName().toRawUTF8(), linkedFolder.getFullPathName().toRawUTF8()), 0);
    ownFolder().getChildFile ("Sub").createDirectory();

    // The parent step and the link both lead to precious.txt, one by its text and the other on
    // disk. The rest are a sibling's file, folders, a relative name and an empty path, none of
    // which names a file inside the product's folder.
    const juce::String paths[] = {
        sibling.getFullPathName(),
        outside.getFullPathName(),
        ownFolder().getFullPathName() + "/../precious.txt",
        linkedFolder.getChildFile ("precious.txt").getFullPathName(),
        ownFolder().getChildFile ("Sub").getFullPathName(),
        ownFolder().getFullPathName(),
        "precious.txt",
        "",
    };
    for (const auto& path : paths)
    {
        SCOPED_TRACE (path.toStdString());
        // The message repeats the path exactly as it was given and does not resolve it first.
        EXPECT_EQ (manager().deletePresetFile ({ "x", -1, path, "User" }),
                   "Couldn't delete " + path + ". The folder may be read-only.");
    }
    // A factory entry has no file to delete. Only the fact of an error is checked, not its
    // wording.
    EXPECT_NE (manager().deletePresetFile ({ "Default", 0, {}, "Factory" }), "");

    EXPECT_TRUE (sibling.existsAsFile());
    EXPECT_TRUE (outside.existsAsFile());
    EXPECT_TRUE (ownFolder().getChildFile ("Sub").isDirectory());
    EXPECT_EQ (presetChangedCalls, 0);
}

TEST_F (PresetFilesTest, SteppingWrapsSkipsBrokenFilesAndReports)
{
    manager().applyFactory (kNumFactoryPresets - 1);
    manager().stepPreset (+1);
    EXPECT_EQ (manager().getCurrentPreset().getSnapshot().name, "Default");
    // Only the step is counted: applying the factory preset before it did not report anything.
    EXPECT_EQ (presetChangedCalls, 1);

    manager().stepPreset (-1);
    // No files exist yet, so stepping back from index 0 wraps to the last factory preset at 18.
    EXPECT_EQ (manager().getCurrentPreset().getSnapshot().name, "Octave Slap");

    // The files are written while the manager is in use, so the next step must see them without
    // being told. From 18 it tries the broken file at 19, fails, and stops at 20.
    writeFile (ownFolder(), "A broken.larchmere-preset", "<LarchmerePreset");
    writePreset (ownFolder(), "B good", "product=\"Larchmere Tape Delay\"", "", param (id::delayFeedback, "44"));
    manager().stepPreset (+1);
    EXPECT_EQ (manager().getCurrentPreset().getSnapshot().name, "B good");
    EXPECT_NEAR (plainValue (processor, id::delayFeedback), 44.0f, kPlainTolerance);

    // Without a current preset, -1 starts from the end of the list.
    ASSERT_EQ (manager().deletePresetFile (
                   { "B good", -1, ownFolder().getChildFile ("B good.larchmere-preset").getFullPathName(), "User" }),
               "");
    // The name sorts after "A broken", which makes this file the last entry and so the first one
    // that a step back from no current preset tries.
    writePreset (ownFolder(), "C last", "product=\"Larchmere Tape Delay\"", "", "");
    manager().stepPreset (-1);
    EXPECT_EQ (manager().getCurrentPreset().getSnapshot().name, "C last");
}

TEST_F (PresetFilesTest, SteppingThroughOnlyBrokenFilesChangesNothing)
{
    // This manager shares the processor's parameters but is given no factory presets. The
    // processor's own manager could not be used, since a step there would find a factory preset
    // that loads.
    PresetManager bare (processor.parameters,
                        migrateState,
                        currentStateVersion,
                        "Larchmere Tape Delay",
                        { "Larchmere Tape Delay" },
                        {},
                        presets.root);
    writeFile (ownFolder(), "broken.larchmere-preset", "garbage");
    int calls = 0;
    bare.onPresetChanged = [&calls] { ++calls; };
    // The search has to end after one pass through the list. With a single broken entry, a loop
    // that waited for a success would never return.
    bare.stepPreset (+1);
    EXPECT_EQ (bare.getCurrentPreset().getSnapshot().name, "");
    EXPECT_EQ (calls, 0);
}

TEST_F (PresetFilesTest, RestoredNameFallsBackToAPresetFileOfExactlyThatName)
{
    const auto file = writePreset (ownFolder(), "lo-fi echo", "product=\"Larchmere Tape Delay\"", "", "");
    // The state holds a preset name but no path, so the manager has to look for the file itself.
    // That is why the file is written first.
    restoreFromText (processor, "<Parameters stateVersion=\"13\" preset=\"lo-fi echo\"/>");
    EXPECT_EQ (manager().getCurrentPreset().getSnapshot().factoryIndex, -1);
    EXPECT_EQ (manager().getCurrentPreset().getSnapshot().file, file.getFullPathName());
    EXPECT_EQ (manager().getCurrentUserPresetFile(), file.getFullPathName());

    // Only the case differs, and that is enough to rule the file out. The restored name is still
    // shown, but no file is attached to it.
    restoreFromText (processor, "<Parameters stateVersion=\"13\" preset=\"LO-FI ECHO\"/>");
    EXPECT_EQ (manager().getCurrentPreset().getSnapshot().name, "LO-FI ECHO");
    EXPECT_EQ (manager().getCurrentPreset().getSnapshot().file, "");
}
} // namespace
