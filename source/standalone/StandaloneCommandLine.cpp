/*
 * Sorts the arguments into three outcomes by precedence: an answer to help or version, a refusal,
 * or starting the app. Nothing is printed here; the caller writes the text and exits with the
 * code.
 */
#include "StandaloneCommandLine.h"

StandaloneCommandLine::Outcome StandaloneCommandLine::parse (const juce::StringArray& arguments)
{
    // --help wins over everything after it, as it does for larchmere-render.
    for (const auto& argument : arguments)
    {
        if (argument == "--help" || argument == "-h")
            return { false, usage(), 0 };
        if (argument == "--version")
            return { false, versionLine(), 0 };
    }
    // A second loop, so that the first has searched the whole list: "--bogus --version" prints the
    // version with status 0. A lone "-" is too short to count as an option and is refused below as
    // a file name.
    for (const auto& argument : arguments)
        if (argument.startsWith ("-") && argument.length() > 1)
            return { false, "Unknown option " + argument + ". Try --help.", kExitUsage };
    if (! arguments.isEmpty())
        return { false, "larchmere-tape-delay takes no file names. Try --help.", kExitUsage };
    // Reached only with no arguments; the default Outcome starts the app.
    return {};
}

juce::String StandaloneCommandLine::usage()
{
    return R"(Usage: larchmere-tape-delay [options]

Opens Larchmere Tape Delay in a window of its own, between an audio input
and an audio output of this computer, without a host. The window's Options
button chooses the audio device, its inputs and outputs, the sample rate and
the buffer size; the app remembers them and the plug-in's settings for the
next start.

Options:
  --help, -h                show this help
  --version                 show the version

Exit status: 0 when the window is closed, 2 for a mistake on the command
line.
)";
}

// The plug-in's name and version come from the build (juce_add_plugin).
juce::String StandaloneCommandLine::versionLine()
{
    return juce::String (JucePlugin_Name) + " " + JucePlugin_VersionString;
}
