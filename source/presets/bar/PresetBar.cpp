#include "presets/bar/PresetBar.h"

#include "presets/bar/PresetBarTipsPanel.h"

#include <array>

namespace larchmere::presets
{
namespace
{
// The bar's drawing, in the bar's own pixels. A 610-wide group (label, name
// box, SAVE, "···") is centred; the "?" keeps to the right edge.
constexpr float kRuleThickness = 1.4f;
constexpr float kGroupWidth = 610.0f;
constexpr float kLabelWidth = 76.0f;
constexpr float kNameBoxOffset = 92.0f;
constexpr float kNameBoxWidth = 400.0f;
constexpr float kNameBoxHeight = 34.0f;
constexpr float kNameBoxCorner = 5.0f;
constexpr float kOutlineThickness = 1.4f;
constexpr float kArrowWidth = 34.0f;
constexpr float kNameInset = 38.0f;
constexpr float kNameWidth = 324.0f;
constexpr float kNextArrowOffset = 366.0f;
constexpr float kSaveOffset = 422.0f;
constexpr float kSaveWidth = 58.0f;
constexpr float kMoreOffset = 480.0f;
constexpr float kMoreWidth = 38.0f;
constexpr float kHelpFromRight = 43.0f;
constexpr float kHelpSize = 22.0f;
constexpr float kHelpRingInset = 0.7f;
constexpr float kHelpRingSize = 20.6f;
constexpr float kHelpGlyphOffsetX = 0.3f;
constexpr float kHelpGlyphOffsetY = 0.5f;
constexpr float kHelpZoneFromRight = 52.0f;
constexpr float kHelpZoneWidth = 40.0f;

// The name may be squeezed to this fraction of its width before it is cut.
constexpr float kNameMinimumScale = 0.75f;

struct TextStyle
{
    float height;
    float kerning;
};
constexpr TextStyle kLabelStyle { 11.0f, 0.32f };
constexpr TextStyle kArrowStyle { 19.0f, 0.0f };
constexpr TextStyle kNameStyle { 14.0f, 0.12f };
constexpr TextStyle kSaveStyle { 12.0f, 0.22f };
constexpr TextStyle kMoreStyle { 18.0f, 0.0f };
constexpr TextStyle kHelpStyle { 13.0f, 0.0f };

const juce::String kLabelText ("PRESET");
const juce::String kPreviousText (juce::CharPointer_UTF8 ("\xe2\x80\xb9")); // U+2039
const juce::String kNextText (juce::CharPointer_UTF8 ("\xe2\x80\xba"));     // U+203A
const juce::String kSaveText ("SAVE");
const juce::String kMoreText (juce::CharPointer_UTF8 ("\xc2\xb7\xc2\xb7\xc2\xb7")); // three U+00B7
const juce::String kHelpText ("?");
const juce::String kNoPresetText (juce::CharPointer_UTF8 ("\xe2\x80\x94")); // U+2014
const juce::String kModifiedSuffix (" *");

constexpr const char* kFactoryGroup = "Factory";
constexpr const char* kUserGroup = "User";

constexpr std::array<int, 3> kWindowSizes { 100, 125, 150 };

juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}

juce::String sectionHeaderFor (const juce::String& group)
{
    if (group == kFactoryGroup)
        return "Factory presets";
    if (group == kUserGroup)
        return "User";
    return "From " + group;
}
} // namespace

struct PresetBar::Geometry
{
    float width;
    float height;
    float ruleTop; // the height above the rule
    float groupLeft;
    float boxLeft;
    float boxTop;

