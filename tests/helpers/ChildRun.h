#pragma once

// Starts a program as a child process and waits for it within a bound:
// its output (stdout and stderr together) is read as it comes, so a chatty
// child cannot block on a full pipe, and a child still running when the
// bound runs out is killed together with everything it started (it runs in
// a process group of its own, so a shell's background job goes too).
//
// A program this build made is started through builtProgram(), which puts
// the launcher named by LARCHMERE_TEST_LAUNCHER (words split at spaces, for
// example an emulator for a cross build) in front of it.

#include "helpers/Emulator.h"

#include <juce_core/juce_core.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace larchmere::test
{
struct ChildRun
{
    int exitCode = -1; // the signal's number + 128 when a signal ended it, as shells report it
    juce::String output;
    bool started = false;
    bool finishedInTime = false;
};

// `program` and its arguments, with the launcher (if any) in front.
inline juce::StringArray builtProgram (const juce::String& program, const juce::StringArray& arguments = {})
{
    juce::StringArray command;
    if (const char* launcher = std::getenv ("LARCHMERE_TEST_LAUNCHER"))
        command.addTokens (launcher, " ", "");
    command.removeEmptyStrings();
    // In a cross build, the build's emulator too (helpers/Emulator.h).
    command.addArray (builtProgramCommand (program, arguments));
    return command;
}

namespace detail
{
inline int statusToExitCode (int status)
{
    if (WIFEXITED (status))
        return WEXITSTATUS (status);
    if (WIFSIGNALED (status))
        return 128 + WTERMSIG (status);
    return -1;
}

// Only what is safe between fork and exec in a process with other threads:
// the argument list is made before the fork.
[[noreturn]] inline void startChild (char* const* argv, int outputPipe[2])
{
    ::setpgid (0, 0);
    ::dup2 (outputPipe[1], STDOUT_FILENO);
    ::dup2 (outputPipe[1], STDERR_FILENO);
    ::close (outputPipe[0]);
    ::close (outputPipe[1]);
    ::execvp (argv[0], argv);
    ::_exit (127);
}
} // namespace detail

inline ChildRun runChild (const juce::StringArray& command, int timeoutMs)
{
    ChildRun run;
    std::vector<std::string> words;
    for (const auto& word : command)
        words.push_back (word.toStdString());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back (word.data());
    argv.push_back (nullptr);

    int outputPipe[2];
    if (command.isEmpty() || ::pipe2 (outputPipe, O_CLOEXEC) != 0)
        return run;
    const auto child = ::fork();
    if (child < 0)
    {
        ::close (outputPipe[0]);
        ::close (outputPipe[1]);
        return run;
    }
    if (child == 0)
        detail::startChild (argv.data(), outputPipe);
    ::setpgid (child, child); // also here, so the group exists before any kill below
    ::close (outputPipe[1]);
    run.started = true;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    juce::MemoryOutputStream output;
    for (;;)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd readable { outputPipe[0], POLLIN, 0 };
        const auto ready = ::poll (&readable, 1, int (left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char buffer[4096];
        const auto got = ::read (outputPipe[0], buffer, sizeof (buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
        {
            run.finishedInTime = true; // every writer has closed the pipe
            break;
        }
        output.write (buffer, size_t (got));
    }
    ::close (outputPipe[0]);

    int status = 0;
    if (run.finishedInTime)
    {
        // The pipe closes as the child exits; allow it the rest of the bound to be reaped.
        while (::waitpid (child, &status, WNOHANG) == 0)
        {
            if (std::chrono::steady_clock::now() >= deadline)
            {
                run.finishedInTime = false;
                break;
            }
            ::usleep (1000);
        }
    }
    if (! run.finishedInTime)
    {
        ::kill (-child, SIGKILL);
        ::waitpid (child, &status, 0);
    }
    run.output = output.toString();
    run.exitCode = run.finishedInTime ? detail::statusToExitCode (status) : -1;
    return run;
}

// A command as words a shell reads back exactly: each in single quotes.
inline juce::String quotedForShell (const juce::StringArray& command)
{
    juce::StringArray quoted;
    for (const auto& word : command)
        quoted.add ("'" + word.replace ("'", "'\\''") + "'");
    return quoted.joinIntoString (" ");
}

// A shell command line, bounded the same way.
inline ChildRun runShell (const juce::String& script, int timeoutMs)
{
    return runChild ({ "/bin/sh", "-c", script }, timeoutMs);
}
} // namespace larchmere::test
