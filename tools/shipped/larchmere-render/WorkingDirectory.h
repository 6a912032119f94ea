#pragma once

// The folder that relative paths on the command line start from.
//
// The framework's File::getCurrentWorkingDirectory turns getcwd's bytes into
// text with the one-argument String constructor, which writes past its buffer
// when a folder name is not UTF-8 (a Latin-1 name from an unpacked archive,
// say). Here the bytes pass through the text gate instead: such a folder gets
// replacement characters in its name, so files relative to it are not found
// and the tool says so, rather than corrupting its memory.
//
// A working directory that has been removed has no name at all, and the
// framework then resolves a relative name against "/": a render meant for
// the folder that was there would land in the root. Relative names are
// refused then, with the fix in the message.

#include <juce_core/juce_core.h>

class WorkingDirectory
{
public:
    // The working directory, or an empty File when it cannot be read (for
    // example when it has been removed), as the framework gives too.
    static juce::File get();

    static constexpr const char* kMissingMessage = "The current folder no longer exists; give absolute paths.";

    struct Resolved
    {
        juce::File file;
        juce::String error; // kMissingMessage when a relative path has nothing to start from
    };

    // `path` resolved against the working directory (an absolute path is
    // taken as it is).
    static Resolved resolve (const juce::String& path);
};