    juce::Rectangle<float> rule() const { return { 0.0f, ruleTop, width, kRuleThickness }; }
    juce::Rectangle<float> label() const { return { groupLeft, 0.0f, kLabelWidth, ruleTop }; }
    juce::Rectangle<float> nameBox() const { return { boxLeft, boxTop, kNameBoxWidth, kNameBoxHeight }; }
    juce::Rectangle<float> previousArrow() const { return { boxLeft, boxTop, kArrowWidth, kNameBoxHeight }; }
    juce::Rectangle<float> name() const { return { boxLeft + kNameInset, boxTop, kNameWidth, kNameBoxHeight }; }
    juce::Rectangle<float> nextArrow() const
    {
        return { boxLeft + kNextArrowOffset, boxTop, kArrowWidth, kNameBoxHeight };
    }
    juce::Rectangle<float> saveButton() const { return { boxLeft + kSaveOffset, 0.0f, kSaveWidth, ruleTop }; }
    juce::Rectangle<float> moreButton() const { return { boxLeft + kMoreOffset, 0.0f, kMoreWidth, ruleTop }; }
    float helpTop() const { return (ruleTop - kHelpSize) / 2.0f; }
    juce::Rectangle<float> helpRing() const
    {
        return { width - kHelpFromRight + kHelpRingInset, helpTop() + kHelpRingInset, kHelpRingSize, kHelpRingSize };
    }
    juce::Rectangle<float> helpGlyph() const
    {
        return { width - kHelpFromRight + kHelpGlyphOffsetX, helpTop() + kHelpGlyphOffsetY, kHelpSize, kHelpSize };
    }
    juce::Rectangle<float> helpZone() const { return { width - kHelpZoneFromRight, 0.0f, kHelpZoneWidth, ruleTop }; }
};

PresetBar::PresetBar (PresetManager& presetManager, juce::Typeface::Ptr faceplateTypeface)
    : presets (presetManager), typeface (std::move (faceplateTypeface)), dialogs (std::make_unique<PresetBarDialogs>())
{
    tips = { { "Drag up or right", "Turns a knob" },
             { "Shift-drag", "Fine adjustment" },
             { "Double-click a knob", "Back to its default" },
             { "Click a printed value", "Jumps the knob straight to it" },
             { "Rest the pointer on a knob", "Shows its value" },
             { "Click the preset name", "Lists every preset; the arrows step through them" } };

    setTitle ("Presets");
    setRepaintsOnMouseActivity (true);
    startTimer (kPollIntervalMs);
}

// Out of line: the help panel is an incomplete type in the header.
PresetBar::~PresetBar() = default;

void PresetBar::setSizeCallback (std::function<void (int)> callback)
{
    sizeCallback = std::move (callback);
}

void PresetBar::setSizePercent (int percent)
{
    sizePercent = percent;
}

void PresetBar::setVersionText (const juce::String& text)
{
    versionText = text;
}

void PresetBar::addTip (const juce::String& gesture, const juce::String& effect)
{
    tips.emplace_back (gesture, effect);
}

void PresetBar::addHelpSection (const juce::String& title, std::vector<HelpRow> rows)
{
    helpSections.push_back ({ title, std::move (rows) });
}

void PresetBar::setDialogs (std::unique_ptr<PresetBarDialogs> newDialogs)
{
    jassert (newDialogs != nullptr);
    dialogs = std::move (newDialogs);
}

juce::Font PresetBar::makeFont (const juce::Typeface::Ptr& typeface, float height, float kerning)
{
    // Without the embedded typeface (a build without resources) the texts
    // fall back to the default sans at the same size.
    const auto options = typeface != nullptr ? juce::FontOptions (typeface) : juce::FontOptions();
    return juce::Font (options.withHeight (height).withKerningFactor (kerning));
}

//==============================================================================
// Showing the current preset

juce::String PresetBar::readCurrentName() const
{
    const juce::ScopedLock hold (presets.lock);
    return presets.currentName;
}

juce::String PresetBar::getShownName() const
{
    const auto name = readCurrentName();
    if (name.isEmpty())
        return kNoPresetText;
    return shownModified ? name + kModifiedSuffix : name;
}

void PresetBar::timerCallback()
{
    pollPreset();
}

bool PresetBar::pollPreset()
{
    const auto modified = presets.isModified();
    const auto name = readCurrentName();
    if (modified == shownModified && name == shownName)
        return false;
    shownModified = modified;
    shownName = name;
    repaint();
    return true;
}

void PresetBar::actionDone()
{
    // Shows the outcome at once rather than at the next poll.
    pollPreset();
    repaint();
}

//==============================================================================
// Drawing and hit zones

PresetBar::Geometry PresetBar::getGeometry() const
{
    const auto width = float (getWidth());
    const auto height = float (getHeight());
    const auto ruleTop = height - kRuleThickness;
    const auto groupLeft = (width - kGroupWidth) / 2.0f;
    return { width, height, ruleTop, groupLeft, groupLeft + kNameBoxOffset, (ruleTop - kNameBoxHeight) / 2.0f };
}

