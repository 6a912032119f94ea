#include "presets/bar/PresetBarDialogs.h"

#include "presets/bar/FolderOpener.h"

namespace larchmere::presets
{
void PresetBarDialogs::showMenu (juce::PopupMenu menu,
                                 const juce::PopupMenu::Options& options,
                                 std::function<void (int)> onChoice)
{
    menu.showMenuAsync (options, std::move (onChoice));
}

void PresetBarDialogs::showMessageBox (const juce::MessageBoxOptions& options, std::function<void (int)> onButton)
{
    juce::AlertWindow::showAsync (options, std::move (onButton));
}

void PresetBarDialogs::showAlertWindow (std::unique_ptr<juce::AlertWindow> window, std::function<void (int)> onButton)
{
    // The modal manager owns the window from here and deletes it after the
    // callback has run.
    window.release()->enterModalState (true, juce::ModalCallbackFunction::create (std::move (onButton)), true);
}

void PresetBarDialogs::revealFolder (const juce::File& folder)
{
    if (! folder.isDirectory())
        return;
#if JUCE_LINUX || JUCE_BSD
    // The framework's own opener passes the path through a shell command
    // line, where quotes or "$(...)" in a folder name would be run as shell
    // code, and never reaps the child. The path goes to the desktop's opener
    // as one plain argument instead. Without a desktop the start fails, or
    // the opener exits with an error that nobody needs to see; either way
    // nothing is shown.
    FolderOpener().open (folder);
#else
    folder.revealToUser();
#endif
}
} // namespace larchmere::presets
