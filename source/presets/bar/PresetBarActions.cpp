/*
 * Carries out what the bar's clicks and menu choices ask for, working on the PresetManager and
 * asking the user through a replaceable dialogs object. Menus and boxes take a callback, so most
 * actions come in two halves: one builds and shows, the other handles the answer. Those callbacks
 * hold a weak reference to this object and do nothing once it is gone. Saving and deleting return
 * an error text that goes straight to showError, and done then tells the bar to refresh.
 */
#include "presets/bar/PresetBarActions.h"

namespace larchmere::presets
{
namespace
{
juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}
} // namespace

// Keeps references to the manager, the owner and the editor's items, so all three must outlive
// this object. The bar passes itself while it is still being constructed, so the owner may only be
// stored here, not used.
PresetBarActions::PresetBarActions (PresetManager& presetManager,
                                    juce::Component& ownerToAnchor,
                                    EditorMenuItems& itemsOfTheEditor,
                                    std::function<void()> whenDone)
    : presets (presetManager)
    , owner (ownerToAnchor)
    , editorItems (itemsOfTheEditor)
    , onDone (std::move (whenDone))
    , dialogs (std::make_unique<PresetBarDialogs>())
{
}

void PresetBarActions::setDialogs (std::unique_ptr<PresetBarDialogs> newDialogs)
{
    // The pointer is used without a check wherever a menu or box is shown, so it must never become
    // null.
    jassert (newDialogs != nullptr);
    dialogs = std::move (newDialogs);
}

// Called after each handled choice, whether it succeeded or not. Cancelling a box or dismissing
// the preset menu doesn't get here.
void PresetBarActions::done()
{
    if (onDone)
        onDone();
}

void PresetBarActions::notifyPresetChanged()
{
    if (presets.onPresetChanged)
        presets.onPresetChanged();
}

juce::PopupMenu::Options PresetBarActions::menuOptions (juce::Rectangle<int> screenArea) const
{
    // The order matters: setting the target component also sets the target area to that
    // component's bounds, and the second call then narrows it to the clicked part.
    return juce::PopupMenu::Options().withTargetComponent (&owner).withTargetScreenArea (screenArea);
}

// The bar passes -1 for the previous preset and 1 for the next.
void PresetBarActions::stepPreset (int direction)
{
    presets.stepPreset (direction);
}

//==============================================================================
// The preset menu

juce::String PresetBarActions::sectionHeaderFor (const juce::String& group)
{
    if (group == PresetEntry::kFactoryGroup)
        return "Factory presets";
    if (group == PresetEntry::kUserGroup)
        return PresetEntry::kUserGroup;
    // Any other group is named by its origin: a group "Hall" gets the header "From Hall".
    return "From " + group;
}

// A header is added wherever the group differs from the entry before, so entries of one group must
// stand together or its header would repeat. Two factory presets followed by a user preset give a
// header, items 1 and 2, a second header and item 3.
juce::PopupMenu PresetBarActions::createPresetMenu (const std::vector<PresetEntry>& entries) const
{
    juce::PopupMenu menu;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries[i];
        if (i == 0 || entry.group != entries[i - 1].group)
            menu.addSectionHeader (sectionHeaderFor (entry.group));
        // IDs are the index plus one, because a popup menu reports 0 when it is dismissed. The
        // last argument ticks the current preset.
        menu.addItem (int (i) + 1, entry.name, true, presets.getCurrentPreset().matches (entry));
    }
    return menu;
}

void PresetBarActions::showPresetMenu (juce::Rectangle<int> screenArea)
{
    // The callback keeps the very list the menu was built from, so an ID still finds the preset
    // the user saw even if the library changes while the menu is open.
    auto entries = presets.getAllPresets();
    const auto menu = createPresetMenu (entries);
    dialogs->showMenu (menu,
                       menuOptions (screenArea),
                       [self = juce::WeakReference<PresetBarActions> (this), entries = std::move (entries)] (int itemId)
                       {
                           // Drops the 0 of a dismissed menu and anything past the end before the
                           // ID is turned back into an index.
                           if (self == nullptr || itemId < 1 || itemId > int (entries.size()))
                               return;
                           self->choosePreset (entries[size_t (itemId - 1)]);
                       });
}

