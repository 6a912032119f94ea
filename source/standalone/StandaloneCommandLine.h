#pragma once

// The standalone app's own command line. JUCE's standalone wrapper ignores
// its arguments, so a user who types "--help" would get the window instead
// of an answer; these few options are read before JUCE starts, and anything
// else that looks like an option is refused rather than silently dropped.

#include <juce_core/juce_core.h>

class StandaloneCommandLine
{
public:
    static constexpr int kExitUsage = 2;

    // What main() does: start the app, or print `text` and exit with
    // `exitCode` without opening a window.
    struct Outcome
    {
        bool startApp = true;
        juce::String text;
        int exitCode = 0;
    };

    // `arguments` excludes the program name.
    static Outcome parse (const juce::StringArray& arguments);

    static juce::String usage();
    static juce::String versionLine();
};
