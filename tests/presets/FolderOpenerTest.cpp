// "Show presets folder" starts the desktop's opener. Here a stand-in shell
// script plays the opener and writes down what it was given: the folder as
// one argument, whether a descriptor the host left open without
// close-on-exec reached it, and its session. Once it exits, it must not stay
// behind as a zombie.

#include "presets/bar/FolderOpener.h"
#include "helpers/Emulator.h"

#include "helpers/ScratchFolder.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using larchmere::presets::FolderOpener;

constexpr int kWaitMs = 10000;
constexpr int kTurnMs = 20;
constexpr int kHighDescriptor = 50;

class FolderOpenerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Quotes, a space and "$(...)" would all misbehave in a shell command line.
        ASSERT_TRUE (folder.createDirectory());
    }

    // The stand-in reports into the folder it is given, then exits.
    juce::File writeStandIn (int watchedDescriptor)
    {
        const auto script = scratch.getChildFile ("stand-in-opener");
        const auto fd = juce::String (watchedDescriptor);
        script.replaceWithText ("#!/bin/sh\n"
                                "if [ -e /proc/$$/fd/" +
                                    fd +
                                    " ]; then echo inherited; else echo closed; fi > \"$1/report.tmp\"\n"
                                    "cut -d' ' -f6 /proc/$$/stat >> \"$1/report.tmp\"\n"
                                    "echo $# >> \"$1/report.tmp\"\n"
                                    "mv \"$1/report.tmp\" \"$1/report\"\n",
                                false,
                                false,
                                "\n");
        EXPECT_TRUE (script.setExecutePermission (true));
        return script;
    }

    // Lets the message loop run until `done` holds or the wait is over.
    template <typename Condition>
    static bool runLoopUntil (Condition done)
    {
        for (int waited = 0; waited < kWaitMs && ! done(); waited += kTurnMs)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (kTurnMs);
        return done();
    }

    const larchmere::test::ScratchFolder scratchFolder { "opener" };
    const juce::File scratch = scratchFolder.folder;
    const juce::File folder = scratch.getChildFile ("it's a $(touch pwned) folder");
};

TEST_F (FolderOpenerTest, OpenerGetsThePathAloneInItsOwnSessionAndIsReaped)
{
    // As a host's audio device or project file would be: open, without
    // close-on-exec. Moved up high, clear of the descriptor the shell reads
    // its script from.
    const auto opened = ::open ("/dev/null", O_RDONLY);
    ASSERT_GE (opened, 3);
    const auto hostDescriptor = ::fcntl (opened, F_DUPFD, kHighDescriptor);
    ::close (opened);
    ASSERT_GE (hostDescriptor, kHighDescriptor);

    const auto child = FolderOpener (writeStandIn (hostDescriptor).getFullPathName()).open (folder);
    ::close (hostDescriptor);
    ASSERT_GT (child, 0);

    const auto report = folder.getChildFile ("report");
    ASSERT_TRUE (runLoopUntil ([&] { return report.existsAsFile(); })) << "the stand-in never reported";
    juce::StringArray lines;
    lines.addLines (report.loadFileAsString().trim());
    ASSERT_EQ (lines.size(), 3) << report.loadFileAsString();
    EXPECT_EQ (lines[0], "closed");
    EXPECT_EQ (lines[1], juce::String (child)) << "session";
    EXPECT_EQ (lines[2], "1") << "argument count";
    EXPECT_FALSE (scratch.getChildFile ("pwned").exists());
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned").exists());

    // Once the stand-in has exited the reaper collects it: it is then no
    // child of ours, where an unreaped one would still be a zombie.
    const auto processEntry = juce::File ("/proc/" + juce::String (child));
    EXPECT_TRUE (runLoopUntil ([&] { return ! processEntry.exists(); })) << "still a zombie";
    errno = 0;
    EXPECT_EQ (waitpid (pid_t (child), nullptr, WNOHANG), -1);
    EXPECT_EQ (errno, ECHILD);
}

TEST_F (FolderOpenerTest, MissingOpenerStartsNothing)
{
    EXPECT_EQ (FolderOpener ("").open (folder), -1);
    if (larchmere::test::kUnderEmulation)
        GTEST_SKIP() << "a missing program: the emulator runs the C library's spawn as a plain fork, so the "
                        "failed exec comes back as a child's exit instead of an error from the spawn";
    EXPECT_EQ (FolderOpener (scratch.getChildFile ("no-such-opener").getFullPathName()).open (folder), -1);
}
} // namespace