// A factory preset is applied by its index, any other is loaded from its file. When the file can't
// be loaded, the preset-changed hook isn't called and the user gets a warning instead.
void PresetBarActions::choosePreset (const PresetEntry& entry)
{
    if (entry.isFactory())
    {
        presets.applyFactory (entry.factoryIndex);
        notifyPresetChanged();
    }
    else if (presets.loadPresetFile (juce::File (entry.file)))
    {
        notifyPresetChanged();
    }
    else
    {
        showWarning ("Preset not loaded",
                     quoted (entry.name) + " couldn't be read. The file may be damaged or from a newer version.");
    }
    done();
}

//==============================================================================
// The "···" menu

juce::PopupMenu PresetBarActions::createMoreMenu (const juce::String& currentUserFile,
                                                  const juce::String& currentName) const
{
    juce::PopupMenu menu;
    editorItems.addVersionTo (menu);
    menu.addItem (kSaveAsItem, "Save as...");
    // Only a preset with a file of its own can be deleted. Otherwise the item stays in its place,
    // greyed out and without a name.
    const auto canDelete = currentUserFile.isNotEmpty();
    menu.addItem (kDeleteItem, canDelete ? "Delete " + quoted (currentName) : juce::String ("Delete"), canDelete);
    menu.addItem (kShowFolderItem, "Show presets folder");
    editorItems.addSizesTo (menu);
    return menu;
}

void PresetBarActions::showMoreMenu (juce::Rectangle<int> screenArea)
{
    // The name and the file are read together, so that a program change
    // from the host cannot pair one preset's name with another's file.
    const auto current = presets.getCurrentUserPreset();
    // The entry is captured with the callback, so "Delete" acts on the preset named in the menu
    // even if the host has switched to another one since.
    dialogs->showMenu (createMoreMenu (current.file, current.name),
                       menuOptions (screenArea),
                       [self = juce::WeakReference<PresetBarActions> (this), current] (int itemId)
                       {
                           if (self != nullptr)
                               self->chooseMoreItem (itemId, current);
                       });
}

// IDs that aren't handled here go on to the editor's items, which added their own entries to the
// same menu. That includes the 0 of a dismissed menu.
void PresetBarActions::chooseMoreItem (int itemId, const PresetEntry& currentEntry)
{
    if (itemId == kSaveAsItem)
        showSaveDialog();
    else if (itemId == kDeleteItem && currentEntry.file.isNotEmpty())
        confirmDelete (currentEntry);
    else if (itemId == kShowFolderItem)
        showPresetsFolder();
    else
        editorItems.choose (itemId);
    // Runs while a save or delete box may still be waiting; its answer calls done again once the
    // work has been carried out.
    done();
}

void PresetBarActions::showPresetsFolder()
{
    const auto folder = presets.getLibrary().getOwnFolder();
    // createDirectory also succeeds when the folder already exists, so this works before and after
    // the first save. An empty File means there is no folder to show.
    if (folder != juce::File() && folder.createDirectory().wasOk())
        dialogs->revealFolder (folder);
}

//==============================================================================
// Saving and deleting

void PresetBarActions::save()
{
    // The loaded file itself, whatever it has been renamed to since.
    if (presets.getCurrentUserPreset().file.isNotEmpty())
        showError (presets.savePresetInPlace());
    else
        showSaveDialog();
}

