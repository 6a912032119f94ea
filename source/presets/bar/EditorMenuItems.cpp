/*
 * Turns the stored version text and sizes into menu items; each size's percentage travels inside
 * its item ID, so choose recovers it by subtraction alone.
 */
#include "presets/bar/EditorMenuItems.h"

namespace larchmere::presets
{
void EditorMenuItems::setSizeChoices (std::vector<int> percents, std::function<void (int)> onChoice)
{
    sizePercents = std::move (percents);
    sizeCallback = std::move (onChoice);
}

void EditorMenuItems::addVersionTo (juce::PopupMenu& menu) const
{
    if (versionText.isEmpty())
        return;
    menu.addItem (kVersionItem, versionText, false);
    menu.addSeparator();
}

void EditorMenuItems::addSizesTo (juce::PopupMenu& menu) const
{
    if (! sizeCallback || sizePercents.empty())
        return;
    juce::PopupMenu sizes;
    for (const auto percent : sizePercents)
        sizes.addItem (kSizeItemBase + percent, juce::String (percent) + "%", true, percent == sizePercent);
    menu.addSeparator();
    menu.addSubMenu ("Size", sizes);
}

bool EditorMenuItems::choose (int itemId)
{
    // An ID equal to the base would mean 0 percent, so it is refused too; 175 passes and gives 75.
    if (itemId <= kSizeItemBase)
        return false;
    // Stored before the callback runs, so getSizePercent already returns the new size there.
    sizePercent = itemId - kSizeItemBase;
    if (sizeCallback)
        sizeCallback (sizePercent);
    return true;
}
} // namespace larchmere::presets
