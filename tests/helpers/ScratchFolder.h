#pragma once

// A scratch folder that is this object's alone: created in one step under a
// name nobody else can get (mkdtemp), below the temporary folder ($TMPDIR,
// else /tmp), and removed with everything in it when the object goes. Test
// processes that start together each get their own, and none can delete
// another's. Written on the standard library alone, so that a scratch folder
// outliving JUCE (a fuzz target's, removed as the process exits) is still
// removed.

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace larchmere::test
{
class ScratchFolder
{
public:
    // `purpose` becomes part of the name, so a folder left by a crash says
    // which test made it.
    explicit ScratchFolder (const char* purpose = "test") : path (createUnique (purpose)), folder (path.c_str()) {}

    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all (path, ignored);
    }

    ScratchFolder (const ScratchFolder&) = delete;
    ScratchFolder& operator= (const ScratchFolder&) = delete;

    juce::File getChildFile (const juce::String& relativePath) const { return folder.getChildFile (relativePath); }

    // A sub-folder, created now.
    juce::File subfolder (const juce::String& name) const
    {
        const auto child = folder.getChildFile (name);
        if (! child.createDirectory())
            fail ("cannot create", child.getFullPathName().toStdString());
        return child;
    }

private:
    static std::filesystem::path temporaryRoot()
    {
        const char* fromEnvironment = std::getenv ("TMPDIR");
        return (fromEnvironment != nullptr && *fromEnvironment != '\0') ? fromEnvironment : "/tmp";
    }

    static std::string createUnique (const char* purpose)
    {
        auto pattern = (temporaryRoot() / ("larchmere-" + std::string (purpose) + "-XXXXXX")).string();
        std::vector<char> name (pattern.begin(), pattern.end());
        name.push_back ('\0');
        if (::mkdtemp (name.data()) == nullptr)
            fail ("mkdtemp failed for", pattern);
        return name.data();
    }

    // Without its folder no test can run safely; gtest may not be linked
    // (the fuzz targets), so this stops the process with the reason.
    [[noreturn]] static void fail (const char* what, const std::string& where)
    {
        std::fprintf (stderr, "scratch folder: %s %s\n", what, where.c_str());
        std::abort();
    }

    const std::string path;

public:
    const juce::File folder;
};
} // namespace larchmere::test
