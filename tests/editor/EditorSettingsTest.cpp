#include "helpers/JuceTestSupport.h"
#include "helpers/ScratchEditorSettings.h"

#include "editor/EditorSettings.h"

#include <gtest/gtest.h>

using larchmere::EditorSettings;

TEST (EditorSettings, LivesBesideThePresetsInTheApplicationDataFolder)
{
    const auto expected = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("Larchmere DSP")
                              .getChildFile ("Settings.xml");
    EXPECT_EQ (EditorSettings::defaultFile(), expected);
    EXPECT_EQ (EditorSettings::fileOptions().storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_FALSE (EditorSettings::fileOptions().ignoreCaseOfKeyNames);
}

TEST (EditorSettings, ReadsNothingStoredAsZero)
{
    larchmere::test::ScratchEditorSettings scratch;
    EXPECT_EQ (EditorSettings::getInstance().getWindowSizePercent(), 0);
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
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildByAttribute ("name", "windowSize")->getIntAttribute ("val"), 150);
}

TEST (EditorSettings, AnUnreadableFileReadsAsNothingStored)
{
    larchmere::test::ScratchEditorSettings scratch;
    ASSERT_TRUE (scratch.file().replaceWithText ("<PROPERTIES><VALUE name=\"windowSize\""));
    EditorSettings::useFile (scratch.file());
    EXPECT_EQ (EditorSettings::getInstance().getWindowSizePercent(), 0);
}
