#pragma once

// The preset files on disk: one folder per product under a common root, the
// listing of this product's folder and its siblings' folders, the names a
// file gets from its stem and a typed name gets as a stem, and the check that
// a file really sits in our own folder before it is replaced or deleted.
// Nothing is cached: every call reads the folders afresh, so the list follows
// whatever the user does in the file browser.

#include "presets/library/PresetEntry.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace larchmere::presets
{
class PresetLibrary
{
public:
    static constexpr const char* kFileExtension = ".larchmere-preset";

    // The longest file stem a name becomes: well inside the 255-byte name
    // limit of common file systems once the extension is added.
    static constexpr size_t kMaxNameBytes = 180;

    PresetLibrary (const juce::String& productName, const juce::StringArray& siblingProducts, const juce::File& root);

    // "Larchmere DSP/Presets" in the per-user application-data folder (on
    // Linux ~/.config); an empty File when the system has no such folder.
    static juce::File defaultRoot();

    // The root holds one subfolder per product; tests point it at a scratch
    // folder. Change it only before the library is in use.
    const juce::File& getRoot() const noexcept { return root; }
    void setRoot (const juce::File& newRoot) { root = newRoot; }

    // The product's folder: its name without "Larchmere ", an empty File
    // without a root.
    juce::File getFolder (const juce::String& product) const;
    juce::File getOwnFolder() const { return getFolder (productName); }

    // Our own files under "User", then each sibling's under its name; each
    // folder sorted by path, case ignored.
    std::vector<PresetEntry> listFiles() const;

    // The path of our own or a sibling's file listed under `name`, or empty.
    juce::String findFileNamed (const juce::String& name) const;

    // A file in our own folder, reached through no linked folder.
    bool isInsideOwnFolder (const juce::File& file) const;

    // The file a typed name saves to in our own folder, or an empty File
    // when the name has nothing left once made legal.
    juce::File fileForName (const juce::String& typedName) const;

    // A typed name made into a legal, well-formed file stem of bounded length.
    static juce::String sanitiseName (const juce::String& typedName);

    // The file name up to its last dot.
    static juce::String nameFromFile (const juce::File& file);

private:
    void
    appendFolderEntries (std::vector<PresetEntry>& entries, const juce::File& folder, const juce::String& group) const;

    const juce::String productName;
    const juce::StringArray siblingProducts;
    juce::File root;
};
} // namespace larchmere::presets
