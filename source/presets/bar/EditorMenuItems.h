#pragma once

// The editor's lines in the preset bar's "···" menu, beside the preset
// actions: the version text at the top and the window sizes at the bottom.
// The editor hands them in once; the bar only offers them, and a size chosen
// goes back to the editor through its callback.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace larchmere::presets
{
class EditorMenuItems
{
public:
    // IDs in the "···" menu, clear of the preset actions' own.
    static constexpr int kVersionItem = 4;
    static constexpr int kSizeItemBase = 100; // a size item's ID is this plus its percentage

    void setVersionText (const juce::String& text) { versionText = text; }
    const juce::String& getVersionText() const noexcept { return versionText; }

    // The sizes offered and what choosing one does; without both the menu
    // has no "Size".
    void setSizeChoices (std::vector<int> percents, std::function<void (int)> onChoice);
    // The size ticked.
    void setSizePercent (int percent) { sizePercent = percent; }
    int getSizePercent() const noexcept { return sizePercent; }

    // The version line, disabled, and a separator, when there is a text.
    void addVersionTo (juce::PopupMenu& menu) const;
    // A separator and the "Size" submenu, when there is something to offer.
    void addSizesTo (juce::PopupMenu& menu) const;
    // Ticks the size of a size item and reports it; false for any other ID.
    bool choose (int itemId);

private:
    juce::String versionText;
    std::vector<int> sizePercents;
    std::function<void (int)> sizeCallback;
    int sizePercent = 100;
};
} // namespace larchmere::presets
