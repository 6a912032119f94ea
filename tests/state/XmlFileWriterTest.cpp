// Writing an XML file whole (a preset here): the temporary file of a save is
// always a new file, so a symbolic link or a folder planted where a save used
// to put its temporary file (".<preset file name>.saving") cannot redirect or
// block the write, and a link at the file's own name is replaced, never
// written through.

#include "helpers/PluginStateHelpers.h"

#include "state/XmlFileWriter.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
using namespace larchmere::test;
using larchmere::XmlFileWriter;

constexpr const char* kPresetFileName = "Trap.larchmere-preset";
constexpr const char* kVictimText = "the user's own file";

struct Planting
{
    const char* what;
    const char* plantedName; // in the presets folder
    bool victimExists;       // a link to an existing file, or a dangling one
    bool asFolder;           // a folder instead of a link
};

TEST (XmlFileWriterTest, PlantedLinksAreNeverFollowedAndPlantedFoldersDoNotBlock)
{
    const Planting plantings[] = {
        { "link at the old temporary name", ".Trap.larchmere-preset.saving", true, false },
        { "dangling link at the old temporary name", ".Trap.larchmere-preset.saving", false, false },
        { "folder at the old temporary name", ".Trap.larchmere-preset.saving", false, true },
        { "link at the preset's own name", kPresetFileName, true, false },
    };

    for (const auto& planting : plantings)
    {
        SCOPED_TRACE (planting.what);
        ScratchPresetsRoot scratch;
        const auto folder = scratch.root.getChildFile ("Tape Delay");
        ASSERT_TRUE (folder.createDirectory());
        const auto victim = scratch.root.getChildFile ("victim.txt");
        if (planting.victimExists)
        {
            ASSERT_TRUE (victim.replaceWithText (kVictimText));
        }

        const auto planted = folder.getChildFile (planting.plantedName);
        if (planting.asFolder)
        {
            ASSERT_TRUE (planted.createDirectory());
        }
        else
        {
            ASSERT_EQ (symlink (victim.getFullPathName().toRawUTF8(), planted.getFullPathName().toRawUTF8()), 0);
        }

        juce::XmlElement document ("LarchmerePreset");
        document.setAttribute ("name", "Trap");
        const auto target = folder.getChildFile (kPresetFileName);
        ASSERT_TRUE (XmlFileWriter::write (document, target));

        EXPECT_FALSE (target.isSymbolicLink());
        EXPECT_TRUE (target.loadFileAsString().contains ("name=\"Trap\""));
        if (planting.victimExists)
        {
            EXPECT_EQ (victim.loadFileAsString(), kVictimText);
        }
        else
        {
            EXPECT_FALSE (victim.exists()) << "a dangling link was followed and its target created";
        }

        // Nothing is left behind but the target and whatever was planted
        // beside it.
        auto names = juce::StringArray();
        for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (file.getFileName());
        names.sort (false);
        const auto expected = planted == target ? juce::StringArray ({ kPresetFileName })
                                                : juce::StringArray ({ planting.plantedName, kPresetFileName });
        EXPECT_EQ (names, expected);
    }
}
} // namespace
