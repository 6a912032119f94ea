#pragma once

// A fresh scratch folder as HOME for as long as it lives: the framework finds
// the user's folders (~/.config, the user-folder list, fonts) below HOME, so
// a test that plants files there never meets, or changes, the user's own.

#include "helpers/ScratchFolder.h"

#include <cstdlib>
#include <string>

namespace larchmere::test
{
class ScratchHome
{
public:
    ScratchHome()
    {
        if (const char* previous = std::getenv ("HOME"))
            saved = previous;
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScratchHome() { setenv ("HOME", saved.c_str(), 1); }

    const ScratchFolder scratch { "home" };
    const juce::File folder = scratch.folder;

private:
    std::string saved;
};
} // namespace larchmere::test
