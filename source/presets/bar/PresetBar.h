#pragma once

// The strip across the top of the editor: "PRESET", the name box with its
// step arrows, "SAVE", the "···" menu and the "?" that opens the help panel.
// It draws everything itself, like a printed label, and keeps no preset data
// of its own: a click runs one of PresetBarActions, which works on the
// PresetManager, and the bar only shows the outcome. The current name and
// whether it is modified are read together at paint time; a poll repaints
// when they change, because parameters change from the host's threads too.

#include "presets/bar/EditorMenuItems.h"
#include "presets/bar/Palette.h"
#include "presets/bar/PresetBarActions.h"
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

    static constexpr float kHoverBrightening = 0.35f;

    static constexpr int kPollIntervalMs = 200;

    PresetBar (PresetManager& presetManager, juce::Typeface::Ptr faceplateTypeface);
    ~PresetBar() override;

    // Filled in by the editor once, after construction.
    void setSizeChoices (std::vector<int> percents, std::function<void (int)> onChoice);
    void setSizePercent (int percent) { editorItems.setSizePercent (percent); }
    void setVersionText (const juce::String& text) { editorItems.setVersionText (text); }
    void addTip (const juce::String& gesture, const juce::String& effect);
    void addHelpSection (const juce::String& title, std::vector<HelpRow> rows);

    int getSizePercent() const noexcept { return editorItems.getSizePercent(); }
    const juce::String& getVersionText() const noexcept { return editorItems.getVersionText(); }
    const std::vector<Tip>& getTips() const noexcept { return tips; }
    const std::vector<HelpSection>& getHelpSections() const noexcept { return helpSections; }

    // Replaces the way menus and boxes are shown (tests read and answer them).
    void setDialogs (std::unique_ptr<PresetBarDialogs> newDialogs);
    PresetBarActions& getActions() noexcept { return actions; }

    // What the name box shows: the current preset's name, " *" after it when
    // it is modified, or "—" when there is no current preset.
    juce::String getShownName() const;

    Zone getZoneAt (juce::Point<float> position) const;

    // The action behind a zone, as a click runs it.
    void performZoneAction (Zone zone);
    void showPresetMenu();
    void showMoreMenu();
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
    juce::Rectangle<int> screenAreaOf (juce::Rectangle<float> area) const;
    void actionDone();

    PresetManager& presets;
    juce::Typeface::Ptr typeface;
    EditorMenuItems editorItems; // before the actions, which use it
    PresetBarActions actions;
    std::vector<Tip> tips;
    std::vector<HelpSection> helpSections;
    std::unique_ptr<TipsPanel> helpPanel;
    bool shownModified = false;
    juce::String shownName;
    Zone hoveredZone = Zone::none;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};
} // namespace larchmere::presets
