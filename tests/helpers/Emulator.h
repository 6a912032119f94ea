#pragma once

// Starting a program this build made. On the machine it was built for, a
// program runs as it is; in a cross build (an ARM build on an x86-64
// machine) it runs under the emulator the build names, LARCHMERE_EMULATOR,
// and so does any copy of the test itself started as a child.

#include <juce_core/juce_core.h>

namespace larchmere::test
{
// A test that means nothing under the emulator skips itself there with its
// reason.
#ifdef LARCHMERE_EMULATOR
inline constexpr bool kUnderEmulation = true;
#else
inline constexpr bool kUnderEmulation = false;
#endif

// The command line that starts `program` with `arguments`.
inline juce::StringArray builtProgramCommand (const juce::String& program, const juce::StringArray& arguments = {})
{
    juce::StringArray command;
#ifdef LARCHMERE_EMULATOR
    command.add (LARCHMERE_EMULATOR);
#endif
    command.add (program);
    command.addArray (arguments);
    return command;
}

// The same for a shell's command line: each word in double quotes (the
// paths the tests pass hold no quote, dollar or backslash).
inline juce::String builtProgramShellWords (const juce::String& program)
{
    juce::String words;
    for (const auto& word : builtProgramCommand (program))
        words << (words.isEmpty() ? "" : " ") << word.quoted();
    return words;
}
} // namespace larchmere::test
