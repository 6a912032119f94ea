/*
 * Exercises the store for the editor's window size through its one shared instance, with a scratch
 * file in place of the user's own. A ScratchEditorSettings has to be built before getInstance() is
 * used, because the tests read and write through the shared instance and then look for the result
 * in that scratch file. Tests that need particular content plant it first, call useFile on the
 * same path and only then read. What was saved is checked on disk as well as through the instance,
 * so a value held only in memory does not pass.
 */
#include "helpers/JuceTestSupport.h"
#include "helpers/ScratchEditorSettings.h"

#include "editor/EditorSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using larchmere::EditorSettings;

TEST (EditorSettings, LivesBesideThePresetsInTheApplicationDataFolder)
{
    const auto expected = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("Larchmere DSP")
                              .getChildFile ("Settings.xml");
    // Compares paths only; nothing is opened, so the user's real settings stay untouched.
    EXPECT_EQ (EditorSettings::defaultFile(), expected);
    EXPECT_EQ (EditorSettings::fileOptions().storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_FALSE (EditorSettings::fileOptions().ignoreCaseOfKeyNames);
}

TEST (EditorSettings, ReadsNothingStoredAsZero)
{
    larchmere::test::ScratchEditorSettings scratch;
    EXPECT_EQ (EditorSettings::getInstance().getWindowSizePercent(), 0);
    // Getting the size has to work without a file: 0 stands for "nothing stored", and asking must
    // leave the disk as it was.
    EXPECT_FALSE (scratch.file().exists()) << "reading must not create the file";
}

TEST (EditorSettings, WritesTheChosenSizeAtOnce)
{
    larchmere::test::ScratchEditorSettings scratch;
    EditorSettings::getInstance().setWindowSizePercent (150);

    // No message loop runs here, so a delayed save would not have happened yet.
    ASSERT_TRUE (scratch.file().existsAsFile());
    EXPECT_EQ (scratch.storedWindowSize(), 150);
    const auto xml = juce::parseXML (scratch.file());
    // Fatal, because the next line dereferences the parsed document.
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildByAttribute ("name", "windowSize")->getIntAttribute ("val"), 150);
}

TEST (EditorSettings, AnUnreadableFileReadsAsNothingStored)
{
    larchmere::test::ScratchEditorSettings scratch;
    // The text stops inside a tag, so no complete element can be parsed from it although the key's
    // name is there.
    ASSERT_TRUE (scratch.file().replaceWithText ("<PROPERTIES><VALUE name=\"windowSize\""));
    EditorSettings::useFile (scratch.file());
    EXPECT_EQ (EditorSettings::getInstance().getWindowSizePercent(), 0);
}

// The settings file sits where users unpack preset packs, so its bytes are
// outside input: whatever stands at its name is read without blocking, gives
// a size only where a well-formed entry holds one, and the next save replaces
// it with a whole file.
TEST (EditorSettings, WhateverStandsAtTheFileNameIsReadSafelyAndReplacedBySaving)
{
    using Plant = std::function<bool (const std::string& path)>;
    // The text is captured by value because the returned function is kept in the table and runs
    // long after this call has ended.
    auto bytes = [] (std::string text) -> Plant {
        return [text] (const std::string& path)
        { return juce::File (path).replaceWithData (text.data(), text.size()); };
    };
    const std::string entry = "<VALUE name=\"windowSize\" val=\"150\"/>";
    struct Case
    {
        const char* what;
        Plant plant;
        int expectedPercent;
        // False for the folder alone: there the size is still expected back from the instance, but
        // no file is looked for on disk.
        bool replacedBySaving;
    };
    // The rows that hold the good entry and still expect 0 show that the document is refused as a
    // whole, for its root, its size or its structure. The value in the second row is split after
    // \xE0 because a hex escape takes every hex digit that follows, so "150" would become part of
    // it. Opening a FIFO for reading normally waits for a writer, and /dev/zero never ends, so a
    // careless read there would hang the test instead of failing it.
    const Case cases[] = {
        { "well-formed entry beside one with an overlong form in its name",
          bytes ("<PROPERTIES><VALUE name=\"x\xC0\xAF\" val=\"1\"/>" + entry + "</PROPERTIES>"),
          150,
          true },
        { "lone lead byte before ASCII in the value",
          bytes ("<PROPERTIES><VALUE name=\"windowSize\" val=\"\xE0"
                 "150\"/></PROPERTIES>"),
          0,
          true },
        { "processing instruction inside an element before text",
          bytes ("<PROPERTIES><?x y?>text" + entry + "</PROPERTIES>"),
          0,
          true },
        { "number no int holds",
          bytes ("<PROPERTIES><VALUE name=\"windowSize\" val=\"99999999999999999999\"/></PROPERTIES>"),
          0,
          true },
        { "exponent no int holds",
          bytes ("<PROPERTIES><VALUE name=\"windowSize\" val=\"1e99999999999\"/></PROPERTIES>"),
          0,
          true },
        { "another document", bytes ("<STATE>" + entry + "</STATE>"), 0, true },
        { "far larger than any settings file",
          bytes ("<PROPERTIES>" + entry + std::string (100000, ' ') + "</PROPERTIES>"),
          0,
          true },
        { "FIFO", [] (const std::string& path) { return mkfifo (path.c_str(), 0600) == 0; }, 0, true },
        { "link to a device",
          [] (const std::string& path) { return symlink ("/dev/zero", path.c_str()) == 0; },
          0,
          true },
        { "folder", [] (const std::string& path) { return mkdir (path.c_str(), 0700) == 0; }, 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        larchmere::test::ScratchEditorSettings scratch;
        ASSERT_TRUE (c.plant (scratch.file().getFullPathName().toStdString()));
        EditorSettings::useFile (scratch.file());
        EXPECT_EQ (EditorSettings::getInstance().getWindowSizePercent(), c.expectedPercent);

        // 125 appears in none of the planted entries, so reading it back can only be the result of
        // this call.
        EditorSettings::getInstance().setWindowSizePercent (125);
        EXPECT_EQ (EditorSettings::getInstance().getWindowSizePercent(), 125);
        if (c.replacedBySaving)
        {
            EXPECT_EQ (scratch.storedWindowSize(), 125);
        }
    }
}

TEST (EditorSettings, SavingKeepsEntriesItDoesNotKnow)
{
    larchmere::test::ScratchEditorSettings scratch;
    ASSERT_TRUE (scratch.file().replaceWithText (
        "<PROPERTIES><VALUE name=\"somethingLater\" val=\"on\"/><VALUE name=\"windowSize\" val=\"75\"/></PROPERTIES>"));
    EditorSettings::useFile (scratch.file());
    EXPECT_EQ (EditorSettings::getInstance().getWindowSizePercent(), 75);

    EditorSettings::getInstance().setWindowSizePercent (200);
    // A separate reader with the same options sees what is on disk, not what the shared instance
    // remembers.
    juce::PropertiesFile reader (scratch.file(), EditorSettings::fileOptions());
    EXPECT_EQ (reader.getIntValue (EditorSettings::kWindowSizeKey), 200);
    EXPECT_EQ (reader.getValue ("somethingLater"), "on");
}