PresetBar::Zone PresetBar::getZoneAt (juce::Point<float> position) const
{
    const auto geometry = getGeometry();
    const auto x = position.x;
    const auto y = position.y;
    const auto left = geometry.boxLeft;

    if (y >= geometry.boxTop && y < geometry.boxTop + kNameBoxHeight && x >= left && x < left + kNameBoxWidth)
    {
        if (x < left + kArrowWidth)
            return Zone::previous;
        if (x >= left + kNextArrowOffset)
            return Zone::next;
        return Zone::name;
    }

    const auto inBarHeight = y >= 0.0f && y < geometry.ruleTop;
    if (inBarHeight && x >= left + kSaveOffset && x < left + kMoreOffset)
        return Zone::save;
    if (inBarHeight && x >= left + kMoreOffset && x < left + kMoreOffset + kMoreWidth)
        return Zone::more;
    if (geometry.helpZone().contains (position))
        return Zone::help;
    return Zone::none;
}

juce::Colour PresetBar::zoneColour (Zone zone, juce::uint32 colour) const
{
    const juce::Colour plain (colour);
    return zone == hoveredZone ? plain.brighter (kHoverBrightening) : plain;
}

void PresetBar::drawText (juce::Graphics& g,
                          const juce::String& text,
                          juce::Rectangle<float> area,
                          float height,
                          float kerning,
                          juce::Justification justification,
                          juce::Colour colour) const
{
    g.setFont (makeFont (typeface, height, kerning));
    g.setColour (colour);
    g.drawText (text, area, justification, true);
}

void PresetBar::paint (juce::Graphics& g)
{
    const auto geometry = getGeometry();

    g.fillAll (juce::Colour (kBackground));
    g.setColour (juce::Colour (kRule));
    g.fillRect (geometry.rule());

    drawText (g,
              kLabelText,
              geometry.label(),
              kLabelStyle.height,
              kLabelStyle.kerning,
              juce::Justification::centredRight,
              juce::Colour (kLabel));

    const auto box = geometry.nameBox();
    g.setColour (juce::Colour (kNameBoxFill));
    g.fillRoundedRectangle (box, kNameBoxCorner);
    g.setColour (juce::Colour (kNameBoxOutline));
    g.drawRoundedRectangle (box.reduced (kOutlineThickness / 2.0f), kNameBoxCorner, kOutlineThickness);

    const auto centred = juce::Justification::centred;
    drawText (g,
              kPreviousText,
              geometry.previousArrow(),
              kArrowStyle.height,
              kArrowStyle.kerning,
              centred,
              zoneColour (Zone::previous, kAccent));
    drawText (g,
              kNextText,
              geometry.nextArrow(),
              kArrowStyle.height,
              kArrowStyle.kerning,
              centred,
              zoneColour (Zone::next, kAccent));

    g.setFont (makeFont (typeface, kNameStyle.height, kNameStyle.kerning));
    g.setColour (zoneColour (Zone::name, kText));
    g.drawFittedText (getShownName(), geometry.name().toNearestInt(), centred, 1, kNameMinimumScale);

    drawText (g,
              kSaveText,
              geometry.saveButton(),
              kSaveStyle.height,
              kSaveStyle.kerning,
              centred,
              zoneColour (Zone::save, kAccent));
    drawText (g,
              kMoreText,
              geometry.moreButton(),
              kMoreStyle.height,
              kMoreStyle.kerning,
              centred,
              zoneColour (Zone::more, kAccent));

    const auto helpColour = zoneColour (Zone::help, kAccent);
    g.setColour (helpColour);
    g.drawEllipse (geometry.helpRing(), kOutlineThickness);
    drawText (g, kHelpText, geometry.helpGlyph(), kHelpStyle.height, kHelpStyle.kerning, centred, helpColour);
}

void PresetBar::setHoveredZone (Zone zone)
{
    hoveredZone = zone;
    repaint();
}

void PresetBar::mouseEnter (const juce::MouseEvent& event)
{
    setHoveredZone (getZoneAt (event.position));
}

void PresetBar::mouseMove (const juce::MouseEvent& event)
{
    setHoveredZone (getZoneAt (event.position));
}

void PresetBar::mouseExit (const juce::MouseEvent&)
{
    setHoveredZone (Zone::none);
}

