#pragma once

// Lists the files of a folder from outside the plug-in (a presets folder) by
// reading the directory ourselves, and finds a listed file again by its name.
//
// The framework's directory listing makes each name with a String
// constructor that trusts the bytes to be UTF-8; a name that is not (a
// preset pack unzipped with Latin-1 names, say) overflows a heap block inside
// the listing, before the caller ever sees the name. Here a name stays the
// raw bytes the file system gave until it becomes text through
// textFromUntrustedBytes, where each byte that is not UTF-8 turns into one
// U+FFFD. Such a file is listed under that readable name, and findRawPath
// finds the real file again when it is opened.
//
// Only regular files are listed, symbolic links to regular files included:
// a FIFO, a device or a folder carrying a preset's extension would freeze
// whoever tries to read it as a preset (RegularFile says why).

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace larchmere
{
class FolderListing
{
public:
    struct Entry
    {
        std::string rawName; // the name's bytes, as the file system holds them
        juce::String name;   // the same name as well-formed text
    };

    // The regular files of `folder` (not its subfolders) whose raw names end
    // in `extension`, compared byte for byte, in the order the directory
    // gives them. A folder that is missing or unreadable lists nothing.
    static std::vector<Entry> listRegularFiles (const juce::File& folder, const std::string& extension);

    // The path to hand the operating system for `file`. A name without
    // U+FFFD is its own UTF-8; one with U+FFFD is looked for among the
    // regular files of its folder, and the path is empty unless exactly one
    // of them reads as that name.
    static std::string findRawPath (const juce::File& file);
};
} // namespace larchmere
