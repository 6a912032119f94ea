/*
 * Paints the strip, finds which zone a point lies in and turns a click on a zone into an action.
 * Drawing and hit testing both start from getGeometry, which derives the layout from the current
 * size on each call, so a resize leaves nothing stale. A click runs from mouseUp through getZoneAt
 * to performZoneAction and ends in actionDone; a choice made later in a menu or box reaches
 * actionDone through the callback given to the actions object. Between clicks a timer compares the
 * current preset with the name and star it last recorded, and repaints when they differ.
 */
#include "presets/bar/PresetBar.h"

#include "presets/bar/PresetBarTipsPanel.h"

namespace larchmere::presets
{
namespace
{
// The bar's drawing, in the bar's own pixels. A 610-wide group (label, name
// box, SAVE, "···") is centred; the "?" keeps to the right edge.
constexpr float kRuleThickness = 1.4f;
// Must match the offsets below: the box starts at 92, "···" starts 480 after that and is 38 wide,
// and 92 + 480 + 38 = 610.
constexpr float kGroupWidth = 610.0f;
constexpr float kLabelWidth = 76.0f;
constexpr float kNameBoxOffset = 92.0f;
constexpr float kNameBoxWidth = 400.0f;
constexpr float kNameBoxHeight = 34.0f;
constexpr float kNameBoxCorner = 5.0f;
constexpr float kOutlineThickness = 1.4f;
constexpr float kArrowWidth = 34.0f;
// The same 38 is left free on both sides of the name (38 + 324 + 38 = 400), so a long name stays 4
// pixels clear of each 34-wide arrow.
constexpr float kNameInset = 38.0f;
constexpr float kNameWidth = 324.0f;
// Measured from the box's left edge, like the offsets of SAVE and "···". 366 + 34 = 400 puts the
// arrow flush with the box's right edge.
constexpr float kNextArrowOffset = 366.0f;
constexpr float kSaveOffset = 422.0f;
constexpr float kSaveWidth = 58.0f;
// Equal to kSaveOffset + kSaveWidth (422 + 58), so the two buttons touch and no dead strip lies
// between them.
constexpr float kMoreOffset = 480.0f;
constexpr float kMoreWidth = 38.0f;
constexpr float kHelpFromRight = 43.0f;
constexpr float kHelpSize = 22.0f;
// Half the outline's 1.4, because a stroke is centred on its path. With the diameter at 22 - 1.4 =
// 20.6, the ring's outer edge fills the 22-pixel square exactly.
constexpr float kHelpRingInset = 0.7f;
constexpr float kHelpRingSize = 20.6f;
constexpr float kHelpGlyphOffsetX = 0.3f;
constexpr float kHelpGlyphOffsetY = 0.5f;
// The clickable zone is wider than the ring but has the same centre: 52 - 40 / 2 and 43 - 22 / 2
// both give 32 from the right edge.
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
// Text outside ASCII has to go through CharPointer_UTF8; juce::String's plain char constructor
// expects ASCII only.
const juce::String kPreviousText (juce::CharPointer_UTF8 ("\xe2\x80\xb9")); // U+2039
const juce::String kNextText (juce::CharPointer_UTF8 ("\xe2\x80\xba"));     // U+203A
const juce::String kSaveText ("SAVE");
const juce::String kMoreText (juce::CharPointer_UTF8 ("\xc2\xb7\xc2\xb7\xc2\xb7")); // three U+00B7
const juce::String kHelpText ("?");
const juce::String kNoPresetText (juce::CharPointer_UTF8 ("\xe2\x80\x94")); // U+2014
const juce::String kModifiedSuffix (" *");
} // namespace

// One layout of the bar for a given size, in the bar's own coordinates. paint takes its rectangles
// from here, while getZoneAt compares against boxLeft, boxTop and the same constants directly, so
// a part that is moved by changing its rectangle alone would be drawn in one place and clicked in
// another.
struct PresetBar::Geometry
{
    float width;
    float height;
    float ruleTop; // the height above the rule
    // Turns negative when the bar is narrower than the 610-wide group, which then runs over both
    // edges equally.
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
    // Spans the full height above the rule, so a click just above or below the ring still counts.
    juce::Rectangle<float> helpZone() const { return { width - kHelpZoneFromRight, 0.0f, kHelpZoneWidth, ruleTop }; }
};

PresetBar::PresetBar (PresetManager& presetManager, juce::Typeface::Ptr faceplateTypeface)
    : presets (presetManager)
    , typeface (std::move (faceplateTypeface))
    , actions (presetManager, *this, editorItems, [this] { actionDone(); })
{
    setTitle ("Presets");
    setRepaintsOnMouseActivity (true);
    // Its menus and dialogs take the keyboard while they are open; a click on
    // the bar itself leaves it with the host.
    setMouseClickGrabsKeyboardFocus (false);
    // A change that didn't come from a click shows up at the next tick, about 200 ms later at most
    // when the message thread is free.
    startTimer (kPollIntervalMs);
}

// Out of line: the help panel is an incomplete type in the header.
PresetBar::~PresetBar() = default;

void PresetBar::setSizeChoices (std::vector<int> percents, std::function<void (int)> onChoice)
{
    editorItems.setSizeChoices (std::move (percents), std::move (onChoice));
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
    actions.setDialogs (std::move (newDialogs));
}

juce::Font PresetBar::makeFont (const juce::Typeface::Ptr& typeface, float height, float kerning)
{
    // Without the embedded typeface (a build without resources) the texts
    // fall back to the default sans at the same size.
    const auto options = typeface != nullptr ? juce::FontOptions (typeface) : juce::FontOptions();
    // The height is set here for both cases, so the fallback font fills the same layout as the
    // embedded one.
    return juce::Font (options.withHeight (height).withKerningFactor (kerning));
}

//==============================================================================
// Showing the current preset

juce::String PresetBar::getShownName() const
{
    // The name and the star from one reading, taken now: a host's program
    // change since the last poll must not pair the new name with the old
    // preset's star. The poll only finds out when to repaint.
    const auto current = presets.getCurrentPreset().getSnapshot();
    // An empty name is how the snapshot says that there is no current preset; the star is left out
    // then, whatever the modified flag holds.
    if (current.name.isEmpty())
        return kNoPresetText;
    return current.modified ? current.name + kModifiedSuffix : current.name;
}

void PresetBar::timerCallback()
{
    pollPreset();
}

bool PresetBar::pollPreset()
{
    // Repaints when what the name box shows has changed since the last look.
    const auto current = presets.getCurrentPreset().getSnapshot();
    // Both values start out as "no name, not modified", so the first poll without a preset asks
    // for no repaint.
    if (current.modified == shownModified && current.name == shownName)
        return false;
    shownModified = current.modified;
    shownName = current.name;
    repaint();
    return true;
}

void PresetBar::actionDone()
{
    // Shows the outcome at once rather than at the next poll.
    pollPreset();
    // Repaints even when the poll saw no difference. The poll has still recorded the current name
    // and star, so the next tick doesn't repaint for the same change again.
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
    // The values are matched to Geometry's fields by position and are all floats, so a changed
    // field order would compile and still mix them up. In a bar 1000 wide, groupLeft is 195 and
    // boxLeft 287.
    return { width, height, ruleTop, groupLeft, groupLeft + kNameBoxOffset, (ruleTop - kNameBoxHeight) / 2.0f };
}

// Left and top edges belong to a zone, right and bottom edges don't, so neighbours never claim the
// same point. In a bar 1000 wide the previous arrow takes x from 287 up to 321, the name up to 653
// and the next arrow up to 687; then nothing answers until SAVE at 709.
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