void PresetBar::mouseUp (const juce::MouseEvent& event)
{
    // A press that wandered off is not a click, even when it comes back.
    if (event.mouseWasDraggedSinceMouseDown())
        return;
    performZoneAction (getZoneAt (event.position));
}

void PresetBar::performZoneAction (Zone zone)
{
    switch (zone)
    {
    case Zone::previous:
        presets.stepPreset (-1);
        break;
    case Zone::name:
        showPresetMenu();
        break;
    case Zone::next:
        presets.stepPreset (1);
        break;
    case Zone::save:
        save();
        break;
    case Zone::more:
        showMoreMenu();
        break;
    case Zone::help:
        openHelp();
        break;
    case Zone::none:
        return;
    }
    actionDone();
}

//==============================================================================
// The preset menu

juce::PopupMenu PresetBar::createPresetMenu (const std::vector<PresetEntry>& entries) const
{
    juce::PopupMenu menu;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries[i];
        if (i == 0 || entry.group != entries[i - 1].group)
            menu.addSectionHeader (sectionHeaderFor (entry.group));
        menu.addItem (int (i) + 1, entry.name, true, presets.isCurrentPreset (entry));
    }
    return menu;
}

void PresetBar::showPresetMenu()
{
    auto entries = presets.getAllPresets();
    const auto menu = createPresetMenu (entries);
    const auto options = juce::PopupMenu::Options().withTargetComponent (this).withTargetScreenArea (
        localAreaToGlobal (getGeometry().nameBox()).getSmallestIntegerContainer());

    dialogs->showMenu (menu,
                       options,
                       [safeBar = SafePointer<PresetBar> (this), entries = std::move (entries)] (int itemId)
                       {
                           if (safeBar == nullptr || itemId < 1 || itemId > int (entries.size()))
                               return;
                           safeBar->choosePreset (entries[size_t (itemId - 1)]);
                       });
}

void PresetBar::choosePreset (const PresetEntry& entry)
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
    actionDone();
}

void PresetBar::notifyPresetChanged()
{
    if (presets.onPresetChanged)
        presets.onPresetChanged();
}

//==============================================================================
// The "···" menu

juce::PopupMenu PresetBar::createMoreMenu (const juce::String& currentUserFile, const juce::String& currentName) const
{
    juce::PopupMenu menu;
    if (versionText.isNotEmpty())
    {
        menu.addItem (kVersionItem, versionText, false);
        menu.addSeparator();
    }
    menu.addItem (kSaveAsItem, "Save as...");
    const auto canDelete = currentUserFile.isNotEmpty();
    menu.addItem (kDeleteItem, canDelete ? "Delete " + quoted (currentName) : juce::String ("Delete"), canDelete);
    menu.addItem (kShowFolderItem, "Show presets folder");

    if (sizeCallback)
    {
        juce::PopupMenu sizes;
        for (const auto percent : kWindowSizes)
            sizes.addItem (kSizeItemBase + percent, juce::String (percent) + "%", true, percent == sizePercent);
        menu.addSeparator();
        menu.addSubMenu ("Size", sizes);
    }
    return menu;
}

void PresetBar::showMoreMenu()
{
    // The name and the file are read together, so that a program change
    // from the host cannot pair one preset's name with another's file.
    const auto current = presets.getCurrentUserPreset();

    const auto menu = createMoreMenu (current.file, current.name);
    const auto options = juce::PopupMenu::Options().withTargetComponent (this).withTargetScreenArea (
        localAreaToGlobal (getGeometry().moreButton()).getSmallestIntegerContainer());

    dialogs->showMenu (menu,
                       options,
                       [safeBar = SafePointer<PresetBar> (this), current] (int itemId)
                       {
                           if (safeBar != nullptr)
                               safeBar->chooseMoreItem (itemId, current);
                       });
}

void PresetBar::chooseMoreItem (int itemId, const PresetEntry& currentEntry)
{
    if (itemId == kSaveAsItem)
        showSaveDialog();
    else if (itemId == kDeleteItem && currentEntry.file.isNotEmpty())
        confirmDelete (currentEntry);
    else if (itemId == kShowFolderItem)
        showPresetsFolder();
    else if (itemId > kSizeItemBase)
    {
        sizePercent = itemId - kSizeItemBase;
        if (sizeCallback)
            sizeCallback (sizePercent);
    }
    actionDone();
}