void PresetBarActions::showSaveDialog()
{
    const auto current = presets.getCurrentUserPreset();
    // Only a user preset suggests its own name; in other cases the field starts empty.
    const auto initialName = current.file.isNotEmpty() ? current.name : juce::String();

    auto window = std::make_unique<juce::AlertWindow> ("Save preset",
                                                       "Name for this preset:",
                                                       juce::MessageBoxIconType::NoIcon,
                                                       &owner);
    window->addTextEditor ("name", initialName);
    // A paste of any length is cut as it arrives: the editor's own string
    // work grows with the square of its length, and no longer name can be
    // saved.
    window->getTextEditor ("name")->setInputRestrictions (int (PresetLibrary::kMaxNameBytes));
    // The framework puts an alert's buttons first in the focus order, so the
    // keyboard would go to "Save" and the typing be lost; in the same rank as
    // the buttons, the field comes first, being above them.
    window->getTextEditor ("name")->setExplicitFocusOrder (1);
    // The number is the result handed to the callback below, which saves on 1 only. Enter and
    // Escape press the two buttons.
    window->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // Must be taken before the window is moved away, since window is null after that. It turns
    // null by itself when the window is deleted.
    const juce::Component::SafePointer<juce::AlertWindow> safeWindow (window.get());
    dialogs->showAlertWindow (std::move (window),
                              [self = juce::WeakReference<PresetBarActions> (this), safeWindow] (int result)
                              {
                                  if (result == 1 && self != nullptr && safeWindow != nullptr)
                                      self->saveWithCheck (safeWindow->getTextEditorContents ("name"));
                              });
}

// Asks first only if the name would overwrite a different preset's file. With "Dusk" loaded from
// its own file, typing "Dusk" saves at once, while typing the name of another existing preset
// brings up the question.
void PresetBarActions::saveWithCheck (const juce::String& typedName)
{
    const auto target = presets.getLibrary().fileForName (typedName);
    // Case is ignored, so a path that differs from the loaded file only in capitals counts as the
    // same preset.
    const auto replacesAnother =
        target.existsAsFile() && ! target.getFullPathName().equalsIgnoreCase (presets.getCurrentUserPresetFile());

    if (! replacesAnother)
    {
        showError (presets.savePreset (typedName));
        done();
        return;
    }

    // Shows the name of the file that would be replaced, which need not be spelled as it was
    // typed.
    askQuestion ("Replace preset",
                 quoted (target.getFileNameWithoutExtension()) + " already exists. Replace it?",
                 "Replace",
                 [typedName] (PresetBarActions& actions)
                 {
                     actions.showError (actions.presets.savePreset (typedName));
                     actions.done();
                 });
}

// The entry is copied into the callback, so the preset named in the question is the one deleted,
// whatever is current when the answer comes.
void PresetBarActions::confirmDelete (const PresetEntry& entry)
{
    askQuestion ("Delete preset",
                 "Delete " + quoted (entry.name) + "? This can't be undone.",
                 "Delete",
                 [entry] (PresetBarActions& actions)
                 {
                     actions.showError (actions.presets.deletePresetFile (entry));
                     actions.done();
                 });
}

//==============================================================================
// Boxes

void PresetBarActions::askQuestion (const juce::String& title,
                                    const juce::String& message,
                                    const juce::String& confirmButton,
                                    std::function<void (PresetBarActions&)> onConfirm)
{
    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::QuestionIcon)
                             .withTitle (title)
                             .withMessage (message)
                             .withButton (confirmButton)
                             .withButton ("Cancel")
                             .withAssociatedComponent (&owner);

    dialogs->showMessageBox (
        options,
        [self = juce::WeakReference<PresetBarActions> (this), onConfirm = std::move (onConfirm)] (int result)
        {
            // Only the confirm button gives 1, so any other answer leaves everything as it was.
            // The action receives this object as an argument after the check, which spares each
            // caller a weak reference of its own.
            if (result == 1 && self != nullptr)
                onConfirm (*self);
        });
}

void PresetBarActions::showWarning (const juce::String& title, const juce::String& message)
{
    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::WarningIcon)
                             .withTitle (title)
                             .withMessage (message)
                             .withButton ("OK")
                             .withAssociatedComponent (&owner);
    // There is nothing to decide, so the answer is ignored, and the callback holds nothing that
    // could go away before it.
    dialogs->showMessageBox (options, [] (int) {});
}

// An empty text means success, so callers can pass on a result without testing it.
void PresetBarActions::showError (const juce::String& text)
{
    if (text.isNotEmpty())
        showWarning ("Preset", text);
}
} // namespace larchmere::presets
