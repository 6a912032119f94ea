#pragma once

// The strip across the top of the editor: "PRESET", the name box with its
// step arrows, "SAVE", the "···" menu and the "?" that opens the help panel.
// It draws everything itself, like a printed label, and keeps no preset data
// of its own: every action goes to the PresetManager and the bar only shows
// the outcome. The current name is read at paint time; whether it is
// modified is polled, because parameters change from the host's threads
// too. Menus and dialogs are asynchronous and hold only a safe pointer to
// the bar, so an answer that comes after the editor closed does nothing.

#include "presets/bar/PresetBarDialogs.h"
#include "presets/library/PresetEntry.h"
#include "presets/library/PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace larchmere::presets
{
class PresetBar : public juce::Component, private juce::Timer
{
public:
    class TipsPanel;
    class HelpText;

    using TextPair = std::pair<juce::String, juce::String>;
    using Tip = TextPair;     // gesture, effect
    using HelpRow = TextPair; // control name, description
    struct HelpSection
    {
        juce::String title;
        std::vector<HelpRow> rows;
    };

    // The clickable parts of the bar, numbered left to right.
    enum class Zone
    {
        none = 0,
        previous = 1,
        name = 2,
        next = 3,
        save = 4,
        more = 5,
        help = 6
    };

    // Palette of the bar and of the help panel.
    static constexpr juce::uint32 kBackground = 0xFF0E0A0C;
    static constexpr juce::uint32 kNameBoxFill = 0xFF100B0D;
    static constexpr juce::uint32 kRule = 0xFF3C2D1C;
    static constexpr juce::uint32 kLabel = 0xFF8C642D;
    static constexpr juce::uint32 kNameBoxOutline = 0xFF46341E;
    static constexpr juce::uint32 kAccent = 0xFFEBA73A;
    static constexpr juce::uint32 kText = 0xFFECD6AA;
    static constexpr float kHoverBrightening = 0.35f;

    static constexpr int kPollIntervalMs = 200;

    // IDs of the "···" menu.
    static constexpr int kSaveAsItem = 1;
    static constexpr int kDeleteItem = 2;
    static constexpr int kShowFolderItem = 3;
    static constexpr int kVersionItem = 4;
    static constexpr int kSizeItemBase = 100; // a size item's ID is this plus its percentage

    PresetBar (PresetManager& presetManager, juce::Typeface::Ptr faceplateTypeface);
    ~PresetBar() override;

    // Filled in by the editor once, after construction.
    void setSizeCallback (std::function<void (int)> callback);
    void setSizePercent (int percent);
    void setVersionText (const juce::String& text);
    void addTip (const juce::String& gesture, const juce::String& effect);
    void addHelpSection (const juce::String& title, std::vector<HelpRow> rows);

    int getSizePercent() const noexcept { return sizePercent; }
    const juce::String& getVersionText() const noexcept { return versionText; }
    const std::vector<Tip>& getTips() const noexcept { return tips; }
    const std::vector<HelpSection>& getHelpSections() const noexcept { return helpSections; }

    // Replaces the way menus and boxes are shown (tests read and answer them).
    void setDialogs (std::unique_ptr<PresetBarDialogs> newDialogs);

    // What the name box shows: the current preset's name, " *" after it when
    // it was seen modified, or "—" when there is no current preset.
    juce::String getShownName() const;

    Zone getZoneAt (juce::Point<float> position) const;

    // The actions behind the zones, as a click runs them.
    void performZoneAction (Zone zone);
    void showPresetMenu();
    void showMoreMenu();
    void save();
    void showSaveDialog();
    void openHelp();

    // The open or last opened help panel, or nullptr.
    TipsPanel* getHelpPanel() const noexcept { return helpPanel.get(); }

    static juce::Font makeFont (const juce::Typeface::Ptr& typeface, float height, float kerning);

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    struct Geometry;

    void timerCallback() override;
    bool pollPreset();
    Geometry getGeometry() const;
    void drawText (juce::Graphics& g,
                   const juce::String& text,
                   juce::Rectangle<float> area,
                   float height,
                   float kerning,
                   juce::Justification justification,
                   juce::Colour colour) const;
    juce::Colour zoneColour (Zone zone, juce::uint32 colour) const;
    void setHoveredZone (Zone zone);

    juce::String readCurrentName() const;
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
                      std::function<void (PresetBar&)> onConfirm);
    void notifyPresetChanged();
    void actionDone();

    PresetManager& presets;
    juce::Typeface::Ptr typeface;
    std::unique_ptr<PresetBarDialogs> dialogs;
    std::function<void (int)> sizeCallback;
    int sizePercent = 100;
    std::vector<Tip> tips;
    std::vector<HelpSection> helpSections;
    juce::String versionText;
    std::unique_ptr<TipsPanel> helpPanel;
    bool shownModified = false;
    juce::String shownName;
    Zone hoveredZone = Zone::none;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};
} // namespace larchmere::presets
