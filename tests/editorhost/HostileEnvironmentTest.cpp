// Names from the machine reach the framework before any of our code: HOME,
// the font folders the framework scans when the editor first draws text (and
// every file name in them), and the user's folder list. Here HOME and the
// font files hold malformed UTF-8 and the folder list is a FIFO, and the
// built VST3 opens its editor in a process of its own (the font folders are
// scanned once per process). Built with AddressSanitizer, a byte written past
// a block stops that process; a read that blocks keeps it from finishing.

#include "helpers/BuiltPlugin.h"
#include "helpers/Emulator.h"
#include "helpers/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr const char* kChildVariable = "LARCHMERE_HOSTILE_ENVIRONMENT_CHILD";
constexpr const char* kChildFinished = "hostile environment: editor opened and closed";
// Loading the instrumented bundle and opening its editor take a few seconds;
// a blocking read never finishes.
constexpr int kChildBoundMs = 120000;
constexpr int kOpenMs = 200;

// Overlong forms (one decodes to a null), a cut sequence and a lone
// continuation byte, repeated so that a wrong count is large.
std::string malformedName()
{
    std::string name;
    for (int i = 0; i < 16; ++i)
        name += "\xE0\x80\x81\xC0\x80\xE2\x82\x80";
    return name;
}

// Made with the system's calls, not the framework's: the framework's
// handling of these names is what is under test.
void makeFolder (const std::string& path)
{
    std::filesystem::create_directories (path);
}

void makeFile (const std::string& path)
{
    std::ofstream (path) << "not a font";
}

class EnvironmentVariable
{
public:
    EnvironmentVariable (const char* nameIn, const std::string& value) : name (nameIn)
    {
        if (const char* previous = std::getenv (name))
            saved = previous, hadValue = true;
        setenv (name, value.c_str(), 1);
    }

    ~EnvironmentVariable()
    {
        if (hadValue)
            setenv (name, saved.c_str(), 1);
        else
            unsetenv (name);
    }

private:
    const char* name;
    std::string saved;
    bool hadValue = false;
};
} // namespace

TEST (HostileEnvironment, EditorOpensWithMalformedNamesInHomeAndFontsAndAFifoForUserFolders)
{
    if (std::getenv (kChildVariable) != nullptr)
        GTEST_SKIP() << "(this is the child)";

    const larchmere::test::ScratchFolder scratchFolder { "hostile" };
    const std::filesystem::path scratch = scratchFolder.folder.getFullPathName().toStdString();
    const auto home = (scratch / ("home-" + malformedName())).string();
    for (const auto* fonts : { "/.local/share/fonts/", "/.fonts/" })
    {
        makeFolder (home + fonts + malformedName());
        makeFile (home + fonts + malformedName() + ".ttf");
    }
    makeFolder (home + "/.config");
    ASSERT_EQ (::mkfifo ((home + "/.config/user-dirs.dirs").c_str(), 0600), 0);

    juce::ChildProcess child;
    {
        EnvironmentVariable childMarker (kChildVariable, "1");
        EnvironmentVariable homeVariable ("HOME", home);
        EnvironmentVariable keepHome ("LARCHMERE_TEST_KEEP_HOME", "1");
        EnvironmentVariable fonts ("JUCE_FONT_PATH", "");
        EnvironmentVariable dataHome ("XDG_DATA_HOME", "");
        ASSERT_TRUE (child.start (larchmere::test::builtProgramCommand (
            juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
            { "--gtest_filter=HostileEnvironmentChild.*" })));
    }
    const auto finished = child.waitForProcessToFinish (kChildBoundMs);
    if (! finished)
        child.kill();
    const auto output = finished ? child.readAllProcessOutput() : juce::String();

    ASSERT_TRUE (finished) << "the editor did not open within " << kChildBoundMs / 1000 << " s (a blocking read)";
    EXPECT_TRUE (output.contains (kChildFinished)) << output;
    EXPECT_EQ (child.getExitCode(), 0u) << output;
}

TEST (HostileEnvironmentChild, OpensAndClosesTheEditor)
{
    if (std::getenv (kChildVariable) == nullptr)
        GTEST_SKIP() << "runs as the child of HostileEnvironment.*";

    auto plugin = larchmere::test::loadBuiltVst3();
    ASSERT_NE (plugin.instance, nullptr) << plugin.error;
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (kOpenMs);
    }
    plugin.instance.reset();
    std::printf ("%s\n", kChildFinished);
    std::fflush (stdout);
}