    // Stops at the rule, so the line along the bottom isn't clickable.
    const auto inBarHeight = y >= 0.0f && y < geometry.ruleTop;
    if (inBarHeight && x >= left + kSaveOffset && x < left + kMoreOffset)
        return Zone::save;
    if (inBarHeight && x >= left + kMoreOffset && x < left + kMoreOffset + kMoreWidth)
        return Zone::more;
    // Tested last. In a bar narrower than 714 the "···" zone reaches into this one, and the shared
    // part goes to "···".
    if (geometry.helpZone().contains (position))
        return Zone::help;
    return Zone::none;
}

juce::Colour PresetBar::zoneColour (Zone zone, juce::uint32 colour) const
{
    const juce::Colour plain (colour);
    // Only the zone under the pointer is brightened; the label has no zone and is drawn in its
    // plain colour.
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
    // The last argument ends a text that is too long for its area with an ellipsis.
    g.drawText (text, area, justification, true);
}

void PresetBar::paint (juce::Graphics& g)
{
    const auto geometry = getGeometry();

    g.fillAll (juce::Colour (Palette::barBackground));
    g.setColour (juce::Colour (Palette::barRule));
    g.fillRect (geometry.rule());

    drawText (g,
              kLabelText,
              geometry.label(),
              kLabelStyle.height,
              kLabelStyle.kerning,
              juce::Justification::centredRight,
              juce::Colour (Palette::barLabel));

    const auto box = geometry.nameBox();
    g.setColour (juce::Colour (Palette::barNameBoxFill));
    g.fillRoundedRectangle (box, kNameBoxCorner);
    g.setColour (juce::Colour (Palette::barNameBoxOutline));
    // Pulled in by half the stroke so that the outline stays inside the box instead of spilling
    // over its edge.
    g.drawRoundedRectangle (box.reduced (kOutlineThickness / 2.0f), kNameBoxCorner, kOutlineThickness);

    const auto centred = juce::Justification::centred;
    drawText (g,
              kPreviousText,
              geometry.previousArrow(),
              kArrowStyle.height,
              kArrowStyle.kerning,
              centred,
              zoneColour (Zone::previous, Palette::accent));
    drawText (g,
              kNextText,
              geometry.nextArrow(),
              kArrowStyle.height,
              kArrowStyle.kerning,
              centred,
              zoneColour (Zone::next, Palette::accent));

    g.setFont (makeFont (typeface, kNameStyle.height, kNameStyle.kerning));
    g.setColour (zoneColour (Zone::name, Palette::barText));
    // Reads the preset afresh rather than using shownName, which only serves the poll. A name too
    // long for one line is squeezed first and shortened only after that.
    g.drawFittedText (getShownName(), geometry.name().toNearestInt(), centred, 1, kNameMinimumScale);

    drawText (g,
              kSaveText,
              geometry.saveButton(),
              kSaveStyle.height,
              kSaveStyle.kerning,
              centred,
              zoneColour (Zone::save, Palette::accent));
    drawText (g,
              kMoreText,
              geometry.moreButton(),
              kMoreStyle.height,
              kMoreStyle.kerning,
              centred,
              zoneColour (Zone::more, Palette::accent));

    const auto helpColour = zoneColour (Zone::help, Palette::accent);
    g.setColour (helpColour);
    g.drawEllipse (geometry.helpRing(), kOutlineThickness);
    drawText (g, kHelpText, geometry.helpGlyph(), kHelpStyle.height, kHelpStyle.kerning, centred, helpColour);
}

