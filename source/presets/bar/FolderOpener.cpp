#include "presets/bar/FolderOpener.h"

#include "presets/bar/ChildReaper.h"

#if JUCE_LINUX || JUCE_BSD
#include <csignal>
#include <spawn.h>
#include <string>

extern char** environ;
#endif

namespace larchmere::presets
{
namespace
{
#if JUCE_LINUX || JUCE_BSD
// Descriptors from this one up are closed in the child; 0, 1 and 2 stay.
constexpr int kFirstDescriptorToClose = 3;

// Owns the two spawn settings objects for one start.
class SpawnSettings
{
public:
    SpawnSettings()
    {
        actionsReady = posix_spawn_file_actions_init (&actions) == 0;
        attributesReady = posix_spawnattr_init (&attributes) == 0;
    }

    ~SpawnSettings()
    {
        if (actionsReady)
            posix_spawn_file_actions_destroy (&actions);
        if (attributesReady)
            posix_spawnattr_destroy (&attributes);
    }

    // A session of its own keeps the opener (and the file browser it may
    // become) out of the host's terminal and process group. The host may
    // block or ignore signals; the opener starts with every signal unblocked
    // and at its default.
    bool configure()
    {
        if (! actionsReady || ! attributesReady)
            return false;

        sigset_t noSignals;
        sigset_t allSignals;
        sigemptyset (&noSignals);
        sigfillset (&allSignals);
        const short flags = POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        return posix_spawn_file_actions_addclosefrom_np (&actions, kFirstDescriptorToClose) == 0 &&
               posix_spawnattr_setflags (&attributes, flags) == 0 &&
               posix_spawnattr_setsigmask (&attributes, &noSignals) == 0 &&
               posix_spawnattr_setsigdefault (&attributes, &allSignals) == 0;
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;

private:
    bool actionsReady = false;
    bool attributesReady = false;
};
#endif
} // namespace

FolderOpener::FolderOpener (juce::String openerProgram) : program (std::move (openerProgram)) {}

juce::String FolderOpener::defaultProgram()
{
    return "xdg-open";
}

int FolderOpener::open (const juce::File& folder) const
{
#if JUCE_LINUX || JUCE_BSD
    SpawnSettings settings;
    if (program.isEmpty() || ! settings.configure())
        return -1;

    // posix_spawnp runs nothing of ours between the fork and the exec, so it
    // is safe however many threads the host runs.
    auto programText = program.toStdString();
    auto pathText = folder.getFullPathName().toStdString();
    char* arguments[] = { programText.data(), pathText.data(), nullptr };
    pid_t child = -1;
    if (posix_spawnp (&child, programText.c_str(), &settings.actions, &settings.attributes, arguments, environ) != 0)
        return -1;

    ChildReaper::getInstance().watch (child);
    return int (child);
#else
    juce::ignoreUnused (folder);
    return -1;
#endif
}
} // namespace larchmere::presets
