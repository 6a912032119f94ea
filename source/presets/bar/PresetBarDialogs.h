#pragma once

// Where the preset bar's menus and boxes appear. This default shows them
// through the framework, asynchronously, and opens folders in the desktop's
// file browser. The bar builds every menu, box and callback itself and only
// hands them over here, so a test can put in its own to read a menu or a
// box and answer it through the very callback the bar made.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace larchmere::presets
{
class PresetBarDialogs
{
public:
    virtual ~PresetBarDialogs() = default;

    // The callback gets the chosen item's ID, or 0 when the menu was dismissed.
    virtual void
    showMenu (juce::PopupMenu menu, const juce::PopupMenu::Options& options, std::function<void (int)> onChoice);

    // The callback gets the result of the button pressed.
    virtual void showMessageBox (const juce::MessageBoxOptions& options, std::function<void (int)> onButton);

    // Shows the window modally and deletes it once it is dismissed, after the
    // callback has read what it needs from it.
    virtual void showAlertWindow (std::unique_ptr<juce::AlertWindow> window, std::function<void (int)> onButton);

    // Opens an existing folder in the desktop's file browser; quietly does
    // nothing when there is no desktop to open it.
    virtual void revealFolder (const juce::File& folder);
};
} // namespace larchmere::presets