// The stored zone affects colours only. A click works out its zone from its own position, so it
// doesn't depend on an earlier move event.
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

// Returns early for Zone::none, so a click beside the parts neither runs an action nor refreshes
// the bar.
void PresetBar::performZoneAction (Zone zone)
{
    switch (zone)
    {
    case Zone::previous:
        actions.stepPreset (-1);
        break;
    case Zone::name:
        showPresetMenu();
        break;
    case Zone::next:
        actions.stepPreset (1);
        break;
    case Zone::save:
        actions.save();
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
    // Needed for stepping and for saving in place, which don't report back themselves. For menus
    // and dialogs it runs once they have been asked for, and the later choice reports through the
    // actions' callback.
    actionDone();
}

//==============================================================================
// Menus

juce::Rectangle<int> PresetBar::screenAreaOf (juce::Rectangle<float> area) const
{
    // Goes through the component's transform, so a menu lines up with its button at any editor
    // scale; rounding outwards keeps the whole button covered.
    return localAreaToGlobal (area).getSmallestIntegerContainer();
}

void PresetBar::showPresetMenu()
{
    actions.showPresetMenu (screenAreaOf (getGeometry().nameBox()));
}

void PresetBar::showMoreMenu()
{
    actions.showMoreMenu (screenAreaOf (getGeometry().moreButton()));
}

//==============================================================================
// Help

void PresetBar::openHelp()
{
    // The panel is laid over the whole parent, not over the bar, so without a parent there is
    // nowhere to show it.
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return;

    // The old panel goes first, and its destructor takes it out of the parent, so two panels never
    // exist side by side.
    helpPanel.reset();
    helpPanel = std::make_unique<TipsPanel> (tips, helpSections, typeface);
    const auto transform = getTransform();
    helpPanel->setTransform (transform);
    // Bounds are given before the transform is applied, so the parent's area is converted back
    // through it. With a scale of 1.5 and a parent of 1500 by 900, the panel gets 1000 by 600 and
    // covers the parent again once scaled.
    helpPanel->setBounds (
        parent->getLocalBounds().toFloat().transformedBy (transform.inverted()).getSmallestIntegerContainer());
    helpPanel->setVisible (true);
    parent->addChildComponent (*helpPanel);
    helpPanel->toFront (false);
    // Has to come last: a component can take the keyboard only once it is visible and inside a
    // shown parent.
    helpPanel->grabKeyboardFocus();
}
} // namespace larchmere::presets
