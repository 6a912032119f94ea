// Saving over an existing preset when the save cannot finish: the old file
// must stay byte for byte as it was, no half-written file may be left in the
// folder, and the user gets the message to show. The failures are ones that
// stop root too (the tests run as root in CI, where permission bits stop
// nothing): no temporary file can be created, a write cut short part-way
// by a file-size limit, and a presets folder whose path is taken by a file.

#include "helpers/PluginStateHelpers.h"

#include "state/ParameterIds.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/resource.h>

namespace
{
using namespace larchmere;
using namespace larchmere::test;

constexpr const char* kPresetName = "Keep Me";

// Files written by this process stop growing at `bytes` until the limit is
// lifted again; the signal that would end the process is ignored meanwhile,
// so the write simply comes up short.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &saved);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        auto limited = saved;
        limited.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limited);
    }
    ~ScopedFileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &saved);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit saved {};
    void (*previousHandler) (int) = SIG_DFL;
};

// No file can be opened until the limit is lifted again: every open fails
// as it does for a process that has run out of descriptors.
class ScopedNoNewFiles
{
public:
    ScopedNoNewFiles()
    {
        getrlimit (RLIMIT_NOFILE, &saved);
        auto limited = saved;
        limited.rlim_cur = 0;
        setrlimit (RLIMIT_NOFILE, &limited);
    }
    ~ScopedNoNewFiles() { setrlimit (RLIMIT_NOFILE, &saved); }

private:
    rlimit saved {};
};

struct FailureCase
{
    const char* name;
    // Puts the cause of the failure in place for the next save of the preset
    // file given; the object returned removes it again when released.
    std::function<std::shared_ptr<void> (const juce::File& presetFile)> cause;
};

class PresetSaveFailureTest : public ::testing::TestWithParam<FailureCase>
{
protected:
    void SetUp() override { manager().setPresetsRoot (presets.root); }

    presets::PresetManager& manager() { return processor.presetManager; }
    juce::File ownFolder() const { return presets.root.getChildFile ("Tape Delay"); }
    juce::File presetFile() const
    {
        return ownFolder().getChildFile (juce::String (kPresetName) + ".larchmere-preset");
    }

    ScratchPresetsRoot presets;
    LarchmereEffectsAudioProcessor processor;
};

TEST_P (PresetSaveFailureTest, KeepsTheOldPresetAndSaysWhy)
{
    setPlainValue (processor, ParameterIds::delayFeedback, 30.0f);
    ASSERT_EQ (manager().savePreset (kPresetName), "");
    const auto file = presetFile();
    const auto oldText = file.loadFileAsString();

    setPlainValue (processor, ParameterIds::delayFeedback, 90.0f);
    juce::String message;
    {
        const auto cause = GetParam().cause (file);
        message = manager().savePreset (kPresetName);
    }

    EXPECT_EQ (message, "Couldn't save " + file.getFullPathName() + ". The folder may be read-only.");
    EXPECT_EQ (file.loadFileAsString(), oldText);
    EXPECT_EQ (ownFolder().findChildFiles (juce::File::findFiles, false, "*").size(), 1)
        << "no half-written file left beside the preset";

    // Once the cause is gone, the same save goes through.
    EXPECT_EQ (manager().savePreset (kPresetName), "");
    EXPECT_NE (file.loadFileAsString(), oldText);
}

INSTANTIATE_TEST_SUITE_P (RootProofFailures,
                          PresetSaveFailureTest,
                          ::testing::Values (FailureCase { "NoTemporaryFileCanBeCreated",
                                                           [] (const juce::File&) -> std::shared_ptr<void>
                                                           { return std::make_shared<ScopedNoNewFiles>(); } },
                                             // A preset file is close to a kilobyte; the write stops after 256 bytes.
                                             FailureCase { "WriteCutShortPartWay",
                                                           [] (const juce::File&) -> std::shared_ptr<void>
                                                           { return std::make_shared<ScopedFileSizeLimit> (256); } }),
                          [] (const ::testing::TestParamInfo<FailureCase>& testInfo)
                          { return std::string (testInfo.param.name); });

TEST_F (PresetSaveFailureTest, PresetsFolderPathTakenByAFileIsReported)
{
    ASSERT_TRUE (ownFolder().replaceWithText ("not a folder"));

    EXPECT_EQ (manager().savePreset (kPresetName), "Couldn't create " + ownFolder().getFullPathName());
    EXPECT_EQ (ownFolder().loadFileAsString(), "not a folder");
}
} // namespace
