#pragma once

// What the preset bar's zones do, apart from how the bar looks: stepping,
// the preset menu, the "···" menu (with the editor's lines, EditorMenuItems),
// saving in place or under a typed name (asking before replacing another
// file), deleting, and showing the presets folder. Every menu and box goes through PresetBarDialogs, so
// the flows run without pixels; the component they belong to only anchors
// the boxes. Answers hold a weak reference and do nothing once the actions
// are gone, as when the editor closed with a menu open.

#include "presets/bar/EditorMenuItems.h"
#include "presets/bar/PresetBarDialogs.h"
#include "presets/library/PresetEntry.h"
#include "presets/library/PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace larchmere::presets
{
class PresetBarActions
{
public:
    // IDs of the "···" menu's preset actions (EditorMenuItems has the rest).
    static constexpr int kSaveAsItem = 1;
    static constexpr int kDeleteItem = 2;
    static constexpr int kShowFolderItem = 3;

    // `owner` anchors boxes and windows, and `editorItems` joins the "···"
    // menu; both must outlive the actions. `onDone` runs after every action
    // so the owner can show its outcome.
    PresetBarActions (PresetManager& presetManager,
                      juce::Component& owner,
                      EditorMenuItems& editorItems,
                      std::function<void()> onDone);

    void setDialogs (std::unique_ptr<PresetBarDialogs> newDialogs);

    void stepPreset (int direction);
    // Menus open at `screenArea`, the zone that was clicked.
    void showPresetMenu (juce::Rectangle<int> screenArea);
    void showMoreMenu (juce::Rectangle<int> screenArea);
    // SAVE: over the current user preset's own file, else through the dialog.
    void save();
    void showSaveDialog();

    static juce::String sectionHeaderFor (const juce::String& group);

private:
    juce::PopupMenu createPresetMenu (const std::vector<PresetEntry>& entries) const;
    void choosePreset (const PresetEntry& entry);
    juce::PopupMenu createMoreMenu (const juce::String& currentUserFile, const juce::String& currentName) const;
    void chooseMoreItem (int itemId, const PresetEntry& currentEntry);
    void saveWithCheck (const juce::String& typedName);
    void confirmDelete (const PresetEntry& entry);
    void showPresetsFolder();
    void showError (const juce::String& text);
    void showWarning (const juce::String& title, const juce::String& message);
    void askQuestion (const juce::String& title,
                      const juce::String& message,
                      const juce::String& confirmButton,
                      std::function<void (PresetBarActions&)> onConfirm);
    juce::PopupMenu::Options menuOptions (juce::Rectangle<int> screenArea) const;
    void notifyPresetChanged();
    void done();

    PresetManager& presets;
    juce::Component& owner;
    EditorMenuItems& editorItems;
    std::function<void()> onDone;
    std::unique_ptr<PresetBarDialogs> dialogs;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetBarActions)
    JUCE_DECLARE_NON_COPYABLE (PresetBarActions)
};
} // namespace larchmere::presets
