#pragma once

// The folder that relative paths on the command line start from.
//
// The framework's File::getCurrentWorkingDirectory turns getcwd's bytes into
// text with the one-argument String constructor, which writes past its buffer
// when a folder name is not UTF-8 (a Latin-1 name from an unpacked archive,
// say). Here the bytes pass through the text gate instead: such a folder gets
// replacement characters in its name, so files relative to it are not found
// and the tool says so, rather than corrupting its memory.

#include <juce_core/juce_core.h>

class WorkingDirectory
{
public:
    // The working directory, or an empty File when it cannot be read (for
    // example when it has been removed), as the framework gives too.
    static juce::File get();

    // `path` resolved against the working directory (an absolute path is
    // taken as it is).
    static juce::File resolve (const juce::String& path);
};