void PresetBar::showPresetsFolder()
{
    const auto folder = presets.getPresetsFolder (presets.getProductName());
    if (folder != juce::File() && folder.createDirectory().wasOk())
        dialogs->revealFolder (folder);
}

//==============================================================================
// Saving and deleting

void PresetBar::save()
{
    // The loaded file itself, whatever it has been renamed to since.
    if (presets.getCurrentUserPreset().file.isNotEmpty())
        showError (presets.savePresetInPlace());
    else
        showSaveDialog();
}

void PresetBar::showSaveDialog()
{
    const auto current = presets.getCurrentUserPreset();
    const auto initialName = current.file.isNotEmpty() ? current.name : juce::String();

    auto window = std::make_unique<juce::AlertWindow> ("Save preset",
                                                       "Name for this preset:",
                                                       juce::MessageBoxIconType::NoIcon,
                                                       this);
    window->addTextEditor ("name", initialName);
    window->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    const SafePointer<juce::AlertWindow> safeWindow (window.get());
    dialogs->showAlertWindow (std::move (window),
                              [safeBar = SafePointer<PresetBar> (this), safeWindow] (int result)
                              {
                                  if (result == 1 && safeBar != nullptr && safeWindow != nullptr)
                                      safeBar->saveWithCheck (safeWindow->getTextEditorContents ("name"));
                              });
}

void PresetBar::saveWithCheck (const juce::String& typedName)
{
    const auto stem = PresetManager::sanitisePresetName (typedName);
    const auto folder = presets.getPresetsFolder (presets.getProductName());
    const auto target = folder.getChildFile (stem + PresetManager::presetFileExtension);
    const auto replacesAnother = folder != juce::File() && stem.isNotEmpty() && target.existsAsFile() &&
                                 ! target.getFullPathName().equalsIgnoreCase (presets.getCurrentUserPresetFile());

    if (! replacesAnother)
    {
        showError (presets.savePreset (typedName));
        actionDone();
        return;
    }

    askQuestion ("Replace preset",
                 quoted (target.getFileNameWithoutExtension()) + " already exists. Replace it?",
                 "Replace",
                 [typedName] (PresetBar& bar)
                 {
                     bar.showError (bar.presets.savePreset (typedName));
                     bar.actionDone();
                 });
}

void PresetBar::confirmDelete (const PresetEntry& entry)
{
    askQuestion ("Delete preset",
                 "Delete " + quoted (entry.name) + "? This can't be undone.",
                 "Delete",
                 [entry] (PresetBar& bar)
                 {
                     bar.showError (bar.presets.deletePresetFile (entry));
                     bar.actionDone();
                 });
}

//==============================================================================
// Boxes

void PresetBar::askQuestion (const juce::String& title,
                             const juce::String& message,
                             const juce::String& confirmButton,
                             std::function<void (PresetBar&)> onConfirm)
{
    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::QuestionIcon)
                             .withTitle (title)
                             .withMessage (message)
                             .withButton (confirmButton)
                             .withButton ("Cancel")
                             .withAssociatedComponent (this);

    dialogs->showMessageBox (options,
                             [safeBar = SafePointer<PresetBar> (this), onConfirm = std::move (onConfirm)] (int result)
                             {
                                 if (result == 1 && safeBar != nullptr)
                                     onConfirm (*safeBar);
                             });
}

void PresetBar::showWarning (const juce::String& title, const juce::String& message)
{
    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::WarningIcon)
                             .withTitle (title)
                             .withMessage (message)
                             .withButton ("OK")
                             .withAssociatedComponent (this);
    dialogs->showMessageBox (options, [] (int) {});
}

void PresetBar::showError (const juce::String& text)
{
    if (text.isNotEmpty())
        showWarning ("Preset", text);
}

//==============================================================================
// Help

void PresetBar::openHelp()
{
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return;

    helpPanel.reset();
    helpPanel = std::make_unique<TipsPanel> (tips, helpSections, typeface);
    const auto transform = getTransform();
    helpPanel->setTransform (transform);
    helpPanel->setBounds (
        parent->getLocalBounds().toFloat().transformedBy (transform.inverted()).getSmallestIntegerContainer());
    helpPanel->setVisible (true);
    parent->addChildComponent (*helpPanel);
    helpPanel->toFront (false);
    helpPanel->grabKeyboardFocus();
}
} // namespace larchmere::presets
